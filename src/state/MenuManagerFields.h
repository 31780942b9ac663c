#pragma once
// The open pop-up's name (empty: none); play below the pop-ups checks it.

#include <string>

#include "state/ClassFields.h"

namespace tr {

struct MenuManagerFields {
    static inline std::string activeMenu;
    static inline bool bStartInterstitalShown = false;

    static void ResetStatics() {
        activeMenu.clear();
        bStartInterstitalShown = false;
    }
    template <class Json>
    static void describe(Json& s, World&) {
        s["MenuManager"] = {{"activeMenu", activeMenu}, {"bStartInterstitalShown", bStartInterstitalShown}};
    }
};

}  // namespace tr
