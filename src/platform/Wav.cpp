// Clip lengths from WAV headers, so that every back end agrees on how long a sound plays. A bundle that
// ships a clip as Ogg (Opus or Vorbis, encoded from the WAV) has the .ogg beside where the .wav would be.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Backend.h"
#include "platform/Paths.h"

namespace tr {
namespace {

// The C library's files rather than streams: the browser build then carries no stream or locale code.
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
File openRead(const std::string& path) { return {std::fopen(path.c_str(), "rb"), &std::fclose}; }

std::uint64_t little(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Length of an Ogg Opus or Vorbis file: the last page's sample position, less Opus's pre-skip, over the
// rate (Opus always counts at 48 kHz). 0 when it is neither.
double oggSeconds(const std::string& path) {
    if (!plainFileProblem(path).empty()) return 0;  // a pipe would hold the game for ever
    const File in = openRead(path);
    std::vector<unsigned char> b;
    unsigned char chunk[4096];
    for (std::size_t n; in && (n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0;) b.insert(b.end(), chunk, chunk + n);
    if (b.size() < 64 || std::memcmp(b.data(), "OggS", 4) != 0) return 0;
    const std::size_t body = 27 + b[26];
    if (b.size() < body + 19) return 0;
    const unsigned char* head = b.data() + body;
    double rate = 0, skip = 0;
    if (std::memcmp(head, "OpusHead", 8) == 0) {
        rate = 48000;
        skip = static_cast<double>(little(head + 10, 2));
    } else if (head[0] == 1 && std::memcmp(head + 1, "vorbis", 6) == 0) {
        rate = static_cast<double>(little(head + 12, 4));
    }
    if (rate <= 0) return 0;
    const std::string_view all(reinterpret_cast<const char*>(b.data()), b.size());
    const std::size_t last = all.rfind("OggS");
    if (last == std::string_view::npos || last + 14 > b.size()) return 0;
    const double samples = static_cast<double>(little(b.data() + last + 6, 8)) - skip;
    return samples > 0 ? samples / rate : 0;
}

}  // namespace

double clipSeconds(const std::string& clip) {
    static std::map<std::string, double> cache;
    if (auto it = cache.find(clip); it != cache.end()) return it->second;
    double seconds = 0;
    // Only a plain file is opened: a pipe in its place would hold the game for ever.
    const File in = plainFileProblem(assetPath(clip)).empty() ? openRead(assetPath(clip)) : File{nullptr, &std::fclose};
    const auto read = [&](char* to, std::size_t n) { return in && std::fread(to, 1, n, in.get()) == n; };
    const auto skip = [&](std::uint32_t n) {  // a chunk past what a long reaches ends the file, as one past its end does
        return n <= static_cast<std::uint32_t>(LONG_MAX) && std::fseek(in.get(), static_cast<long>(n), SEEK_CUR) == 0;
    };
    char riff[12];
    if (read(riff, 12) && std::memcmp(riff, "RIFF", 4) == 0 && std::memcmp(riff + 8, "WAVE", 4) == 0) {
        std::uint32_t byteRate = 0;
        char hdr[8];
        while (read(hdr, 8)) {
            std::uint32_t size;
            std::memcpy(&size, hdr + 4, 4);
            if (std::memcmp(hdr, "fmt ", 4) == 0) {
                char fmt[16];
                if (!read(fmt, 16)) break;
                std::memcpy(&byteRate, fmt + 8, 4);
                if (!skip(size - 16 + (size & 1))) break;
            } else if (std::memcmp(hdr, "data", 4) == 0) {
                if (byteRate) seconds = static_cast<double>(size) / byteRate;
                break;
            } else {
                if (!skip(size + (size & 1))) break;
            }
        }
    }
    if (seconds <= 0) seconds = oggSeconds(assetPath(clip));
    if (seconds <= 0 && clip.size() > 4 && clip.compare(clip.size() - 4, 4, ".wav") == 0)
        seconds = oggSeconds(assetPath(clip.substr(0, clip.size() - 4) + ".ogg"));
    cache[clip] = seconds;
    return seconds;
}

}  // namespace tr
