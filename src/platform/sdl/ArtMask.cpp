/*
 * Rasterises an SVG once, keeps only its alpha on a w x h grid, and answers whether a point of the
 * drawn rectangle is painted. An unreadable, oversized or non-SVG file gives no mask at all.
 */
#include "platform/sdl/ArtMask.h"

#include <SDL.h>
#include <SDL_image.h>

#include <string>

#include "platform/Paths.h"
#include "platform/sdl/TextureCache.h"

namespace tr {

bool ArtMask::painted(float u, float v, std::uint8_t threshold) const {
    if (w <= 0 || h <= 0 || u < 0 || v < 0 || u > 1 || v > 1) return false;
    // u = 1 is a valid input but lands one past the end, so it is clamped: with w = 10 it gives
    // 10, then 9.
    const int x = std::min(w - 1, static_cast<int>(u * static_cast<float>(w)));
    const int y = std::min(h - 1, static_cast<int>(v * static_cast<float>(h)));
    return alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] >= threshold;
}

std::optional<ArtMask> artMask(const std::string& art, int w, int h) {
    if (w <= 0 || h <= 0 || art.size() < 4 || art.compare(art.size() - 4, 4, ".svg") != 0) return std::nullopt;
    std::string bytes, why;
    if (!readPlainFile(assetPath("art/" + art), 1u << 20, bytes, why) || !TextureCache::svgOverBudget(bytes).empty())
        return std::nullopt;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* raw = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    // The loader does not close the stream, so it is closed here whether or not loading worked.
    if (rw) SDL_RWclose(rw);
    if (!raw) return std::nullopt;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s || s->w <= 0 || s->h <= 0) {
        if (s) SDL_FreeSurface(s);
        return std::nullopt;
    }
    // The rasteriser keeps the art's aspect; sample it stretched to the requested grid.
    ArtMask m;
    m.w = w;
    m.h = h;
    m.alpha.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    SDL_LockSurface(s);
    const auto* px = static_cast<const std::uint8_t*>(s->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Nearest pixel by integer division: with a surface 50 wide and w = 100, x = 99 reads
            // column 49.
            const int sx = std::min(s->w - 1, x * s->w / w), sy = std::min(s->h - 1, y * s->h / h);
            // RGBA32 stores bytes in the order R, G, B, A on either endianness, so + 3 is alpha.
            // Rows are stepped by pitch because they may be padded.
            m.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                px[static_cast<std::size_t>(sy) * static_cast<std::size_t>(s->pitch) + static_cast<std::size_t>(sx) * 4 + 3];
        }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return m;
}

}  // namespace tr
