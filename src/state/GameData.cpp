#include "state/GameData.h"

#include "platform/Prefs.h"
#include "room/play/Tutorial.h"
#include "state/ParentSettings.h"
#include "state/PrefKeys.h"

namespace tr {

std::int32_t GameData::CurrentLevel = 1;
std::int32_t GameData::LastLevel = 1;
std::int32_t GameData::TimeLeft = 285;
bool GameData::bOutOfTime = false;
std::int32_t GameData::VideoBonusTime = 60;
std::int32_t GameData::CompletedTasks = 0;
std::int32_t GameData::TotalTasks = 24;
std::int32_t GameData::HintsLeft = 3;
std::int32_t GameData::VideoHints = 2;
bool GameData::bWatchVideoReady = false;
bool GameData::bWatchVideoStart = false;
float GameData::AnimationInactiveTime = 3.0f;
bool GameData::TestTutorial = false;
std::int32_t GameData::TutorialShown = 0;
Prefs* GameData::store = nullptr;

void GameData::ResetStatics() {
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

void GameData::Init() {
    bOutOfTime = false;
    TutorialShown = store ? store->GetInt(keys::Tutorial, 0) : 0;
    // A parent's choice: the rooms a child has opened before stay open.
    if (store && parents::keepRoomsOpen(*store) && LastLevel < parents::storedLastLevel(*store))
        LastLevel = parents::storedLastLevel(*store);
    Tutorial::bTutorial = TutorialShown < 1;
    Tutorial::TutorialPhase = 0;
}

void GameData::SetNewLevel() {
    bOutOfTime = false;
    TimeLeft = 300 - 15 * CurrentLevel;
    HintsLeft = 3;
    VideoHints = 2;
    CompletedTasks = 0;
}

void GameData::UnlockLevel() {
    if (CurrentLevel == LastLevel && LastLevel <= 7) LastLevel = LastLevel + 1;
    if (!store) return;
    // Only ever raised; reaches the disk with the next save.
    if (store->GetInt(keys::LastLevel, 1) < LastLevel) store->SetInt(keys::LastLevel, LastLevel);
}

void GameData::TuturialOver() {
    TutorialShown = 1;
    if (store) store->SetInt(keys::Tutorial, 1);
}

}  // namespace tr
