#pragma once
// What a parent chooses in the parents' corner, and the record of finished rooms, read from and written to
// the settings store. Every key missing reads as the game's behaviour without the corner.

#include <cstdint>

namespace tr {

class Prefs;

namespace parents {

// In rooms the clock is hidden and never runs out.
bool relaxedPlay(const Prefs& p);
// The highest room ever opened is open at start, and leaving the map closes nothing.
bool keepRoomsOpen(const Prefs& p);
// Highest room ever opened as stored (a room of the table of rooms; 1 when missing or out of range).
std::int32_t storedLastLevel(const Prefs& p);

bool isFinished(const Prefs& p, std::int32_t room);
void markFinished(Prefs& p, std::int32_t room);

// Clears what a child has reached (rooms opened and finished, the guided tour, coins); keeps the parent's
// choices, the sound switches and the rating and daily-reward bookkeeping. Saves at once.
void startOver(Prefs& p);

}  // namespace parents
}  // namespace tr
