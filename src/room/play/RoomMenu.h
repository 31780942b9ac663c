#pragma once
// The room's fold-out menu, pause and resume, the sound switch and the more-games pop-up, and the hold and
// release of play around them.

#include "platform/Object.h"
#include "state/EscapeButtonManagerFields.h"

namespace tr {

class RoomScene;

class RoomMenu {
public:
    explicit RoomMenu(RoomScene& room) : room_(room) {}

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

    bool moreAppsOpen = false;  // the more-games pop-up holds play until it is closed

private:
    void blockForAWhile();  // blocks touches now, lets them through AnimationInactiveTime later

    RoomScene& room_;
    float waitingTime = 0;
    BackKeyToken moreAppsEntry_;
};

}  // namespace tr
