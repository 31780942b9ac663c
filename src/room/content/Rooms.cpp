/*
 * Keeps the list of rooms and multiplies scene data by it. Lookups and additions work on one
 * vector that starts as a copy of the shipped rows; its size and the shared room count must agree,
 * so add and removeAdded change both together. expandForEachRoom walks the JSON in place, and
 * fillRoomGroups uses it to give each room its layout file and background offset.
 */
#include "room/content/Rooms.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "room/content/ItemsData.h"

namespace tr::rooms {

namespace {
constexpr std::array<ToolType, 3> kCleaningTools{ToolType::duster, ToolType::brush, ToolType::sponge};

// The clock gives each room 15 seconds less than the one before.
const RoomInfo kShipped[] = {
    {FillRoom1, -50, kCleaningTools, 285, {"screens/room_thumb_1.svg", {-660, 240}}},
    {FillRoom2, -20, kCleaningTools, 270, {"screens/room_thumb_2.svg", {-220, 240}}},
    {FillRoom3, -30, kCleaningTools, 255, {"screens/room_thumb_3.svg", {220, 240}}},
    {FillRoom4, 58, kCleaningTools, 240, {"screens/room_thumb_4.svg", {660, 240}}},
    {FillRoom5, 0, kCleaningTools, 225, {"screens/room_thumb_5.svg", {660, -210}}},
    {FillRoom6, -30, kCleaningTools, 210, {"screens/room_thumb_6.svg", {220, -210}}},
    {FillRoom7, -40, kCleaningTools, 195, {"screens/room_thumb_7.svg", {-220, -210}}},
    {FillRoom8, 58, kCleaningTools, 180, {"screens/room_thumb_8.svg", {-660, -210}}},
};
static_assert(std::size(kShipped) == kRoomCount);

// Filled on the first call, so the constant table stays as it is whatever is added later.
std::vector<RoomInfo>& rows() {
    static std::vector<RoomInfo> r(std::begin(kShipped), std::end(kShipped));
    return r;
}
}  // namespace

// The pointer goes into the vector: adding a room may move the rows, so do not keep it across add.
const RoomInfo* info(std::int32_t room) {
    if (!exists(room)) return nullptr;
    return &rows()[static_cast<std::size_t>(room - 1)];
}

std::int32_t add(const RoomInfo& row) {
    if (!row.fill) {
        Log::warn("rooms: a room without a table of tasks is not added");
        return 0;
    }
    if (count() >= kMostRooms) {
        Log::warn("rooms: no more than " + std::to_string(kMostRooms) + " rooms; room not added");
        return 0;
    }
    rows().push_back(row);
    setCount(static_cast<std::int32_t>(rows().size()));
    return count();
}

void expandForEachRoom(nlohmann::json& scene, const FillCopy& fill) {
    if (scene.is_object()) {
        for (auto& [key, value] : scene.items()) expandForEachRoom(value, fill);
        return;
    }
    // Only entries of an array can be multiplied; a mark on an object that is the value of a key
    // is left alone.
    if (!scene.is_array()) return;
    nlohmann::json out = nlohmann::json::array();
    for (auto& entry : scene) {
        const auto mark = entry.is_object() ? entry.find("forEachRoom") : entry.end();
        if (mark == entry.end() || *mark != true) {
            expandForEachRoom(entry, fill);
            out.push_back(std::move(entry));
            continue;
        }
        // The mark goes before the copies are made, so none carries it. With 8 rooms one entry
        // becomes 8, and marks nested inside it are not expanded.
        entry.erase("forEachRoom");
        const auto named = entry.find("name");
        const std::string name = named != entry.end() && named->is_string() ? named->get<std::string>() : "";
        for (std::int32_t n = 1; n <= count(); ++n) {
            nlohmann::json copy = entry;
            copy["name"] = name + std::to_string(n);
            fill(copy, n, *info(n));
            out.push_back(std::move(copy));
        }
    }
    scene = std::move(out);
}

void fillRoomGroups(nlohmann::json& scene) {
    expandForEachRoom(scene, [](nlohmann::json& group, std::int32_t n, const RoomInfo& row) {
        group["rect"]["pos"] = {0, row.backgroundOffset};
        group["include"] = "layouts/room" + std::to_string(n) + ".json";
    });
}

void removeAdded() {
    rows().resize(kRoomCount);
    setCount(kRoomCount);
    ItemsData::forgetRoomsAfter(kRoomCount);
}

}  // namespace tr::rooms
