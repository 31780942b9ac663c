#pragma once
// Shared by every item: a clean in progress, and the room's left and top edges for dragging.

#include "state/ClassFields.h"

namespace tr {

struct ItemFields {
    static inline bool bCleaning = false;
    static inline float TopBorder = 0;
    static inline float LeftBorder = 0;

    static void ResetStatics() {
        bCleaning = false;
        TopBorder = 0;
        LeftBorder = 0;
    }
    template <class Json>
    static void describe(Json& s, World&) {
        s["Item"] = {{"bCleaning", bCleaning}, {"TopBorder", TopBorder}, {"LeftBorder", LeftBorder}};
    }
};

}  // namespace tr
