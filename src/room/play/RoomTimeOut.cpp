/*
 * Decides what the player sees once the room's time is gone. OutOfTime holds play and opens one of
 * two pop-ups. The offer's buttons then either pass a request to the video code through shared
 * flags or lead, after a short wait, to the failed pop-up. Nothing here adds time to the clock.
 */
#include "room/play/RoomTimeOut.h"

#include "platform/Components.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "room/play/RoomLook.h"
#include "room/play/RoomScene.h"
#include "room/play/Tutorial.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "ui/MenuManager.h"

namespace tr {

using roomlook::animatorOf;
using roomlook::imageOf;
using roomlook::sound;

void RoomTimeOut::showFailed(MenuManager* mm) {
    if (mm) mm->ShowPopUpMenu(room_.PopUpLevelFailed.get());
    if (auto* s = sound(room_.world())) s->Play_LevelFailed();
}

void RoomTimeOut::OutOfTime() {
    RoomScene::bPause = true;
    MenuManager* mm = room_.menuManager();
    if (!mm) return;
    // The bonus count goes up when the offer is shown, not when a video is watched, so a time-out
    // that finds videoBonusTime at 1 goes straight to the failed pop-up.
    if (GameData::bWatchVideoReady && room_.videoBonusTime == 0 && !room_.adsOff()) {
        mm->ShowPopUpMenu(room_.PopUpWatchVideoForTime.get());
        room_.videoBonusTime += 1;
    } else {
        showFailed(mm);
    }
}

void RoomTimeOut::btnTimeNoThanksClick() {
    if (auto* s = sound(room_.world())) s->Play_ButtonClick();
    room_.setBlockAll(true);
    if (MenuManager* mm = room_.menuManager()) mm->ClosePopUpMenu(room_.PopUpWatchVideoForTime.get());
    room_.StartRoutine("TimeNoThanks", TimeNoThanks());
}

Routine RoomTimeOut::TimeNoThanks() {
    if (MenuManager* mm = room_.menuManager()) mm->ClosePopUpMenu(room_.PopUpWatchVideoForTime.get());
    room_.stopTimer();
    co_await WaitSeconds(0.5);
    showFailed(room_.menuManager());
}

void RoomTimeOut::btnWatchVideoTime() {
    Log::write("와치비디오타임");
    if (auto* s = sound(room_.world())) s->Play_ButtonClick();
    room_.setBlockAll(true);
    room_.menuWatchVideoName = "Time";
    GameData::bWatchVideoStart = true;
    // Lifts the block set above after one second, whatever became of the video, so the screen does
    // not stay blocked if none starts.
    room_.StartRoutine("ErrorWatchVideoUnblock", ErrorWatchVideoUnblock());
}

Routine RoomTimeOut::ErrorWatchVideoUnblock() {
    co_await WaitSeconds(1.0);
    room_.setBlockAll(false);
}

}  // namespace tr
