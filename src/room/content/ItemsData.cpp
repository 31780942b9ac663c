#include "room/content/ItemsData.h"

namespace tr {

ItemTable ItemsData::Room1, ItemsData::Room2, ItemsData::Room3, ItemsData::Room4, ItemsData::Room5, ItemsData::Room6,
    ItemsData::Room7, ItemsData::Room8;

namespace {
ItemTable initialActive;  // what ActiveRoom shows before the first Init
}
ItemTable* ItemsData::ActiveRoom = &initialActive;

void ItemsData::describe(nlohmann::json& s, World&) {
    int active = 0;
    for (int r = 1; r <= 8; ++r)
        if (ActiveRoom == tableOf(r)) active = r;
    s["ItemsData"] = {{"ActiveRoom", active}, {"ActiveRoomRows", ActiveRoom->size()}};
}

ItemTable* ItemsData::tableOf(std::int32_t room) {
    switch (room) {
        case 1: return &Room1;
        case 2: return &Room2;
        case 3: return &Room3;
        case 4: return &Room4;
        case 5: return &Room5;
        case 6: return &Room6;
        case 7: return &Room7;
        case 8: return &Room8;
        default: return nullptr;
    }
}

void ItemsData::Init(std::int32_t room) {
    ItemTable* t = tableOf(room);
    if (!t) return;
    if (t->empty()) {
        static void (*const fill[])(ItemTable&) = {FillRoom1, FillRoom2, FillRoom3, FillRoom4,
                                                   FillRoom5, FillRoom6, FillRoom7, FillRoom8};
        fill[room - 1](*t);
    }
    ActiveRoom = t;
}

}  // namespace tr
