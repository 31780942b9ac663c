#pragma once
// The room's time running out: the offer of a video for more time once, otherwise the failed pop-up.

#include "platform/Object.h"

namespace tr {

class MenuManager;
class RoomScene;

class RoomTimeOut {
public:
    explicit RoomTimeOut(RoomScene& room) : room_(room) {}

    void OutOfTime();
    void btnWatchVideoTime();
    void btnTimeNoThanksClick();
    Routine TimeNoThanks();
    Routine ErrorWatchVideoUnblock();

private:
    void showFailed(MenuManager* mm);

    RoomScene& room_;
};

}  // namespace tr
