#pragma once
// Which parts of a piece of art are painted: its alpha on a small grid. Layout checks use it to tell a
// picture's drawn pixels from the empty corners of its rectangle.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tr {

struct ArtMask {
    int w = 0, h = 0;
    std::vector<std::uint8_t> alpha;  // row by row, top row first
    // (u, v) in 0..1 across the drawn rectangle, v = 0 at the top. Outside: not painted.
    bool painted(float u, float v, std::uint8_t threshold = 80) const;
};

// Rasterises art (a path under assets/art/) onto a w x h grid, stretched as sprites draw it.
// Empty for art that is not an SVG file or cannot be read.
std::optional<ArtMask> artMask(const std::string& art, int w, int h);

}  // namespace tr
