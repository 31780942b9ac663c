#pragma once
// The room's hints: the tidy room shown for two seconds, the badge counting down the free ones, then the
// offer of a video (or, with ads switched off, a ring that fills while the room plays and gives one back).

#include <string>

#include "platform/Object.h"

namespace tr {

class Image;
class RoomScene;

class RoomHints {
public:
    explicit RoomHints(RoomScene& room) : room_(room) {}

    void start();   // the room opens: no offer, the badge at the hints left
    void update();  // the ring, on the room's clock

    void ShowHint();
    Routine SetBtnHintActive();
    Routine FadeInHint();
    Routine FadeOutHint();
    void FinishWatchingVideo();
    void FinishWatchingVideoError();
    Routine CloseHintError();
    Routine DelayErrorMessage();
    void btnClosePopUpVideoNotAvailable();

private:
    void showBadge(bool on);
    void setHintButton(bool pressable, const std::string& picture);
    void showOffer(bool video, bool ring);
    void askForHintVideo();
    Routine HintVideoAfterGate();
    void refillOneHint();
    Image* refillFill() const;

    RoomScene& room_;
    float refillElapsed = 0;  // seconds of play towards the next hint, with ads switched off
};

}  // namespace tr
