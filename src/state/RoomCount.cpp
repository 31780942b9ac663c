/*
 * Holds the current room count, starting at the shipped number.
 */
#include "state/RoomCount.h"

namespace tr::rooms {

namespace {
std::int32_t rows = kRoomCount;
}

std::int32_t count() { return rows; }
void setCount(std::int32_t n) { rows = n; }

}  // namespace tr::rooms
