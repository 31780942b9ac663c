#pragma once
// The rooms' tables of tasks. A table is filled the first time its room is initialised and never changes after.

#include "room/content/ItemData.h"
#include "state/ClassFields.h"

namespace tr {

class ItemsData {
public:
    // Points at the table of the room initialised last; before the first Init at an empty table of its own.
    static ItemTable* ActiveRoom;

    static void Init(std::int32_t room);
    // Room n's table, empty until the room is first initialised; nullptr for a room not in the table of rooms.
    static ItemTable* tableOf(std::int32_t room);
    // Drops the tables of rooms after `last` (rooms taken out of the table of rooms).
    static void forgetRoomsAfter(std::int32_t last);
    // For the driver's snapshot: which room's table is active (0: none yet) and its size.
    static void describe(nlohmann::json& s, World& w);
};

// Row builders, one per room (ItemsDataRoomN.cpp).
void FillRoom1(ItemTable& t);
void FillRoom2(ItemTable& t);
void FillRoom3(ItemTable& t);
void FillRoom4(ItemTable& t);
void FillRoom5(ItemTable& t);
void FillRoom6(ItemTable& t);
void FillRoom7(ItemTable& t);
void FillRoom8(ItemTable& t);

}  // namespace tr
