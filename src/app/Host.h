#pragma once
// The game and its back ends, the same for the game's window, the driver and the browser page: the world
// hooked up to a window (whose size is the screen's) and a sound device, the null ones where there is none;
// one frame hands the window's events to the world and runs it; changed settings reach the disk every
// few seconds; going to the background tells the game and saves.

#include "app/Game.h"

namespace tr {

class Host {
public:
    // Changed settings are saved at most this often by saveWhenDue.
    static constexpr double kSaveEverySeconds = 5;

    // `window` and `audio` outlive the host. Made before the game starts, so that its first scene is laid out
    // for the window's size.
    Host(Game& game, Window& window, AudioDevice& audio);
    // Leaves the world with the null back ends, so that what is torn down later never reaches these.
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Game& game() { return game_; }
    Window& window() { return window_; }

    // One frame of `dt` seconds after the window's events (pointer, back key, size, pause). False when the
    // window asked to close; the frame is then not run.
    bool frame(float dt);
    // The game goes to the background (true) or comes back; going away saves the settings.
    void pause(bool paused);
    // Saves changed settings when the last save by this host is more than kSaveEverySeconds before `now`
    // (seconds on the caller's clock, which starts at 0 or before the host's first call).
    void saveWhenDue(double now);

private:
    Game& game_;
    Window& window_;
    double lastSave_ = 0;
    float insets_[4] = {0, 0, 0, 0};  // the window's safe-area insets last handed to the world
};

}  // namespace tr
