// Clip lengths from WAV headers, so that every back end agrees on how long a sound plays.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>

#include "platform/Backend.h"
#include "platform/Paths.h"

namespace tr {

double clipSeconds(const std::string& clip) {
    static std::map<std::string, double> cache;
    if (auto it = cache.find(clip); it != cache.end()) return it->second;
    double seconds = 0;
    // Only a plain file is opened: a pipe in its place would hold the game for ever.
    std::ifstream in;
    if (plainFileProblem(assetPath(clip)).empty()) in.open(assetPath(clip), std::ios::binary);
    char riff[12];
    if (in.read(riff, 12) && std::memcmp(riff, "RIFF", 4) == 0 && std::memcmp(riff + 8, "WAVE", 4) == 0) {
        std::uint32_t byteRate = 0;
        char hdr[8];
        while (in.read(hdr, 8)) {
            std::uint32_t size;
            std::memcpy(&size, hdr + 4, 4);
            if (std::memcmp(hdr, "fmt ", 4) == 0) {
                char fmt[16];
                if (!in.read(fmt, 16)) break;
                std::memcpy(&byteRate, fmt + 8, 4);
                in.seekg(size - 16 + (size & 1), std::ios::cur);
            } else if (std::memcmp(hdr, "data", 4) == 0) {
                if (byteRate) seconds = static_cast<double>(size) / byteRate;
                break;
            } else {
                in.seekg(size + (size & 1), std::ios::cur);
            }
        }
    }
    cache[clip] = seconds;
    return seconds;
}

}  // namespace tr
