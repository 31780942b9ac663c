/*
 * Turns item reports into progress and, at the last one, into the end of the room. Each report
 * raises the shared count in GameData. The one that reaches the total pauses play, records the
 * room and starts End, which celebrates and opens a pop-up a second later. The button handlers
 * then leave the room by loading a scene, with the screen blocked first.
 */
#include "room/play/TaskCounter.h"

#include "platform/Components.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/World.h"
#include "room/content/Item.h"
#include "room/content/ParticlesController.h"
#include "room/content/Rooms.h"
#include "room/play/RoomLook.h"
#include "room/play/RoomScene.h"
#include "room/play/Tutorial.h"
#include "services/AdControl.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "state/ParentSettings.h"
#include "ui/MenuManager.h"

namespace tr {

using roomlook::animatorOf;
using roomlook::imageOf;
using roomlook::sound;

void TaskCounter::count(Item& item) {
    // The lambda holds this counter, so the connection must not outlive it; reset() drops the kept
    // connections.
    taskDone_.push_back(item.taskDone.connect([this](Vec3 at) { TaskCompleted(at); }));
}

void TaskCounter::TaskCompleted(Vec3 itemPos) {
    if (auto* s = sound(room_.world())) s->Play_TaskCompleted();
    if (GameObject* ps = room_.psControllerObject.get())
        if (auto* pc = ps->GetComponent<ParticlesController>()) {
            // Without animTasks the particles head for the origin, as there is no counter to aim
            // at.
            const Vec3 counter = room_.animTasks ? room_.animTasks->position() : Vec3{};
            pc->ShootPS(itemPos, counter);
        }
    GameData::CompletedTasks += 1;
    Animator* anim = animatorOf(room_.animTasks);
    // With TotalTasks at 5, the fourth report gives 4 and only plays the counter's animation; the
    // fifth gives 5 and ends the room.
    if (GameData::CompletedTasks < GameData::TotalTasks) {
        if (anim) anim->SetTrigger("tTaskCompleted");
    } else {
        // Keeps the shown count from passing the total if a further report arrives.
        GameData::CompletedTasks = GameData::TotalTasks;
        RoomScene::bPause = true;
        if (anim) anim->SetTrigger("tAllTasksCompleted");
        // The finished room is recorded and on disk now: the game may end before the pop-up opens.
        parents::markFinished(room_.world().prefs(), GameData::CurrentLevel);
        // The last room has no next one to unlock: with 10 rooms, finishing room 9 unlocks and
        // finishing room 10 does not.
        if (GameData::CurrentLevel < rooms::count()) {
            GameData::UnlockLevel();
            room_.world().prefs().save();
        }
        room_.StartRoutine("End", End());
    }
    room_.setText(room_.txtCompletedTasks, std::to_string(GameData::CompletedTasks));
}

Routine TaskCounter::End() {
    room_.stopTimer();
    celebrate();
    co_await WaitSeconds(1.0);
    MenuManager* mm = room_.menuManager();
    if (GameData::CurrentLevel < rooms::count()) {
        if (mm) mm->ShowPopUpMenu(room_.PopUpLevelCompleted.get());
    } else if (mm) {
        mm->ShowPopUpMenu(room_.PopUpWIN.get());
    }
}

void TaskCounter::celebrate() {
    if (auto* s = sound(room_.world())) s->Play_LevelCleared();
    GameObject* confetti = room_.world().Find("Confetti");
    if (!confetti) return;
    for (const auto& ch : confetti->children())
        if (auto* ps = ch->GetComponent<ParticleSystem>()) ps->Play();
    // Passed as an ObjRef and looked up again after the wait, because the confetti may be gone by
    // then.
    room_.StartRoutine("StopConfetti", StopConfetti(ObjRef(confetti)));
}

Routine TaskCounter::StopConfetti(ObjRef confetti) {
    co_await WaitSeconds(0.35);  // one short burst; what is in the air falls on
    if (GameObject* c = confetti.get())
        for (const auto& ch : c->children())
            if (auto* ps = ch->GetComponent<ParticleSystem>()) ps->Stop();
}

void TaskCounter::interstitial() {
    // With no ad control the buttons simply carry on to their scene.
    if (adControl* ads = adControl::adControlS) ads->ShowInterstitial();
}

void TaskCounter::btnHomeClick() {
    Log::write("홈클릭");
    interstitial();
    room_.stopTimer();
    if (auto* s = sound(room_.world())) s->Play_ButtonClick();
    room_.setBlockAll(true);
    room_.world().LoadScene("Map");
}

void TaskCounter::btnReplayClick() {
    interstitial();
    Log::write("리플레이클릭");
    room_.stopTimer();
    if (auto* s = sound(room_.world())) s->Play_ButtonClick();
    room_.setBlockAll(true);
    room_.world().LoadScene("Room");
}

void TaskCounter::btnNextLevelClick() {
    interstitial();
    Log::write("넥스트레벨");
    if (auto* s = sound(room_.world())) s->Play_ButtonClick();
    GameData::CurrentLevel += 1;
    // Both numbers move together before the load, since the same "Room" scene serves the next room
    // too. Replay loads it with the numbers untouched.
    RoomScene::selectedRoom = GameData::CurrentLevel;
    room_.setBlockAll(true);
    room_.world().LoadScene("Room");
}

}  // namespace tr
