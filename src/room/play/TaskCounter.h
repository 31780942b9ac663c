#pragma once
// Counts the room's tasks as its items report them, and ends the room: the last report holds play,
// records the room, celebrates and opens the end pop-up. Also the end pop-up's ways on.

#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Signal.h"

namespace tr {

class Item;
class RoomScene;

class TaskCounter {
public:
    explicit TaskCounter(RoomScene& room) : room_(room) {}

    void count(Item& item);  // connects the item's task report, for as long as this room lasts
    void reset() { taskDone_.clear(); }

    void TaskCompleted(Vec3 itemPos);
    Routine End();
    void btnHomeClick();
    void btnReplayClick();
    void btnNextLevelClick();

private:
    void interstitial();
    void celebrate();  // confetti over the tidy room and the cleared sound, before the end pop-up
    Routine StopConfetti(ObjRef confetti);

    RoomScene& room_;
    std::vector<Connection> taskDone_;  // one per item made
};

}  // namespace tr
