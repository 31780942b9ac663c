#pragma once
// The state of play, process-wide: room played, rooms open, the room's clock, task counts, hints, tutorial.

#include <cstdint>

#include "state/ClassFields.h"

namespace tr {

class Prefs;

class GameData {
public:
    static inline std::int32_t CurrentLevel = 1;
    static inline std::int32_t LastLevel = 1;
    static inline std::int32_t TimeLeft = 285;
    static inline bool bOutOfTime = false;
    static inline std::int32_t VideoBonusTime = 60;
    static inline std::int32_t CompletedTasks = 0;
    static inline std::int32_t TotalTasks = 24;
    static inline std::int32_t HintsLeft = 3;
    static inline std::int32_t VideoHints = 2;
    static inline bool bWatchVideoReady = false;
    static inline bool bWatchVideoStart = false;
    static inline float AnimationInactiveTime = 3.0f;
    static inline bool TestTutorial = false;
    static inline std::int32_t TutorialShown = 0;

    std::int32_t Score = 0;  // never read

    // The store the operations use; set once by the program.
    static inline Prefs* store = nullptr;

    static void Init();
    // A room opens: its clock (from the table of rooms), hints and task count start again.
    static void SetNewLevel(std::int32_t clockSeconds);
    static void UnlockLevel();
    static void TuturialOver();

    static void ResetStatics() {  // process-start values, for tests
        CurrentLevel = 1;
        LastLevel = 1;
        TimeLeft = 285;
        bOutOfTime = false;
        VideoBonusTime = 60;
        CompletedTasks = 0;
        TotalTasks = 24;
        HintsLeft = 3;
        VideoHints = 2;
        bWatchVideoReady = false;
        bWatchVideoStart = false;
        AnimationInactiveTime = 3.0f;
        TestTutorial = false;
        TutorialShown = 0;
    }
    template <class Json>
    static void describe(Json& s, World&) {
        s["GameData"] = {{"CurrentLevel", CurrentLevel},
                         {"LastLevel", LastLevel},
                         {"TimeLeft", TimeLeft},
                         {"bOutOfTime", bOutOfTime},
                         {"VideoBonusTime", VideoBonusTime},
                         {"CompletedTasks", CompletedTasks},
                         {"TotalTasks", TotalTasks},
                         {"HintsLeft", HintsLeft},
                         {"VideoHints", VideoHints},
                         {"bWatchVideoReady", bWatchVideoReady},
                         {"bWatchVideoStart", bWatchVideoStart},
                         {"AnimationInactiveTime", AnimationInactiveTime},
                         {"TestTutorial", TestTutorial},
                         {"TutorialShown", TutorialShown}};
    }
};

}  // namespace tr
