#pragma once
// SDL's events as the engine's PlatformEvents: the mouse's left button, fingers, the back and full-screen
// keys, focus and minimising (reported once per switch away), resizing, closing. What an event asks of the
// window itself (full screen, lost textures, an uncovered window) goes to the window through Owner.

#include <SDL.h>

#include <vector>

#include "platform/Backend.h"

namespace tr {

class SdlInput {
public:
    class Owner {
    public:
        virtual void pixelSize(int& w, int& h) const = 0;
        virtual void toggleFullscreen() = 0;
        virtual void texturesLost() = 0;
        virtual void uncovered() = 0;
        virtual void sizeChanged() = 0;  // what was kept for the old size is stale

    protected:
        ~Owner() = default;
    };

    SdlInput(SDL_Window* window, Owner& owner) : window_(window), owner_(owner) {}

    // Takes every waiting SDL event.
    void poll(std::vector<PlatformEvent>& out);

private:
    float dpiScale() const;
    void finger(const SDL_TouchFingerEvent& f, std::vector<PlatformEvent>& out) const;
    void pause(std::vector<PlatformEvent>& out, bool paused);
    void resized(std::vector<PlatformEvent>& out) const;

    SDL_Window* window_;
    Owner& owner_;
    bool paused_ = false;
};

}  // namespace tr
