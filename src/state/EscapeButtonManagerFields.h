#pragma once
// The back key's stack of actions, process-wide; the top is back().

#include <string>
#include <vector>

#include "state/ClassFields.h"

namespace tr {

struct EscapeButtonManagerFields {
    static inline std::vector<std::string> EscapeButonFunctionStack;

    static void ResetStatics() { EscapeButonFunctionStack.clear(); }
    template <class Json>
    static void describe(Json& s, World&) {
        s["EscapeButtonManager"] = {{"EscapeButonFunctionStack", EscapeButonFunctionStack}};
    }
};

}  // namespace tr
