// The loudness of the game's sounds as a child hears them: every praise at least as loud as any "no", and the
// failed phrase soft. Measured from the WAV files (EBU R128 through libebur128) at the player's set volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "Loudness.h"
#include "TestGame.h"
#include "platform/Components.h"
#include "platform/Paths.h"
#include "services/SoundManager.h"

using namespace tr;
using tr::test::TestGame;

namespace {

struct Clip {
    std::vector<double> mono;
    unsigned rate = 0;
};

// A 16-bit PCM mono WAV, chunk by chunk; an empty clip for anything else.
Clip readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> d((std::istreambuf_iterator<char>(in)), {});
    Clip c;
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) return c;
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(d[at]) | static_cast<unsigned char>(d[at + 1]) << 8);
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    bool pcm16mono = false;
    for (std::size_t at = 12; at + 8 <= d.size();) {
        const std::size_t size = u32(at + 4), body = at + 8;
        if (body + size > d.size()) break;
        if (std::memcmp(d.data() + at, "fmt ", 4) == 0 && size >= 16) {
            pcm16mono = u16(body) == 1 && u16(body + 2) == 1 && u16(body + 14) == 16;
            c.rate = u32(body + 4);
        } else if (std::memcmp(d.data() + at, "data", 4) == 0 && pcm16mono) {
            for (std::size_t i = body; i + 1 < body + size; i += 2) c.mono.push_back(static_cast<std::int16_t>(u16(i)) / 32768.0);
        }
        at = body + size + (size & 1);
    }
    return c;
}

double fileLufs(const std::string& clip) {
    const Clip c = readWav(assetPath(clip));
    if (c.mono.empty() || c.rate == 0) ADD_FAILURE() << clip << ": not a 16-bit mono WAV";
    return loudness::integratedLufs(c.mono, c.rate);
}

}  // namespace

TEST(SoundLevels, PraiseIsAtLeastAsLoudAsAnyNoAndTheFailedPhraseIsSoft) {
    TestGame g;
    g.frames(1);
    SoundManager* player = SoundManager::Instance(g.world());
    ASSERT_NE(player, nullptr);
    // Heard level of each source: the file's loudness at the volume the player plays it with.
    std::map<std::string, double> file, heard;
    for (const auto& ch : player->gameObject().children()) {
        const auto* src = ch->GetComponent<AudioSource>();
        ASSERT_NE(src, nullptr);
        ASSERT_FALSE(src->clip.empty()) << ch->name();
        const std::string field = player->fieldOf(ch.get());
        file[field] = fileLufs(src->clip);
        ASSERT_TRUE(std::isfinite(file[field])) << src->clip << " is silent";
        heard[field] = file[field] + 20.0 * std::log10(src->volume);
    }
    const char* rewards[] = {"taskCompleted", "levelCleared"};  // the first also sounds for collected coins
    const char* noes[] = {"error", "levelFailed"};
    for (const auto* levels : {&file, &heard})
        for (const char* r : rewards) {
            ASSERT_TRUE(levels->count(r)) << r;
            for (const char* n : noes) {
                ASSERT_TRUE(levels->count(n)) << n;
                EXPECT_GE(levels->at(r), levels->at(n)) << r << " against " << n << (levels == &file ? " (files)" : " (heard)");
            }
            // Soft: well under the praise, and no louder than a wrong drop.
            EXPECT_LE(levels->at("levelFailed"), levels->at(r) - 6.0) << r;
        }
    EXPECT_LE(heard.at("levelFailed"), heard.at("error"));
}
