/*
 * Runs the room's fold-out menu, pause and resume, the sound switch and the more-games pop-up.
 * Opening a pop-up sets RoomScene::bPause at once, while letting go runs through DelayPause, which
 * waits and then checks whether something else still needs the hold. Touches are blocked
 * separately, for a short time around pausing and resuming. The routines run by name on the room,
 * so a pending one can be stopped before it is started again.
 */
#include "room/play/RoomMenu.h"

#include "platform/Components.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "room/play/RoomLook.h"
#include "room/play/RoomScene.h"
#include "room/play/Tutorial.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "ui/EscapeButtonManager.h"
#include "ui/MenuManager.h"
#include "ui/ParentalGate.h"

namespace tr {

using roomlook::animatorOf;
using roomlook::imageOf;
using roomlook::sound;

void RoomMenu::btnMenuClick() {
    if (auto* s = sound(room_.world())) s->Play_ButtonClick();
    // Flipped first, so that the rest of the method works on the new state: true means the menu is
    // now unfolding.
    RoomScene::bMoreOptionsMenu = !RoomScene::bMoreOptionsMenu;
    if (GameObject* bg = room_.BtnMenuBG.get()) {
        const Vec3 sc = bg->localScale();
        // Mirrors the button on each press: x goes from 1 to -1 and back to 1.
        bg->setLocalScale({-sc.x, 1, 1});
    }
    Animator* anim = animatorOf(room_.animMoreOptionsMenu);
    if (RoomScene::bMoreOptionsMenu) {
        if (anim) {
            // A trigger not yet consumed stays set in the animator, so the opposite one is cleared
            // first; otherwise quick presses could play both moves.
            anim->ResetTrigger("tHide");
            anim->SetTrigger("tShow");
        }
        // Stopping the old countdown first gives a newly opened menu its full five seconds.
        room_.StopRoutine("AutoHideMoreOptionsMenu");
        room_.StartRoutine("AutoHideMoreOptionsMenu", AutoHideMoreOptionsMenu());
    } else {
        if (anim) {
            anim->ResetTrigger("tShow");
            anim->SetTrigger("tHide");
        }
        // Left running, the countdown would send tHide to a menu that is already folded.
        room_.StopRoutine("AutoHideMoreOptionsMenu");
    }
}

// Folds the menu after five seconds of play. It counts in half-second steps, ten of them, and a
// step that begins while the room is held adds nothing, so the menu does not run out under a
// pop-up.
Routine RoomMenu::AutoHideMoreOptionsMenu() {
    waitingTime = 0;
    do {
        if (!RoomScene::bPause) waitingTime += 0.5f;
        co_await WaitSeconds(0.5);
    } while (waitingTime < 5.0f);
    Log::write("HIDE MORE OPTIONS");
    if (Animator* anim = animatorOf(room_.animMoreOptionsMenu)) {
        anim->ResetTrigger("tShow");
        anim->SetTrigger("tHide");
    }
    // State and scale are set outright instead of toggled, so they end up folded whatever they
    // were before.
    RoomScene::bMoreOptionsMenu = false;
    if (GameObject* bg = room_.BtnMenuBG.get()) bg->setLocalScale({1, 1, 1});
}

void RoomMenu::btnPauseClick() {
    // Equal counts mean the room is finished. They are also equal while both are still 0, so a
    // room without counted tasks cannot be paused.
    if (RoomScene::bPause || Tutorial::bTutorial || RoomScene::bTaskAnim || GameData::CompletedTasks == GameData::TotalTasks)
        return;
    RoomScene::bPause = true;
    // Goes through the button's own handler, so that the countdown stops and the button is
    // mirrored back.
    if (RoomScene::bMoreOptionsMenu) btnMenuClick();
    blockForAWhile();
    if (MenuManager* mm = room_.menuManager()) mm->ShowPopUpMenu(room_.PopUpPause.get());
}

void RoomMenu::btnResumeGameClick() {
    if (auto* s = sound(room_.world())) s->Play_ButtonClick();
    // Play stays held while the pop-up closes. btnPauseClick refuses while bPause is set, so the
    // pause cannot be reopened during that wait.
    room_.StartRoutine("DelayPause", DelayPause());
    if (MenuManager* mm = room_.menuManager()) mm->ClosePopUpMenu(room_.PopUpPause.get());
    blockForAWhile();
}

void RoomMenu::blockForAWhile() {
    // A release still pending from the pause must not cut the resume's block short (nor the other way round).
    room_.StopRoutine("SetBlockAll");
    room_.setBlockAll(true);
    // Two similar names: the room's setBlockAll above acts at once and touches just the raycasts,
    // while this SetBlockAll is a delayed routine that also sets the blocker's alpha.
    room_.StartRoutine("SetBlockAll", SetBlockAll(GameData::AnimationInactiveTime, false));
}

Routine RoomMenu::DelayPause() {
    co_await WaitSeconds(0.7);
    // Checked after the wait, not before it: a more-games pop-up or grown-ups' question opened
    // during the 0.7 seconds keeps its hold, and releases play through its own DelayPause.
    if (!moreAppsOpen && !ParentalGateAsking(room_.world())) RoomScene::bPause = false;
}

Routine RoomMenu::SetBlockAll(float time, bool blockRays) {
    co_await WaitSeconds(time);
    if (CanvasGroup* g = room_.blocker()) {
        g->blocksRaycasts = blockRays;
        g->alpha = blockRays ? 1.0f : 0.0f;
    }
}

void RoomMenu::btnSoundClick() {
    SoundManager* s = sound(room_.world());
    if (SoundManager::soundOn == 0) {
        if (s) s->SetSound(true);
        if (Image* icon = imageOf(room_.BtnSoundIcon)) icon->sprite = room_.SoundOn;
    } else {
        if (s) s->SetSound(false);
        if (Image* icon = imageOf(room_.BtnSoundIcon)) icon->sprite = room_.SoundOff;
    }
    // Played after the switch, so the click comes under the new setting.
    if (s) s->Play_ButtonClick();
}

void RoomMenu::btnMoreAppsClick() {
    // Unlike btnPauseClick this does not test bPause, so it can run while play is already held.
    if (Tutorial::bTutorial || RoomScene::bTaskAnim || GameData::CompletedTasks == GameData::TotalTasks) return;
    RoomScene::bPause = true;
    if (auto* s = sound(room_.world())) s->Play_ButtonClick();
    // More games lead out of the game: a grown-up opens them; otherwise play goes on.
    AskParentalGate(
        room_.world(),
        [this] {
            if (MenuManager* mm = room_.menuManager()) mm->ShowPopUpMenu(room_.PopUpCrossPromotion.get());
            // One entry however often it is pressed: a second one would outlive the pop-up.
            if (!moreAppsOpen)
                moreAppsEntry_ =
                    EscapeButtonManager::AddEscapeButonFunction("btnCloseMoreAppsClick", "", [this] { btnCloseMoreAppsClick(); });
            // From here DelayPause and WaitStart leave bPause alone until btnCloseMoreAppsClick
            // clears the flag.
            moreAppsOpen = true;
        },
        [this] { room_.StartRoutine("DelayPause", DelayPause()); });
}

void RoomMenu::btnCloseMoreAppsClick() {
    Log::write(EscapeButtonManager::topName());
    // The back key has already taken its entry; closed by its own button the entry is still there, and left
    // in place it would swallow the next back press and later release the room under the pause pop-up.
    if (!moreAppsOpen) return;
    // Cleared before the release is started, because DelayPause refuses to let go while it is set.
    // It also makes a repeated call return early.
    moreAppsOpen = false;
    moreAppsEntry_.release();
    room_.StartRoutine("DelayPause", DelayPause());
    if (auto* s = sound(room_.world())) s->Play_ButtonClick();
    if (MenuManager* mm = room_.menuManager()) mm->ClosePopUpMenu(room_.PopUpCrossPromotion.get());
}

void RoomMenu::ClickSound() {
    if (auto* s = sound(room_.world())) s->Play_ButtonClick();
}

}  // namespace tr
