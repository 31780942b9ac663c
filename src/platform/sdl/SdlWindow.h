#pragma once
// The SDL2 window: draws DrawLists, turns SDL input into PlatformEvents. Offscreen mode draws into a
// memory surface with the software renderer and needs no display (tests, benchmarks, screenshots on CI).

#include <memory>
#include <string>

#include "platform/Backend.h"

namespace tr {

struct SdlOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool offscreen = false;
    bool vsync = true;
    std::string title = "Tidy Rooms";
};

// What the SDL window offers beyond Window: numbers for benchmarks and tests.
class SdlWindow : public Window {
public:
    // Art, emoji and text rasterisations since the window opened.
    virtual long rasterisedCount() const = 0;
    virtual std::size_t cachedArtTextures() const = 0;
};

// nullptr with a one-sentence reason in `error` when no window can be opened.
// The result is always an SdlWindow.
std::unique_ptr<Window> createSdlWindow(const SdlOptions& options, std::string& error);

}  // namespace tr
