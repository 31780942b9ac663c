#pragma once
// One frame of the host, the same for the game's window, the driven window and the browser page: the
// window's events reach the world (pointer, back key, size, pause), then the world runs its frame.

#include "app/Game.h"

namespace tr {

// Runs one frame of `dt` seconds after handing over the window's events (none without a window). Going to
// the background tells the game and saves the settings. False when the window asked to close; the frame is
// then not run.
bool hostFrame(Game& game, Window* window, float dt);

}  // namespace tr
