#pragma once
// The kept frame: the last frame stays in a target texture, and a new DrawList redraws only where it
// differs from the one shown (damage rectangles). Items equal in both and in the same order leave their
// pixels alone; the boxes of the others (where they were and where they are) are redrawn from the
// background up, every item that touches them clipped to them. Every picture is copied 1:1 from a raster
// made once at its drawn size and angle, so clipped redraws match the whole-frame drawing pixel for pixel.
// The window owns the renderer, the cache and the painter; this owns the texture and what it shows.

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/Backend.h"

namespace tr {

class SdlPainter;
class TextureCache;
struct RenderFigures;
struct Texture;

class KeptFrame {
public:
    KeptFrame(SDL_Renderer* renderer, TextureCache& cache, SdlPainter& painter, Uint32 format)
        : renderer_(renderer), cache_(cache), painter_(painter), format_(format) {}
    ~KeptFrame();
    KeptFrame(const KeptFrame&) = delete;
    KeptFrame& operator=(const KeptFrame&) = delete;

    enum class Update {
        Unchanged,  // the frame shown already is this list: nothing to draw or show
        Ready,      // the frame is on the renderer's target, to be presented
        Failed      // the renderer cannot keep frames (no target textures): draw the plain way from now on
    };
    // Brings the kept frame to `list` in a window of w x h pixels and copies it to the window's target.
    Update update(const DrawList& list, int w, int h, RenderFigures& figures);

    // Copies the kept frame to the window's target again (its back buffer is undefined after presenting).
    void showFrame();
    bool valid() const { return valid_; }
    // The textures were lost (a device reset): the next frame is drawn whole.
    void invalidate() { valid_ = false; }
    // The window was uncovered: the next frame is shown even when nothing changed.
    void showAgain() { showAgain_ = true; }

    struct Placed;

private:
    Placed place(const DrawItem& d);
    void prefetch(const DrawList& list);
    void placeImage(const DrawItem& d, Placed& p);
    void placeText(const DrawItem& d, Placed& p);
    static void finishBaked(Placed& p, bool opaqueRaster);
    void drawPlaced(const DrawItem& d, const Placed& p, const SDL_Rect& region);
    void background(const DrawList& list, const SDL_Rect& region, bool covered);
    static bool coversViewport(const DrawList& list, const std::vector<Placed>& placed);
    bool mergeDamage(std::vector<SDL_Rect>& rects) const;
    bool ensureTexture(int w, int h);
    Update failed();

    SDL_Renderer* renderer_;
    TextureCache& cache_;
    SdlPainter& painter_;
    Uint32 format_;
    SDL_Texture* tex_ = nullptr;
    int texW_ = 0, texH_ = 0;
    int width_ = 0, height_ = 0;
    bool valid_ = false;
    bool showAgain_ = false;
    DrawList shown_;
    std::vector<SDL_Rect> shownBoxes_;
};

}  // namespace tr
