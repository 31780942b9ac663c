#pragma once
// The sound and music switches (1: on).

#include <cstdint>

#include "state/ClassFields.h"

namespace tr {

struct SoundManagerFields {
    static inline std::int32_t musicOn = 1;
    static inline std::int32_t soundOn = 1;

    static void ResetStatics() {
        musicOn = 1;
        soundOn = 1;
    }
    // The sound manager adds its live player's path.
    template <class Json>
    static void describe(Json& s, World&) {
        s["SoundManager"] = {{"soundOn", soundOn}, {"musicOn", musicOn}};
    }
};

}  // namespace tr
