#pragma once
// Starts counted for the rate prompt, and whether it was answered.

#include <cstdint>

#include "state/ClassFields.h"

namespace tr {

struct RateFields {
    static inline std::int32_t appStartedNumber = 0;
    static inline std::int32_t alreadyRated = 0;

    static void ResetStatics() {
        appStartedNumber = 0;
        alreadyRated = 0;
    }
    template <class Json>
    static void describe(Json& s, World&) {
        s["Rate"] = {{"appStartedNumber", appStartedNumber}, {"alreadyRated", alreadyRated}};
    }
};

}  // namespace tr
