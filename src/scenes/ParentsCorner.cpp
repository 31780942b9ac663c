/*
 * Drives a settings panel whose switches show stored values and live sound state, not copies of
 * its own. A switch handler changes the value, saves it and calls refresh to redraw the rows.
 * Where the running game keeps its own copy in GameData, the handler updates that too. Starting
 * over takes two taps, with armed_ and the Disarm routine limiting the time between them.
 */
#include "scenes/ParentsCorner.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/World.h"
#include "scenes/SceneControllers.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "state/ParentSettings.h"
#include "state/PrefKeys.h"
#include "ui/MenuManager.h"

namespace tr {

namespace {
const std::string kBody = "AnimationHolder/Body/";
}

void ParentsCorner::configure(const nlohmann::json& f, SceneLoader&) {
    SwitchOn = f.value("SwitchOn", "");
    SwitchOff = f.value("SwitchOff", "");
    startOverSeconds = f.value("startOverSeconds", 4.0f);
}

const MessageTable* ParentsCorner::messages() const {
    static const MessageTable t = Messages<ParentsCorner>()
                                      .on("btnRelaxedPlayClick", &ParentsCorner::btnRelaxedPlayClick)
                                      .on("btnKeepRoomsOpenClick", &ParentsCorner::btnKeepRoomsOpenClick)
                                      .on("btnMusicClick", &ParentsCorner::btnMusicClick)
                                      .on("btnSoundClick", &ParentsCorner::btnSoundClick)
                                      .on("btnNoAdsClick", &ParentsCorner::btnNoAdsClick)
                                      .on("btnShowTourClick", &ParentsCorner::btnShowTourClick)
                                      .on("btnStartOverClick", &ParentsCorner::btnStartOverClick)
                                      .on("btnCloseParentsClick", &ParentsCorner::btnCloseParentsClick)
                                      .table();
    return &t;
}

void ParentsCorner::click() {
    if (auto* s = SoundManager::Instance(world())) s->Play_ButtonClick();
}

void ParentsCorner::showChild(const std::string& path, bool on) {
    if (GameObject* o = gameObject().FindChild(kBody + path)) o->SetActive(on);
}

void ParentsCorner::showSwitch(const std::string& row, bool on) {
    if (GameObject* o = gameObject().FindChild(kBody + row + "/Switch"))
        if (auto* img = o->GetComponent<Image>()) img->sprite = on ? SwitchOn : SwitchOff;
}

// Reads every value from its source each time, so it must run after a change for the switches to
// be right.
void ParentsCorner::refresh() {
    const Prefs& p = world().prefs();
    showSwitch("RelaxedPlay", parents::relaxedPlay(p));
    showSwitch("KeepRoomsOpen", parents::keepRoomsOpen(p));
    showSwitch("Music", SoundManager::musicOn == 1);
    showSwitch("Sound", SoundManager::soundOn != 0);
    showSwitch("NoAds", p.GetInt(keys::NoAds, 0) != 0);
    // A wordless mark while progress lives only in memory (the settings file cannot be written).
    showChild("NotSaved", !p.unsaved().empty());
}

void ParentsCorner::Open() {
    // Clears what an earlier visit may have left, the armed button and both Done marks, before the
    // panel is shown.
    arm(false);
    showChild("ShowTour/Done", false);
    showChild("StartOver/Done", false);
    refresh();
    GameObject* c = world().Find("Canvas");
    // Without a menu manager on the canvas the panel is just switched on.
    if (auto* mm = c ? c->GetComponent<MenuManager>() : nullptr)
        mm->ShowPopUpMenu(&gameObject());
    else
        gameObject().SetActive(true);
}

void ParentsCorner::flip(const char* key) {
    Prefs& p = world().prefs();
    // A key never stored counts as 0, so the first press writes 1; whatever is not 0 goes back to
    // 0.
    p.SetInt(key, p.GetInt(key, 0) != 0 ? 0 : 1);
    p.Save();  // a parent's choice must survive the game being closed right after
}

void ParentsCorner::btnRelaxedPlayClick() {
    click();
    flip(keys::RelaxedPlay);
    refresh();
}

void ParentsCorner::btnKeepRoomsOpenClick() {
    click();
    flip(keys::KeepRoomsOpen);
    // Switched on, the rooms opened before are open right away.
    if (parents::keepRoomsOpen(world().prefs()))
        GameData::LastLevel = std::max(GameData::LastLevel, parents::storedLastLevel(world().prefs()));
    refresh();
}

void ParentsCorner::btnMusicClick() {
    click();
    if (auto* s = SoundManager::Instance(world())) s->SetMusic(SoundManager::musicOn != 1);
    world().prefs().Save();
    refresh();
}

void ParentsCorner::btnSoundClick() {
    // The same switch as the speaker button: the home screen's icon follows.
    if (auto* s = SoundManager::Instance(world())) s->SetSound(SoundManager::soundOn == 0);
    world().prefs().Save();
    // Comes after the change, unlike in the other handlers, so the click is played under the new
    // sound setting.
    click();
    if (GameObject* cam = world().Find("Main Camera"))
        if (auto* home = cam->GetComponent<MenuScreen>()) home->showSoundIcon();
    refresh();
}

void ParentsCorner::btnNoAdsClick() {
    click();
    flip(keys::NoAds);
    refresh();
}

void ParentsCorner::btnShowTourClick() {
    click();
    world().prefs().SetInt(keys::Tutorial, 0);
    world().prefs().Save();
    // Tutorial::Start reads this running copy, so changing only the stored value would not bring
    // the tour back in the current session.
    GameData::TutorialShown = 0;
    showChild("ShowTour/Done", true);
    Log::write("parents: the tour runs again in room 1");
}

void ParentsCorner::arm(bool on) {
    armed_ = on;
    // Ends the countdown of an earlier arming first; otherwise it could disarm the button too
    // early after a new first tap.
    StopRoutine("Disarm");
    showChild("StartOver/Confirm", on);
    if (on) StartRoutine("Disarm", Disarm());
}

Routine ParentsCorner::Disarm() {
    co_await WaitSeconds(startOverSeconds);
    // Resets the state directly instead of calling arm(false), which would stop the routine that
    // is running here.
    armed_ = false;
    showChild("StartOver/Confirm", false);
}

void ParentsCorner::btnStartOverClick() {
    click();
    // With startOverSeconds at 4, a second tap after 3 seconds clears the progress. One after 5
    // finds the button disarmed and counts as a first tap again.
    if (!armed_) {
        arm(true);  // the first tap only asks again
        showChild("StartOver/Done", false);
        return;
    }
    arm(false);
    parents::startOver(world().prefs());
    // The running values are reset along with the stored ones, so the current session also starts
    // from room 1 with the tour ahead.
    GameData::LastLevel = 1;
    GameData::TutorialShown = 0;
    showChild("StartOver/Done", true);
    Log::write("parents: progress cleared");
}

void ParentsCorner::btnCloseParentsClick() {
    click();
    // Closing also withdraws a pending confirmation, so the first tap on the next visit asks
    // again.
    arm(false);
    GameObject* c = world().Find("Canvas");
    if (auto* mm = c ? c->GetComponent<MenuManager>() : nullptr) mm->ClosePopUpMenu(&gameObject());
}

}  // namespace tr
