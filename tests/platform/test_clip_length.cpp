// How long a clip plays, from its WAV or from the Ogg the browser bundle ships instead.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Backend.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;
using namespace tr;

namespace {

std::string le(std::uint64_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    return out;
}

// One Ogg page holding one packet (checksum left at zero: lengths do not read it).
std::string page(std::uint64_t granule, const std::string& packet, int seq) {
    return std::string("OggS") + '\0' + '\0' + le(granule, 8) + le(7, 4) + le(static_cast<unsigned>(seq), 4) + le(0, 4) +
           static_cast<char>(1) + static_cast<char>(packet.size()) + packet;
}

std::string opusHead(unsigned preSkip) {
    return std::string("OpusHead") + static_cast<char>(1) + static_cast<char>(1) + le(preSkip, 2) + le(44100, 4) + le(0, 2) +
           '\0';
}

std::string vorbisHead(unsigned rate) {
    return std::string(1, '\1') + "vorbis" + le(0, 4) + static_cast<char>(2) + le(rate, 4) + std::string(12, '\0') + '\x88' +
           '\1';
}

std::string wav(std::uint32_t byteRate, std::uint32_t dataBytes) {
    const std::string fmt = le(1, 2) + le(1, 2) + le(byteRate / 2, 4) + le(byteRate, 4) + le(2, 2) + le(16, 2);
    return "RIFF" + le(36 + dataBytes, 4) + "WAVE" + "fmt " + le(16, 4) + fmt + "data" + le(dataBytes, 4) +
           std::string(dataBytes, '\0');
}

struct TempSounds {
    fs::path root = fs::temp_directory_path() / ("tidyrooms_clip_test_" + std::to_string(::getpid()));
    std::string previous = assetRoot();
    TempSounds() {
        fs::create_directories(root / "sounds");
        setAssetRoot(root.string());
    }
    ~TempSounds() {
        setAssetRoot(previous);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(root / "sounds" / name, std::ios::binary) << bytes;
    }
};

}  // namespace

TEST(ClipSeconds, FromTheWavOrTheOggShippedInsteadOfIt) {
    TempSounds t;
    t.write("plain.wav", wav(8000, 12000));  // 1.5 s
    // Opus counts at 48 kHz whatever the source rate; the pre-skip is not heard.
    t.write("opus.ogg", page(0, opusHead(312), 0) + page(0, "tags", 1) + page(2 * 48000 + 312, "x", 2));
    t.write("vorbis.ogg", page(0, vorbisHead(24000), 0) + page(24000 * 3 / 4, "x", 1));
    t.write("both.wav", wav(8000, 4000));  // the WAV wins where both are there
    t.write("both.ogg", page(0, opusHead(0), 0) + page(48000 * 9, "x", 1));
    t.write("junk.ogg", std::string(100, 'j'));
    t.write("short.ogg", "OggS");
    ASSERT_EQ(::mkfifo((t.root / "sounds/pipe.ogg").c_str(), 0600), 0);  // would hold a reader for ever
    const struct {
        const char* clip;
        double seconds;
    } cases[] = {{"sounds/plain.wav", 1.5}, {"sounds/opus.wav", 2.0}, {"sounds/vorbis.wav", 0.75},
                 {"sounds/both.wav", 0.5},  {"sounds/junk.wav", 0.0}, {"sounds/short.wav", 0.0},
                 {"sounds/none.wav", 0.0},  {"sounds/opus.ogg", 2.0}, {"sounds/pipe.wav", 0.0}};
    for (const auto& c : cases) EXPECT_NEAR(clipSeconds(c.clip), c.seconds, 1e-9) << c.clip;
}
