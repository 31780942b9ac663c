/*
 * Gives the two rate counters their storage, both starting at zero.
 */
#include "services/Rate.h"

namespace tr {
std::int32_t Rate::appStartedNumber = 0;
std::int32_t Rate::alreadyRated = 0;
}  // namespace tr
