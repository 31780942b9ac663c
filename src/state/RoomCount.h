#pragma once
// How many rooms there are. The rooms are the rows of the table of rooms (room/content/Rooms.h), which keeps
// this count; the settings and the state of play need only the number.

#include <cstdint>

namespace tr::rooms {

// The rooms the game ships with.
inline constexpr std::int32_t kRoomCount = 8;
// One bit per room in the stored record of finished rooms.
inline constexpr std::int32_t kMostRooms = 31;

// Rooms in the table: kRoomCount, more once a row is added.
std::int32_t count();
inline bool exists(std::int32_t room) { return room >= 1 && room <= count(); }
// Kept by the table of rooms as it grows or shrinks.
void setCount(std::int32_t n);

}  // namespace tr::rooms
