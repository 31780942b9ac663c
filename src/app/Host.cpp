/*
 * Ties a game's world to a window and a sound device for as long as the Host lives, and drives it
 * one frame at a time. Each frame passes on the window's events, then changed insets, and runs the
 * world last, so that it sees input and sizes from the same frame.
 */
#include "app/Host.h"

#include <algorithm>
#include <vector>

namespace tr {

Host::Host(Game& game, Window& window, AudioDevice& audio) : game_(game), window_(window) {
    World& w = game_.world;
    int ww = 0, wh = 0;
    window_.size(ww, wh);
    w.setScreenSize(ww, wh);
    w.setWindow(window_);
    w.setAudio(audio);
}

Host::~Host() {
    game_.world.clearWindow();
    game_.world.clearAudio();  // the world's sound sources outlive the device
}

bool Host::frame(float dt) {
    World& w = game_.world;
    std::vector<PlatformEvent> evs;
    window_.poll(evs);
    for (const auto& e : evs) switch (e.kind) {
            case PlatformEvent::Kind::PointerDown:
            case PlatformEvent::Kind::PointerMove:
            case PlatformEvent::Kind::PointerUp:
            case PlatformEvent::Kind::PointerCancel: w.queueInput(e); break;
            case PlatformEvent::Kind::Back: w.pressBack(); break;
            case PlatformEvent::Kind::Paused: pause(true); break;
            case PlatformEvent::Kind::Resumed: pause(false); break;
            case PlatformEvent::Kind::Resized: w.setScreenSize(e.w, e.h); break;
            // Events before the quit have already taken effect; those after it in the batch are
            // dropped.
            case PlatformEvent::Kind::Quit: return false;
            default: break;
        }
    // Handed on when they change (a turn moves a notch), so a world told otherwise keeps that meanwhile.
    float in[4] = {0, 0, 0, 0};
    window_.safeInsets(in[0], in[1], in[2], in[3]);
    if (!std::equal(in, in + 4, insets_)) {
        std::copy(in, in + 4, insets_);
        w.setSafeInsets(in[0], in[1], in[2], in[3]);
    }
    w.runFrame(dt);
    return true;
}

void Host::pause(bool paused) {
    game_.world.notifyPause(paused);
    if (paused) game_.prefs.save();
}

void Host::saveWhenDue(double now) {
    Prefs& p = game_.prefs;
    // After a save at 10 s, a call at 15 s still returns, as 5 is not more than 5, and one at 15.1
    // s saves. The save in pause() does not move lastSave_.
    if (!p.dirty() || now - lastSave_ <= kSaveEverySeconds) return;
    p.save();
    lastSave_ = now;
}

}  // namespace tr
