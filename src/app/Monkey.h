#pragma once
// A seeded monkey: random taps, drags, presses, back presses, waits, scene loads and room starts fed straight
// into a game in this process, with the game's invariants checked after every event.
//
// Events are written as driver command lines ("tap 640,360", "tap Canvas/BtnPlay", "drag 10,10 200,300 0.2",
// "down 5,5", "move 9,9", "up", "back", "advance 0.5", "load Map", "room 3"), so that a failing list can be
// replayed by hand with `tidyrooms --driver`.

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "app/Game.h"

namespace tr::monkey {

using Events = std::vector<std::string>;
// An extra check after each event; returns what broke, or "".
using Check = std::function<std::string(Game&)>;

// One game with its settings in `prefsFile` (emptied first), fed events one at a time.
class Session {
public:
    explicit Session(const std::string& prefsFile, Check extra = {});
    // The game behind a driver (the browser page's), fed each event as the driver command it is written as.
    explicit Session(Driver& driver, Check extra = {});
    ~Session();
    std::string next(std::mt19937& rng);  // an event that fits what is on screen now
    void apply(const std::string& event);
    std::string check();  // "" while every invariant holds
    Game& game() { return *game_; }

private:
    void frame();
    void pointer(PlatformEvent::Kind kind, float x, float y);
    bool pointOf(const std::string& path, float& x, float& y);
    std::string prefsFile_;
    Check extra_;
    std::unique_ptr<Game> own_;
    Game* game_ = nullptr;
    Driver* driver_ = nullptr;
    int lastLevel_ = 0, tutorial_ = 0, saves_ = 0;
};

struct Result {
    bool failed = false;
    std::string what;  // the broken invariant
    Events events;     // every event applied, the failing one last
};

// Runs `count` events from `seed`. `onEvent` sees each event before it is applied (a supervisor keeps them).
Result run(unsigned seed, long count, const std::string& prefsFile, const Check& extra = {},
           const std::function<void(const std::string&)>& onEvent = {});
// Replays a list from a fresh game; the index of the event after which an invariant broke, or -1.
long replay(const Events& events, const std::string& prefsFile, std::string* what = nullptr, const Check& extra = {});
// The shortest list found that still fails, trying at most `budget` candidate lists.
Events minimise(const Events& failing, const std::function<bool(const Events&)>& fails, int budget = 400);

}  // namespace tr::monkey
