#pragma once
// The room controller: the operations that scenes, buttons and animation events call, and the room's state.
// Its parts do the work: building the room (RoomBuilder), counting tasks and the end (TaskCounter), hints
// (RoomHints), the room menu and pause (RoomMenu), and the time-out (RoomTimeOut).

#include <array>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Signal.h"
#include "room/content/ItemData.h"
#include "room/content/RoomPlay.h"
#include "room/play/RoomBuilder.h"
#include "room/play/RoomHints.h"
#include "room/play/RoomMenu.h"
#include "room/play/RoomTimeOut.h"
#include "room/play/TaskCounter.h"
#include "state/EscapeButtonManagerFields.h"
#include "state/RoomSceneFields.h"

namespace tr {

class SpriteRenderer;
class MenuManager;
class CanvasGroup;

class RoomScene : public Component, public RoomPlay, public RoomSceneFields {
public:
    // Set in the scene.
    ObjRef PopUpCrossPromotion, PopUpPause, PopUpLevelCompleted, PopUpLevelFailed, PopUpWatchVideoForTime, PopUpVideoNotAvailable,
        PopUpWIN;
    ObjRef menuManagerObject;
    std::string SoundOn, SoundOff;
    ObjRef BtnSoundIcon, BtnMenuBG, animMoreOptionsMenu, BlockAll, HintBg, LevelBg, animTasks;
    ObjRef txtAllTasks, txtCompletedTasks, txtHintsLeft, imgHintsLeft;
    std::string imgHintsLeftOn, imgHintsLeftOff;
    std::vector<std::string> hintsLeft;
    ObjRef btnHintsLeft, psControllerObject;
    // The offer once the free hints are used: a video badge, or with ads switched off a ring that fills while
    // the room plays and gives one hint back when full.
    ObjRef imgVideoBadge, imgRefillRing;
    float refillSeconds = 60;

    // Set by the controller.
    std::vector<SpriteRenderer*> HintSprites;
    std::array<ToolType, 3> tools{ToolType::none, ToolType::none, ToolType::none};
    bool bHintActivated = false;
    std::int32_t videoBonusHints = 0;
    std::int32_t videoBonusTime = 0;
    std::string menuWatchVideoName;  // the video asked for: "HintsButton" or "Time"
    std::int32_t builtRoom = 1;      // the room on screen, while selectedRoom may already name the next

    // The parts.
    RoomBuilder builder{*this};
    TaskCounter tasks{*this};
    RoomHints hints{*this};
    RoomMenu menu{*this};
    RoomTimeOut timeOut{*this};

    const char* typeName() const override { return "RoomScene"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnSceneLoaded(const std::string& scene) override;
    void OnSceneLoadFailed(const std::string& scene) override;
    const MessageTable* messages() const override;

    // What the room's items and tools ask.
    void taskFinishing() override;
    Glow* glow() const override;

    Routine WaitStart();
    void CreateTools() { builder.CreateTools(); }
    void CreateItems() { builder.CreateItems(); }
    void FadeOutHint2() { builder.FadeOutHint2(); }

    // Tasks and the level end.
    void TaskCompleted(Vec3 itemPos) { tasks.TaskCompleted(itemPos); }
    void btnHomeClick() { tasks.btnHomeClick(); }
    void btnReplayClick() { tasks.btnReplayClick(); }
    void btnNextLevelClick() { tasks.btnNextLevelClick(); }

    // Hints.
    void ShowHint() { hints.ShowHint(); }
    void FinishWatchingVideo() { hints.FinishWatchingVideo(); }
    void FinishWatchingVideoError() { hints.FinishWatchingVideoError(); }
    void btnClosePopUpVideoNotAvailable() { hints.btnClosePopUpVideoNotAvailable(); }

    // Room menu and pause.
    void btnMenuClick() { menu.btnMenuClick(); }
    void btnPauseClick() { menu.btnPauseClick(); }
    void btnResumeGameClick() { menu.btnResumeGameClick(); }
    void btnSoundClick() { menu.btnSoundClick(); }
    void btnMoreAppsClick() { menu.btnMoreAppsClick(); }
    void btnCloseMoreAppsClick() { menu.btnCloseMoreAppsClick(); }
    void ClickSound() { menu.ClickSound(); }

    // Time-out.
    void OutOfTime() { timeOut.OutOfTime(); }
    void btnWatchVideoTime() { timeOut.btnWatchVideoTime(); }
    void btnTimeNoThanksClick() { timeOut.btnTimeNoThanksClick(); }

    static float BackgroundOffset(std::int32_t room, bool& known);

    // For the parts.
    MenuManager* menuManager() const;
    void setBlockAll(bool block);
    CanvasGroup* blocker() const;
    void setText(const ObjRef& o, const std::string& s);
    // The parents switched ads off: no video is offered, the hints refill with time.
    bool adsOff() const;
    void stopTimer();

protected:
    bool accepts(Touch who) const override;

private:
    ObjRef glow_;
    Connection rewardWatched_;
    BackKeyToken pauseEntry_;
};

}  // namespace tr
