#pragma once
// The table of rooms: one row per room with what differs between rooms besides its data files. Room n's
// files are found by its number: layouts/roomN.json (its anchors), res/Items/RoomN.json (its item
// templates) and BGCompressed/RoomN (its background). Everything that asks "which rooms are there" reads
// this table; the count is rooms::count() (state/RoomCount.h).

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/Math.h"
#include "room/content/ItemData.h"
#include "state/RoomCount.h"

namespace tr {

// The room's card on the map: its picture and where it sits on the map's 1920 x 1080 canvas.
struct MapCard {
    std::string thumbnail;
    Vec2 position;
};

struct RoomInfo {
    void (*fill)(ItemTable&) = nullptr;  // its rows of tasks (ItemsDataRoomN.cpp)
    // The background and the layout sit this far above the middle (negative: below), to fit the screen.
    float backgroundOffset = 0;
    std::array<ToolType, 3> tools{ToolType::none, ToolType::none, ToolType::none};  // slots 1 to 3
    // On the clock when the room opens.
    std::int32_t clockSeconds = 0;
    MapCard card;
};

namespace rooms {

// Room n's row (1 to count()); nullptr for any other number.
const RoomInfo* info(std::int32_t room);
// Adds a room after the last and gives its number; 0, with a warning, when the row has no table or the
// record of finished rooms has no bit left for it. Rows are added before the game is made (its scenes read
// the table when they are first loaded).
std::int32_t add(const RoomInfo& row);
// Back to the rooms the game ships with.
void removeAdded();

// Scene data made from the table: every object of `scene` marked "forEachRoom" becomes one copy per room,
// in room order, named after it with the room's number ("ButtonPlayRoom" -> "ButtonPlayRoom3") and
// completed by `fill`.
using FillCopy = std::function<void(nlohmann::json& copy, std::int32_t room, const RoomInfo& row)>;
void expandForEachRoom(nlohmann::json& scene, const FillCopy& fill);
// The room scene's data: a group per room, in the room and in the hint layer, holding its layout and sitting
// at its background offset.
void fillRoomGroups(nlohmann::json& scene);

}  // namespace rooms
}  // namespace tr
