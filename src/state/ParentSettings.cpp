#include "state/ParentSettings.h"

#include "platform/Prefs.h"
#include "state/PrefKeys.h"
#include "state/RoomCount.h"

namespace tr::parents {

bool relaxedPlay(const Prefs& p) { return p.GetInt(keys::RelaxedPlay, 0) != 0; }

bool keepRoomsOpen(const Prefs& p) { return p.GetInt(keys::KeepRoomsOpen, 0) != 0; }

std::int32_t storedLastLevel(const Prefs& p) {
    const int v = p.GetInt(keys::LastLevel, 1);
    return rooms::exists(v) ? v : 1;  // a hand-edited file cannot open rooms that do not exist
}

bool isFinished(const Prefs& p, std::int32_t room) {
    if (!rooms::exists(room)) return false;
    return (p.GetInt(keys::FinishedRooms, 0) >> (room - 1)) & 1;
}

void markFinished(Prefs& p, std::int32_t room) {
    if (!rooms::exists(room)) return;
    // Bits of rooms that do not exist (a hand-edited file) are dropped.
    const std::int32_t known = static_cast<std::int32_t>((1u << rooms::count()) - 1u);
    p.SetInt(keys::FinishedRooms, (p.GetInt(keys::FinishedRooms, 0) & known) | (1 << (room - 1)));
}

void startOver(Prefs& p) {
    for (const char* k : {keys::LastLevel, keys::FinishedRooms, keys::Tutorial, keys::CoinAmmount}) p.DeleteKey(k);
    p.Save();
}

}  // namespace tr::parents
