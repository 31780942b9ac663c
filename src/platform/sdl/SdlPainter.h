#pragma once
// Painting DrawItems with one SDL renderer: pictures through the renderer's scaling and turning, filled
// shares, radial pies, rectangles and text. It owns no state between frames; the window owns the renderer
// and the picture cache it paints from.

#include <SDL.h>

#include "platform/Backend.h"

namespace tr {

class TextureCache;
struct Texture;
struct Share;

class SdlPainter {
public:
    SdlPainter(SDL_Renderer* renderer, TextureCache& cache) : renderer_(renderer), cache_(cache) {}

    // The whole list afresh: black round the viewport, the viewport's colour, every item back to front.
    void drawList(const DrawList& list);

    void drawImage(const DrawItem& d);
    void drawRect(const DrawItem& d);
    void drawText(const DrawItem& d);
    // Clockwise pie from twelve o'clock over `fill` of the w x h picture, cut to the item's rectangle.
    void radial(const Texture& t, const DrawItem& d, float w, float h, float fill, SDL_Color c);

    // A filled image's shown part: the rectangle in the item's own frame (centred on it) and the matching
    // part of the texture. Cropping happens after the flip, so the share kept is the one on screen.
    struct FillCrop {
        float x0, y0, x1, y1;
        SDL_Rect src;
    };
    static FillCrop fillCrop(const DrawItem& d, float w, float h, float fill, const Texture& t);
    // A picture bigger than the window (a background with its bleed) is rasterised only where the window
    // shows it: unturned, unflipped, whole pictures only (see TextureCache::shownShare). partCrop: where the
    // raster of such a part goes, from the picture's centre.
    static Share shownPart(const DrawItem& d, float w, float h, int winW, int winH);
    // The size a picture is drawn at (its aspect kept where it asks); false when it draws nothing.
    static bool drawnSize(TextureCache& cache, const DrawItem& d, float& w, float& h);
    static FillCrop partCrop(float w, float h, const Texture& t);
    static SDL_Color color(const Rgba& c);
    // Whole pixels covering a clip rectangle.
    static SDL_Rect pixels(const ClipRect& c);
    // Pixels a turned w x h box about (cx, cy) may touch, with a margin for filtering.
    static SDL_Rect turnedBox(float cx, float cy, float w, float h, float deg);

    // A pop-up dims the 16:9 area with a see-through rect over all of it; what shows in the bands round the
    // area (a background running past its edge) is dimmed with it, so such a rect is stretched to the
    // window. Returns `list` itself when nothing is stretched, else `scratch` filled with the stretched copy.
    static const DrawList& widenVeils(const DrawList& list, DrawList& scratch);

private:
    void copy(const Texture& t, const SDL_Rect& src, const SDL_FRect& dst, float rotDeg, SDL_FPoint centre, int flip);

    SDL_Renderer* renderer_;
    TextureCache& cache_;
    int winW_ = 0, winH_ = 0;  // the list being drawn
};

}  // namespace tr
