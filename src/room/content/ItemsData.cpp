#include "room/content/ItemsData.h"

#include <deque>

#include <nlohmann/json.hpp>

#include "room/content/Rooms.h"

namespace tr {

namespace {
ItemTable initialActive;  // what ActiveRoom shows before the first Init
// One per room, in room order; a deque keeps the tables in place as rooms are added.
std::deque<ItemTable>& tables() {
    static std::deque<ItemTable> t;
    return t;
}
}  // namespace
ItemTable* ItemsData::ActiveRoom = &initialActive;

void ItemsData::describe(nlohmann::json& s, World&) {
    int active = 0;
    for (int r = 1; r <= rooms::count(); ++r)
        if (ActiveRoom == tableOf(r)) active = r;
    s["ItemsData"] = {{"ActiveRoom", active}, {"ActiveRoomRows", ActiveRoom->size()}};
}

ItemTable* ItemsData::tableOf(std::int32_t room) {
    if (!rooms::exists(room)) return nullptr;
    while (tables().size() < static_cast<std::size_t>(room)) tables().emplace_back();
    return &tables()[static_cast<std::size_t>(room - 1)];
}

void ItemsData::forgetRoomsAfter(std::int32_t last) {
    for (std::size_t i = static_cast<std::size_t>(last); i < tables().size(); ++i)
        if (ActiveRoom == &tables()[i]) ActiveRoom = &initialActive;
    if (tables().size() > static_cast<std::size_t>(last)) tables().resize(static_cast<std::size_t>(last));
}

void ItemsData::Init(std::int32_t room) {
    ItemTable* t = tableOf(room);
    if (!t) return;
    if (t->empty()) rooms::info(room)->fill(*t);
    ActiveRoom = t;
}

}  // namespace tr
