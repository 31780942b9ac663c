#pragma once
// The room's play state, read by the room's content, the services and the scenes around the room.

#include <array>
#include <cstdint>

#include "state/ClassFields.h"

namespace tr {

struct RoomSceneFields {
    static inline std::int32_t selectedRoom = 1;
    static inline bool bPause = true;
    static inline bool bTaskAnim = false;
    static inline bool bMoreOptionsMenu = false;
    static inline std::array<std::int32_t, 3> ToolActionsLeft{0, 0, 0};

    static void ResetStatics() {
        selectedRoom = 1;
        bPause = true;
        bTaskAnim = false;
        bMoreOptionsMenu = false;
        ToolActionsLeft = {0, 0, 0};
    }
    template <class Json>
    static void describe(Json& s, World&) {
        s["RoomScene"] = {{"selectedRoom", selectedRoom},
                          {"bPause", bPause},
                          {"bTaskAnim", bTaskAnim},
                          {"bMoreOptionsMenu", bMoreOptionsMenu},
                          {"ToolActionsLeft", ToolActionsLeft}};
    }
};

}  // namespace tr
