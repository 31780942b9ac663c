#pragma once
// The SDL2 window: draws DrawLists, turns SDL input into PlatformEvents. Offscreen mode draws into a
// memory surface with the software renderer and needs no display (tests, benchmarks, screenshots on CI).

#include <memory>
#include <string>
#include <vector>

#include <SDL_events.h>

#include "platform/Backend.h"

namespace tr {

// An SDL finger event as the engine's touch (positions in a window of w×h pixels); the engine picks the
// finger that acts. SDL reports no contact size, so no touch from here is taken for a palm.
PlatformEvent fingerEvent(const SDL_TouchFingerEvent& f, int w, int h);

struct SdlOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool offscreen = false;
    bool vsync = true;
    std::string title = "Tidy Rooms";
    // Keep the last frame and redraw only where it changed, from pictures made once at their drawn size;
    // an unchanged frame is not drawn or shown at all. Off: every item is drawn afresh each frame.
    bool reuseFrames = true;
    // A real window sleeps out the rest of each tick after presenting (0: never), so a still screen
    // costs next to nothing. The driver, which runs as fast as it can, passes 0.
    float paceFps = 0;
};

// What the frame path did, for the driver's snapshot, benchmarks and tests.
struct RenderFigures {
    long presents = 0;  // frames handed to the window
    long drawn = 0;     // of those, frames that drew anything
    long skipped = 0;   // unchanged frames: nothing drawn, nothing shown
    long fullRedraws = 0;
    long partialRedraws = 0;
    double lastDamage = 0;  // share of the window redrawn by the last drawn frame
    long rasterised = 0;    // SVG, emoji and text rasterisations
    long baked = 0, bakedHits = 0, bakedEvicted = 0;
    std::size_t bakedEntries = 0, bakedBytes = 0, bakedCap = 0;
    std::size_t artEntries = 0, artBytes = 0, textEntries = 0, textBytes = 0;
};

// What the SDL window offers beyond Window: numbers for benchmarks and tests.
class SdlWindow : public Window {
public:
    // Art, emoji and text rasterisations since the window opened.
    virtual long rasterisedCount() const = 0;
    virtual std::size_t cachedArtTextures() const = 0;
    virtual RenderFigures figures() const = 0;
    // Caps the bytes of exact-size pictures kept (least recently used go first).
    virtual void setRasterCap(std::size_t bytes) = 0;
    // Seconds of rasterising work one picture may take; a picture over it is broken art from then on.
    virtual void setRasteriseBudget(double seconds) = 0;
    // The last frame shown, as RGB bytes row by row; false with a reason when it cannot be read.
    virtual bool readFrame(std::vector<unsigned char>& rgb, int& w, int& h, std::string& error) = 0;
};

// Whether a window can be shown: SDL's video opens on a real display. SDL's offscreen and dummy drivers count
// only when SDL_VIDEODRIVER names them, so a broken display never turns into a game nobody sees. False with
// one line naming DISPLAY and WAYLAND_DISPLAY in `error`.
bool sdlDisplayUsable(std::string& error);

// nullptr with a one-sentence reason in `error` when no window can be opened.
// The result is always an SdlWindow.
std::unique_ptr<Window> createSdlWindow(const SdlOptions& options, std::string& error);

}  // namespace tr
