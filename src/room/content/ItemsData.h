#pragma once
// The eight room tables. A table is filled the first time its room is initialised and never changes after.

#include "room/content/ItemData.h"
#include "state/ClassFields.h"

namespace tr {

class ItemsData {
public:
    static ItemTable Room1, Room2, Room3, Room4, Room5, Room6, Room7, Room8;
    // Points at one of Room1..Room8 after the first Init; before that at an empty table of its own.
    static ItemTable* ActiveRoom;

    static void Init(std::int32_t room);
    static ItemTable* tableOf(std::int32_t room);  // nullptr outside 1..8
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
