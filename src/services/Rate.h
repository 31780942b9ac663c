#pragma once
#include <cstdint>

namespace tr {

// The rate prompt's counters; the home screen loads them on its first visit of a run.
class Rate {
public:
    static std::int32_t appStartedNumber;
    static std::int32_t alreadyRated;
    static void ResetStatics() {
        appStartedNumber = 0;
        alreadyRated = 0;
    }
};

}  // namespace tr
