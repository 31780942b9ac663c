/*
 * Drains SDL's event queue into PlatformEvents, appended to the caller's list. poll() sorts the
 * events: mouse points and finger positions are scaled to pixels with the size the owner gives,
 * and what concerns the window or its textures goes to the owner. Between polls only paused_ is
 * remembered, so that pause() can drop repeats.
 */
#include "platform/sdl/SdlInput.h"

#include "platform/sdl/SdlWindow.h"

namespace tr {
namespace {

void pointer(std::vector<PlatformEvent>& out, PlatformEvent::Kind k, float x, float y) {
    PlatformEvent p{k};
    p.x = x;
    p.y = y;
    out.push_back(p);
}

}  // namespace

// SDL gives finger positions as shares of the window, 0 to 1, so they are multiplied by its size
// in pixels: 0.5 across 1280 gives 640. A type other than down or up counts as a move.
PlatformEvent fingerEvent(const SDL_TouchFingerEvent& f, int w, int h) {
    PlatformEvent p{f.type == SDL_FINGERDOWN ? PlatformEvent::Kind::PointerDown
                    : f.type == SDL_FINGERUP ? PlatformEvent::Kind::PointerUp
                                             : PlatformEvent::Kind::PointerMove};
    p.x = f.x * static_cast<float>(w);
    p.y = f.y * static_cast<float>(h);
    p.touch = true;
    p.finger = static_cast<long long>(f.fingerId);
    return p;
}

void SdlInput::poll(std::vector<PlatformEvent>& out) {
    // Closing the last window makes SDL send both a close and a quit event; the flag lets one Quit
    // through per poll.
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                if (!quit) out.push_back({PlatformEvent::Kind::Quit});
                quit = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL can make mouse events out of touches. Those are dropped, since the finger
                // events already report the same touch.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                pointer(out, e.type == SDL_MOUSEBUTTONDOWN ? PlatformEvent::Kind::PointerDown : PlatformEvent::Kind::PointerUp,
                        static_cast<float>(e.button.x) * dpiScale(), static_cast<float>(e.button.y) * dpiScale());
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                pointer(out, PlatformEvent::Kind::PointerMove, static_cast<float>(e.motion.x) * dpiScale(),
                        static_cast<float>(e.motion.y) * dpiScale());
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: finger(e.tfinger, out); break;
            case SDL_KEYDOWN:
                // A held key repeats; without this, holding F11 would flip full screen back and
                // forth.
                if (e.key.repeat) break;
                if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK ||
                    e.key.keysym.sym == SDLK_AC_BACK)
                    out.push_back({PlatformEvent::Kind::Back});
                else if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
                    // The switch comes first, because resized() asks the owner for the size as it
                    // is then.
                    owner_.toggleFullscreen();
                    out.push_back({PlatformEvent::Kind::ToggleFullscreen});
                    resized(out);  // the layout follows at once
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND: pause(out, true); break;
            case SDL_APP_DIDENTERFOREGROUND: pause(out, false); break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: owner_.texturesLost(); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED: pause(out, true); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED: pause(out, false); break;
                    case SDL_WINDOWEVENT_CLOSE:
                        if (!quit) out.push_back({PlatformEvent::Kind::Quit});
                        quit = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED: owner_.uncovered(); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // The owner drops what it kept for the old size before the new one is
                        // reported.
                        owner_.sizeChanged();
                        resized(out);
                        break;
                    default: break;
                }
                break;
            default: break;
        }
    }
}

// The size is asked of the owner in pixels; the one in SDL's window event is in window points.
void SdlInput::resized(std::vector<PlatformEvent>& out) const {
    PlatformEvent r{PlatformEvent::Kind::Resized};
    owner_.pixelSize(r.w, r.h);
    out.push_back(r);
}

// Mouse positions come in window points; the game draws in pixels.
float SdlInput::dpiScale() const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    owner_.pixelSize(pw, ph);
    // 2560 pixels over 1280 points gives 2. The ratio of the widths serves both axes, and a window
    // without width counts as 1.
    return ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f;
}

void SdlInput::finger(const SDL_TouchFingerEvent& f, std::vector<PlatformEvent>& out) const {
    int w = 0, h = 0;
    owner_.pixelSize(w, h);
    out.push_back(fingerEvent(f, w, h));
}

// Losing focus and minimising both arrive for one switch away; report it once.
void SdlInput::pause(std::vector<PlatformEvent>& out, bool paused) {
    // paused_ starts false, so the focus gained at start-up reports nothing. Focus lost and then
    // minimised gives one Paused; the first of restored or focus gained gives the one Resumed.
    if (paused == paused_) return;
    paused_ = paused;
    out.push_back({paused ? PlatformEvent::Kind::Paused : PlatformEvent::Kind::Resumed});
}

}  // namespace tr
