/*
 * Feeds a window's pending events to the world in the order they came and then runs one world
 * frame, keeping no state between calls.
 */
#include "app/HostLoop.h"

#include <vector>

namespace tr {

bool hostFrame(Game& game, Window* window, float dt) {
    World& w = game.world;
    if (window) {
        std::vector<PlatformEvent> evs;
        window->poll(evs);
        for (const auto& e : evs) switch (e.kind) {
                case PlatformEvent::Kind::PointerDown:
                case PlatformEvent::Kind::PointerMove:
                case PlatformEvent::Kind::PointerUp:
                case PlatformEvent::Kind::PointerCancel: w.queueInput(e); break;
                case PlatformEvent::Kind::Back: w.pressBack(); break;
                case PlatformEvent::Kind::Paused:
                    // The game is told first, so that settings it changes on being paused are part
                    // of the save that follows.
                    w.notifyPause(true);
                    game.prefs.save();
                    break;
                case PlatformEvent::Kind::Resumed: w.notifyPause(false); break;
                case PlatformEvent::Kind::Resized: w.setScreenSize(e.w, e.h); break;
                // Leaves at once, so later events in the batch are dropped.
                case PlatformEvent::Kind::Quit: return false;
                default: break;
            }
    }
    w.runFrame(dt);
    return true;
}

}  // namespace tr
