#pragma once
// The room controller: builds the room from its table, counts tasks, ends the level, handles the time-out.

#include <array>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Signal.h"
#include "room/content/ItemData.h"
#include "room/content/RoomPlay.h"
#include "state/EscapeButtonManagerFields.h"
#include "state/RoomSceneFields.h"

namespace tr {

class SpriteRenderer;
class MenuManager;
class ParticlesController;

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
    std::string menuWatchVideoName;
    float refillElapsed = 0;  // seconds of play towards the next hint, with ads switched off
    float waitingTime = 0;
    bool moreAppsOpen = false;
    std::int32_t builtRoom = 1;  // the room on screen, while selectedRoom may already name the next  // the more-games pop-up
                                 // holds play until it is closed

    const char* typeName() const override { return "RoomScene"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnSceneLoadFailed(const std::string& scene) override;
    const MessageTable* messages() const override;
    void OnSceneLoaded(const std::string& scene) override;

    // What the room's items and tools ask.
    void taskFinishing() override;
    Glow* glow() const override;

    void CreateTools();
    void CreateItems();
    Routine WaitStart();
    void FadeOutHint2();

    void TaskCompleted(Vec3 itemPos);
    Routine End();
    void btnHomeClick();
    void btnReplayClick();
    void btnNextLevelClick();

    // Hints.
    void ShowHint();
    Routine SetBtnHintActive();
    Routine FadeInHint();
    Routine FadeOutHint();
    void FinishWatchingVideo();
    void FinishWatchingVideoError();
    Routine CloseHintError();
    Routine DelayErrorMessage();
    void btnClosePopUpVideoNotAvailable();
    // The parents switched ads off: no video is offered, the hints refill with time.
    bool adsOff() const;

    // Room menu and pause.
    void btnMenuClick();
    Routine AutoHideMoreOptionsMenu();
    void btnPauseClick();
    void btnResumeGameClick();
    Routine DelayPause();
    Routine SetBlockAll(float time, bool blockRays);
    void btnSoundClick();
    void btnMoreAppsClick();
    void btnCloseMoreAppsClick();
    void ClickSound();

    void OutOfTime();
    void btnWatchVideoTime();
    void btnTimeNoThanksClick();
    Routine TimeNoThanks();
    Routine ErrorWatchVideoUnblock();

    static float BackgroundOffset(std::int32_t room, bool& known);

protected:
    bool accepts(Touch who) const override;

private:
    // One table row: its item on a start anchor (false when its template is missing or broken), and its
    // picture in the hint layer on `anchor`.
    bool createItem(const std::string& key, const ItemData& r);
    void createHint(const std::string& key, const ItemData& r, const std::string& anchor, float endRot);
    // This room's anchor `name` in `layer` ("ImageBG" or "HelpImageBG"). One the layout lacks is a stand-in
    // in the middle of the room, so that the row's item keeps its table's size and stays playable; with
    // `role` the lookup warns, naming the room, the row and the anchor. nullptr only when the
    // room's group itself is missing.
    GameObject* anchorOf(const std::string& layer, const std::string& name, const std::string& row, const char* role);
    MenuManager* menuManager() const;
    void setBlockAll(bool block);
    void blockForAWhile();  // blocks touches now, lets them through AnimationInactiveTime later
    class CanvasGroup* blocker() const;
    void showBadge(bool on);
    void setHintButton(bool pressable, const std::string& picture);
    void showOffer(bool video, bool ring);
    void askForHintVideo();
    Routine HintVideoAfterGate();
    void refillOneHint();
    class Image* refillFill() const;
    void setText(const ObjRef& o, const std::string& s);
    void interstitial();
    void celebrate();  // confetti over the tidy room and the cleared sound, before the end pop-up
    Routine StopConfetti(ObjRef confetti);
    void showFailed(MenuManager* mm);
    void stopTimer();
    ObjRef glow_;
    std::vector<Connection> taskDone_;  // one per item made
    Connection rewardWatched_;
    BackKeyToken pauseEntry_, moreAppsEntry_;
};

}  // namespace tr
