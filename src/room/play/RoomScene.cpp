/*
 * Holds the room together: it ties the scene's objects and messages to its parts, sets the shared
 * state when the room starts, and decides when a touch counts. configure fills the references
 * first; Start then resets the counters, holds play, and has RoomHints and RoomBuilder set up the
 * room. WaitStart lets play begin two seconds later. Much of the state is static or in GameData
 * and outlives a room, which is why Start sets it again each time.
 */
#include "room/play/RoomScene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "room/content/CleaningTool.h"
#include "room/content/Item.h"
#include "room/content/ItemsData.h"
#include "room/content/ParticlesController.h"
#include "room/content/Rooms.h"
#include "room/play/GameTimer.h"
#include "room/play/RoomLook.h"
#include "room/play/Tutorial.h"
#include "services/AdControl.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "state/ParentSettings.h"
#include "state/PrefKeys.h"
#include "ui/EscapeButtonManager.h"
#include "ui/MenuManager.h"
#include "ui/ParentalGate.h"

namespace tr {

using roomlook::imageOf;

// Reads the scene's fields. Object references are handed to the loader by address, to be filled in
// through it; a key the scene lacks leaves its reference empty, so code using them has to check
// for null.
void RoomScene::configure(const nlohmann::json& f, SceneLoader& l) {
    const std::pair<const char*, ObjRef*> refs[] = {{"PopUpCrossPromotion", &PopUpCrossPromotion},
                                                    {"PopUpPause", &PopUpPause},
                                                    {"PopUpLevelCompleted", &PopUpLevelCompleted},
                                                    {"PopUpLevelFailed", &PopUpLevelFailed},
                                                    {"PopUpWatchVideoForTime", &PopUpWatchVideoForTime},
                                                    {"PopUpVideoNotAvailable", &PopUpVideoNotAvailable},
                                                    {"PopUpWIN", &PopUpWIN},
                                                    {"menuManager", &menuManagerObject},
                                                    {"BtnSoundIcon", &BtnSoundIcon},
                                                    {"BtnMenuBG", &BtnMenuBG},
                                                    {"animMoreOptionsMenu", &animMoreOptionsMenu},
                                                    {"BlockAll", &BlockAll},
                                                    {"HintBg", &HintBg},
                                                    {"LevelBg", &LevelBg},
                                                    {"animTasks", &animTasks},
                                                    {"txtAllTasks", &txtAllTasks},
                                                    {"txtCompletedTasks", &txtCompletedTasks},
                                                    {"txtHintsLeft", &txtHintsLeft},
                                                    {"imgHintsLeft", &imgHintsLeft},
                                                    {"btnHintsLeft", &btnHintsLeft},
                                                    {"imgVideoBadge", &imgVideoBadge},
                                                    {"imgRefillRing", &imgRefillRing},
                                                    {"psController", &psControllerObject}};
    for (auto& [key, ref] : refs)
        if (f.contains(key)) l.refLater(f[key], ref);
    // A missing key takes the default given here, but a value of the wrong type makes the JSON
    // library throw.
    SoundOn = f.value("SoundOn", "");
    SoundOff = f.value("SoundOff", "");
    imgHintsLeftOn = f.value("imgHintsLeftOn", "");
    imgHintsLeftOff = f.value("imgHintsLeftOff", "");
    // Indexed by the number of hints left, so picture 0 comes first. An empty list is allowed,
    // since RoomHints checks the size before it reads.
    hintsLeft = f.value("hintsLeft", std::vector<std::string>{});
    refillSeconds = f.value("refillSeconds", 60.0f);
}

// Maps message names to methods. The table is built on the first call and shared by every
// RoomScene. The names are plain strings that senders must match, so renaming a method does not
// rename its message.
const MessageTable* RoomScene::messages() const {
    static const MessageTable t = Messages<RoomScene>()
                                      .on("TaskCompleted", &RoomScene::TaskCompleted)
                                      .on("btnHomeClick", &RoomScene::btnHomeClick)
                                      .on("btnReplayClick", &RoomScene::btnReplayClick)
                                      .on("btnNextLevelClick", &RoomScene::btnNextLevelClick)
                                      .on("btnSoundClick", &RoomScene::btnSoundClick)
                                      .on("ShowHint", &RoomScene::ShowHint)
                                      .on("FinishWatchingVideo", &RoomScene::FinishWatchingVideo)
                                      .on("FinishWatchingVideoError", &RoomScene::FinishWatchingVideoError)
                                      .on("btnClosePopUpVideoNotAvailable", &RoomScene::btnClosePopUpVideoNotAvailable)
                                      .on("btnMenuClick", &RoomScene::btnMenuClick)
                                      .on("btnPauseClick", &RoomScene::btnPauseClick)
                                      .on("btnResumeGameClick", &RoomScene::btnResumeGameClick)
                                      .on("btnMoreAppsClick", &RoomScene::btnMoreAppsClick)
                                      .on("btnCloseMoreAppsClick", &RoomScene::btnCloseMoreAppsClick)
                                      .on("ClickSound", &RoomScene::ClickSound)
                                      .on("OutOfTime", &RoomScene::OutOfTime)
                                      .on("btnWatchVideoTime", &RoomScene::btnWatchVideoTime)
                                      .on("btnTimeNoThanksClick", &RoomScene::btnTimeNoThanksClick)
                                      .table();
    return &t;
}

// `known` tells a room whose offset really is 0 from one that is not in the table, as both return
// 0.
float RoomScene::BackgroundOffset(std::int32_t room, bool& known) {
    const RoomInfo* r = rooms::info(room);
    known = r != nullptr;
    return known ? r->backgroundOffset : 0;
}

// Falls back on the object named "Canvas" when the reference is empty. An object that is there but
// has no MenuManager gives nullptr without trying the fallback, so callers check the result.
MenuManager* RoomScene::menuManager() const {
    GameObject* o = menuManagerObject.get();
    if (!o) o = world().Find("Canvas");
    return o ? o->GetComponent<MenuManager>() : nullptr;
}

// Same fallback as menuManager, here to "ForegroundBlockAll".
CanvasGroup* RoomScene::blocker() const {
    GameObject* o = BlockAll.get();
    if (!o) o = world().Find("ForegroundBlockAll");
    return o ? o->GetComponent<CanvasGroup>() : nullptr;
}

// Changes just whether the blocker catches touches and leaves its alpha alone.
void RoomScene::setBlockAll(bool block) {
    if (CanvasGroup* g = blocker()) g->blocksRaycasts = block;
}

// Decides whether a touch from `who` counts now. An active tool refuses everyone. Once time is
// out, a tour step alone gets past the second test. Then a tool's touch is accepted even while
// play is held or a menu is open, whereas the others, tour steps included, need play running and
// no active menu.
bool RoomScene::accepts(Touch who) const {
    if (CleaningTool::activeToolNo != 0) return false;
    if (GameData::bOutOfTime && who != Touch::tourStep) return false;
    return who == Touch::tool || (!bPause && MenuManager::activeMenu.empty());
}

void RoomScene::taskFinishing() {
    // The last task's move holds play from its first frame: no pause, no more taps, until the end pop-up.
    if (GameData::CompletedTasks + 1 == GameData::TotalTasks) bPause = true;
}

Glow* RoomScene::glow() const {
    GameObject* g = glow_.get();
    return g ? g->GetComponent<Glow>() : nullptr;
}

void RoomScene::stopTimer() {
    if (auto* t = gameObject().GetComponent<GameTimer>()) t->StopTimer();
}

// The room's own back-key entry, pushed once the manager has cleared the stack for this scene.
void RoomScene::OnSceneLoaded(const std::string&) {
    // The back key thus takes the same path as the pause button, with the same refusals during the
    // tour, a task's animation or a hold.
    pauseEntry_ = EscapeButtonManager::AddEscapeButonFunction(
        "btnPauseClick", "", [this] { btnPauseClick(); }, BackRule::stayWhenAlone);
}

// Does nothing when the object is missing or has no Text, so a layout may leave a label out.
void RoomScene::setText(const ObjRef& o, const std::string& s) {
    if (GameObject* g = o.get())
        if (auto* t = g->GetComponent<Text>()) t->text = s;
}

// ---------------------------------------------------------------- set-up

void RoomScene::Awake() { bTaskAnim = false; }

// Sets up the room. The order matters: the flags and counters are reset and play is held before
// the hints and the builder run, so neither starts from the previous room's values.
void RoomScene::Start() {
    glow_ = ObjRef(world().Find("GLOW"));
    // The callback uses this object, so the connection is kept in a member. Without an ad service
    // there is nothing to subscribe to.
    if (adControl* ads = adControl::adControlS) rewardWatched_ = ads->rewardWatched.connect([this] { FinishWatchingVideo(); });
    // Flags of a video asked for in an earlier room must not carry over; SetBtnHintActive, for
    // one, reads bWatchVideoReady.
    GameData::bWatchVideoReady = false;
    GameData::bWatchVideoStart = false;
    world().multiTouchEnabled = false;
    if (Image* icon = imageOf(BtnSoundIcon)) icon->sprite = SoundManager::soundOn != 0 ? SoundOn : SoundOff;
    bMoreOptionsMenu = false;
    GameData::Init();
    if (auto* tut = gameObject().GetComponent<Tutorial>()) {
        // The tour belongs to the first room, also when a parent asks for it again with more rooms open.
        if ((GameData::TutorialShown == 0 && selectedRoom == 1) || GameData::TestTutorial) {
            tut->setEnabled(true);
            Tutorial::bTutorial = true;
        } else {
            // bTutorial is static, so it is cleared here as well; left true from another room it
            // would block pausing and stop the hint ring.
            tut->DestroyTut();
            Tutorial::bTutorial = false;
        }
    }
    if (GameObject* hintLayer = HintBg.get()) hintLayer->SetActive(true);
    ToolActionsLeft = {0, 0, 0};
    GameData::CurrentLevel = selectedRoom;
    // Remembers which room is really on screen, because selectedRoom can change before the next
    // one has loaded.
    builtRoom = selectedRoom;
    GameData::TotalTasks = 0;
    GameData::CompletedTasks = 0;
    // Play is held from here until WaitStart lets go, so the hint ring does not count during the
    // opening either.
    bPause = true;
    StartRoutine("WaitStart", WaitStart());
    const RoomInfo* row = rooms::info(selectedRoom);
    // A room missing from the table gets room 1's clock. That row must exist, as its pointer is
    // used without a check.
    GameData::SetNewLevel((row ? row : rooms::info(1))->clockSeconds);
    setText(txtCompletedTasks, "0");
    hints.start();
    builder.build();
}

Routine RoomScene::WaitStart() {
    co_await WaitSeconds(2.0);
    // Tested at the end of the wait, so a pop-up or question opened during those two seconds keeps
    // play held. The question's refusal starts a release of its own.
    if (!menu.moreAppsOpen && !ParentalGateAsking(world()))
        bPause = false;  // an open more-games pop-up releases play itself when it closes
}

// A room that could not be loaded leaves this one on screen: its buttons work again and it is still this room.
void RoomScene::OnSceneLoadFailed(const std::string&) {
    // If room 4 fails to load from room 3, both values return to 3, so replay and the hints keep
    // working on the room that is shown.
    GameData::CurrentLevel = selectedRoom = builtRoom;
    setBlockAll(false);
}

// The hint ring runs on the room's clock.
void RoomScene::Update() { hints.update(); }

// A key that was never stored reads as 0, which means ads are on. It is read afresh on each call,
// so a change takes effect in the running room.
bool RoomScene::adsOff() const { return world().prefs().GetInt(keys::NoAds, 0) != 0; }

}  // namespace tr
