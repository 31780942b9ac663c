#pragma once
// The guided tour's state. Items and tools check the phase and the tour's two marks, so they live below the
// tour: the tour component derives from this.

#include <cstdint>

#include "platform/Object.h"
#include "state/ClassFields.h"

namespace tr {

// The tour's steps in order: the hand shows something, then it is the child's turn, then that part is done.
// The numbers are what the driver's snapshot shows.
enum class TourStep : std::int32_t {
    notStarted = 0,
    showDuster = 1,
    tryDuster = 2,
    dusterDone = 3,  // and the hand goes to what is tapped
    tryTap = 4,
    tapDone = 5,
    showDrag = 6,
    tryDrag = 7,
    dragDone = 8,
    tryHint = 9,
    hintOn = 10,  // the hint button was pressed: the tour ends when the hint has gone
    over = 100,
};

class TutorialFields : public Component {
public:
    static inline bool bTutorial = false;
    static inline TourStep TutorialPhase = TourStep::notStarted;
    static inline TutorialFields* Instance = nullptr;  // the running tour

    // Set in the scene: the tour's tap step waits on F2Start's child, its drag step on F3Start's.
    ObjRef F2Start, F3Start;

    static void ResetStatics() {
        bTutorial = false;
        TutorialPhase = TourStep::notStarted;
        Instance = nullptr;
    }
    template <class Json>
    static void describe(Json& s, World&) {
        s["Tutorial"] = {{"bTutorial", bTutorial},
                         {"TutorialPhase", static_cast<std::int32_t>(TutorialPhase)},
                         {"Instance", Instance ? Json(Instance->gameObject().path()) : Json(nullptr)}};
    }
};

}  // namespace tr
