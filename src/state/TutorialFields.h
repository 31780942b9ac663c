#pragma once
// The guided tour's state. Items and tools check the phase and the tour's two marks, so they live below the
// tour: the tour component derives from this.

#include <cstdint>

#include "platform/Object.h"
#include "state/ClassFields.h"

namespace tr {

class TutorialFields : public Component {
public:
    static inline bool bTutorial = false;
    static inline std::int32_t TutorialPhase = 0;
    static inline TutorialFields* Instance = nullptr;  // the running tour

    // Set in the scene: the tour's tap step waits on F2Start's child, its drag step on F3Start's.
    ObjRef F2Start, F3Start;

    static void ResetStatics() {
        bTutorial = false;
        TutorialPhase = 0;
        Instance = nullptr;
    }
    static void describe(nlohmann::json& s, World&) {
        s["Tutorial"] = {{"bTutorial", bTutorial},
                         {"TutorialPhase", TutorialPhase},
                         {"Instance", Instance ? nlohmann::json(Instance->gameObject().path()) : nlohmann::json(nullptr)}};
    }
};

}  // namespace tr
