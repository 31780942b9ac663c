#include "state/GameData.h"

#include "platform/Prefs.h"
#include "state/ParentSettings.h"
#include "state/PrefKeys.h"
#include "state/RoomCount.h"
#include "state/TutorialFields.h"

namespace tr {

void GameData::Init() {
    bOutOfTime = false;
    TutorialShown = store ? store->GetInt(keys::Tutorial, 0) : 0;
    // A parent's choice: the rooms a child has opened before stay open.
    if (store && parents::keepRoomsOpen(*store) && LastLevel < parents::storedLastLevel(*store))
        LastLevel = parents::storedLastLevel(*store);
    TutorialFields::bTutorial = TutorialShown < 1;
    TutorialFields::TutorialPhase = TourStep::notStarted;
}

void GameData::SetNewLevel(std::int32_t clockSeconds) {
    bOutOfTime = false;
    TimeLeft = clockSeconds;
    HintsLeft = 3;
    VideoHints = 2;
    CompletedTasks = 0;
}

void GameData::UnlockLevel() {
    if (CurrentLevel == LastLevel && LastLevel < rooms::count()) LastLevel = LastLevel + 1;
    if (!store) return;
    // Only ever raised; reaches the disk with the next save.
    if (store->GetInt(keys::LastLevel, 1) < LastLevel) store->SetInt(keys::LastLevel, LastLevel);
}

void GameData::TuturialOver() {
    TutorialShown = 1;
    if (store) store->SetInt(keys::Tutorial, 1);
}

}  // namespace tr
