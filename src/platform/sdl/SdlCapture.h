#pragma once
// Screen capture: the renderer's current target read back as RGB bytes, and RGB bytes written as a PNG
// file. Encoded in memory and written by hand, so that every write error (a full disk, say) is seen.

#include <SDL.h>

#include <string>
#include <vector>

namespace tr {

struct SdlCapture {
    // The w x h pixels on the renderer's target, as RGB bytes row by row; false with a reason.
    static bool read(SDL_Renderer* renderer, int w, int h, std::vector<unsigned char>& rgb, std::string& error);
    static bool savePng(std::vector<unsigned char>& rgb, int w, int h, const std::string& path, std::string& error);
};

}  // namespace tr
