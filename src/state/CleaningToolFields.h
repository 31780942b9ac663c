#pragma once
// The tool in the player's hand (0: none) and whether it is wiping.

#include <cstdint>

#include "state/ClassFields.h"

namespace tr {

struct CleaningToolFields {
    static inline std::int32_t activeToolNo = 0;
    static inline bool bCleaning = false;

    static void ResetStatics() {
        activeToolNo = 0;
        bCleaning = false;
    }
    template <class Json>
    static void describe(Json& s, World&) {
        s["CleaningTool"] = {{"activeToolNo", activeToolNo}, {"bCleaning", bCleaning}};
    }
};

}  // namespace tr
