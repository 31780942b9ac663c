#pragma once
// The state of play, process-wide: room played, rooms open, the room's clock, task counts, hints, tutorial.

#include <cstdint>

namespace tr {

class Prefs;

class GameData {
public:
    static std::int32_t CurrentLevel;
    static std::int32_t LastLevel;
    static std::int32_t TimeLeft;
    static bool bOutOfTime;
    static std::int32_t VideoBonusTime;
    static std::int32_t CompletedTasks;
    static std::int32_t TotalTasks;
    static std::int32_t HintsLeft;
    static std::int32_t VideoHints;
    static bool bWatchVideoReady;
    static bool bWatchVideoStart;
    static float AnimationInactiveTime;
    static bool TestTutorial;
    static std::int32_t TutorialShown;

    std::int32_t Score = 0;  // never read

    // The store the operations use; set once by the program.
    static Prefs* store;

    static void Init();
    static void SetNewLevel();
    static void UnlockLevel();
    static void TuturialOver();

    static void ResetStatics();  // process-start values, for tests
};

}  // namespace tr
