/*
 * Spends the room's hints and gives them back. A press reaches ShowHint, which takes one hint and
 * starts FadeInHint, which hands over to FadeOutHint; bHintActivated bars another hint until that
 * has ended. With none left, a press leads through the grown-ups' question to a video, whose
 * outcome arrives in FinishWatchingVideo or FinishWatchingVideoError. With ads switched off,
 * update fills a ring instead and refillOneHint pays out one hint. The count lives in GameData and
 * the widgets and routines in RoomScene, so the ring's elapsed time is the one value kept here.
 */
#include "room/play/RoomHints.h"

#include "platform/Components.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "room/play/RoomLook.h"
#include "room/play/RoomScene.h"
#include "room/play/Tutorial.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "ui/MenuManager.h"
#include "ui/ParentalGate.h"

namespace tr {

using roomlook::animatorOf;
using roomlook::imageOf;
using roomlook::sound;

void RoomHints::start() {
    refillElapsed = 0;
    showOffer(false, false);
    // HintsLeft is the index into hintsLeft, so a count without a picture leaves the badge as it
    // is.
    if (Image* badge = imageOf(room_.imgHintsLeft);
        badge && GameData::HintsLeft >= 0 && GameData::HintsLeft < static_cast<int>(room_.hintsLeft.size()))
        badge->sprite = room_.hintsLeft[static_cast<std::size_t>(GameData::HintsLeft)];
}

void RoomHints::showBadge(bool on) {
    if (Image* badge = imageOf(room_.imgHintsLeft)) badge->setEnabled(on);
}

// An empty picture name keeps the sprite the button already has and changes just whether it can be
// pressed.
void RoomHints::setHintButton(bool pressable, const std::string& picture) {
    if (GameObject* b = room_.btnHintsLeft.get()) {
        if (auto* btn = b->GetComponent<Button>()) btn->interactable = pressable;
        if (auto* img = b->GetComponent<Image>(); img && !picture.empty()) img->sprite = picture;
    }
}

// Either shows a hint, or with none left asks for a video. A press while a hint is still up
// matches neither branch and gives just the click.
void RoomHints::ShowHint() {
    // A hint keeps the room blocked for about 2.54 seconds (0.02 + 2 + 0.02 + 0.5), so none starts
    // with less than 3 left on the clock.
    if (GameData::TimeLeft < 3) return;
    if (auto* s = sound(room_.world())) s->Play_ButtonClick();
    if (GameData::HintsLeft >= 1 && !room_.bHintActivated) {
        // The tour's hint is free. Moving from tryHint to hintOn is what later makes FadeOutHint
        // hold the picture longer and finish the tour.
        if (!Tutorial::bTutorial)
            GameData::HintsLeft -= 1;
        else if (GameData::TutorialShown == 0 && Tutorial::TutorialPhase == TourStep::tryHint)
            Tutorial::TutorialPhase = TourStep::hintOn;
        const auto picture = [&](int i) {
            return i >= 0 && i < static_cast<int>(room_.hintsLeft.size()) ? room_.hintsLeft[static_cast<std::size_t>(i)]
                                                                          : std::string();
        };
        // The count here is already the reduced one: 2 hints become 1 and the badge shows "1" with
        // picture 1, while 1 becomes 0 and takes the other branch, which hides the badge and
        // prepares the offer.
        if (GameData::HintsLeft != 0) {
            Log::write("쇼힌트2");
            room_.setText(room_.txtHintsLeft, std::to_string(GameData::HintsLeft));
            if (Image* badge = imageOf(room_.imgHintsLeft)) badge->sprite = picture(GameData::HintsLeft);
        } else {
            Log::write("쇼힌트1");
            if (Image* badge = imageOf(room_.imgHintsLeft); badge && !badge->enabled()) Log::write("리워드보기");
            if (GameObject* b = room_.btnHintsLeft.get())
                if (auto* img = b->GetComponent<Image>()) img->sprite = picture(0);
            showBadge(false);
            room_.StartRoutine("SetBtnHintActive", SetBtnHintActive());
        }
        room_.StopRoutine("FadeInHint");
        room_.StopRoutine("FadeOutHint");
        // Set before the routine starts, so that a second press cannot spend another hint.
        // FadeOutHint clears it.
        room_.bHintActivated = true;
        room_.StartRoutine("FadeInHint", FadeInHint());
    } else if (GameData::HintsLeft == 0 && !room_.bHintActivated) {
        // Without ads the ring is filling: nothing to start.
        if (room_.adsOff()) return;
        // Once the video hints for this room are used up, a press goes no further and play is not
        // held.
        if (room_.videoBonusHints >= GameData::VideoHints) return;
        // A video is an ad: a grown-up starts it, and play waits under the question.
        RoomScene::bPause = true;
        // Both answers must end in DelayPause, or the room would stay held: a refusal starts it
        // directly, a consent through HintVideoAfterGate.
        AskParentalGate(
            room_.world(), [this] { room_.StartRoutine("HintVideoAfterGate", HintVideoAfterGate()); },
            [this] { room_.StartRoutine("DelayPause", room_.menu.DelayPause()); });
    }
}

Routine RoomHints::HintVideoAfterGate() {
    // The question's panel goes first: under a video the game's time stands still and would freeze it half-closed.
    co_await WaitUntil(
        [this] {
            const ParentalGate* g = ParentalGate::In(room_.world());
            return !g || !g->gameObject().activeSelf();
        },
        1.0);
    // The release is started before the video is asked for, so that FinishWatchingVideoError can
    // still stop it if the video fails while it is pending.
    room_.StartRoutine("DelayPause", room_.menu.DelayPause());
    askForHintVideo();
}

void RoomHints::askForHintVideo() {
    // This name is how FinishWatchingVideoError tells a hint video from one watched for time.
    room_.menuWatchVideoName = "HintsButton";
    GameData::bWatchVideoStart = true;
    Log::write("리워드2");
    if (GameObject* ads = room_.world().Find("serviceManager")) ads->SendMessage("ViewRewardVideo");
}

// Prefers the ring's "Fill" child and falls back on the ring object itself; nullptr when there is
// no ring or the chosen object has no Image.
Image* RoomHints::refillFill() const {
    GameObject* r = room_.imgRefillRing.get();
    if (!r) return nullptr;
    GameObject* f = r->FindChild("Fill");
    return (f ? f : r)->GetComponent<Image>();
}

void RoomHints::showOffer(bool video, bool ring) {
    if (Image* v = imageOf(room_.imgVideoBadge)) v->setEnabled(video);
    if (GameObject* r = room_.imgRefillRing.get()) r->SetActive(ring);
    // With 15 of 60 seconds gone the ring is a quarter full. A refill time of zero or less shows
    // it full instead of dividing by it.
    if (Image* f = refillFill()) f->fillAmount = room_.refillSeconds > 0 ? refillElapsed / room_.refillSeconds : 1.0f;
}

void RoomHints::update() {
    // The ring runs on the room's clock: it stands still whenever the room is held (pause, pop-ups, the
    // grown-ups' question, the start and the end), and under a full-screen ad with the game's time.
    if (GameData::HintsLeft != 0 || !room_.adsOff() || RoomScene::bPause || Tutorial::bTutorial) return;
    refillElapsed += room_.world().deltaTime();
    // A refill time of zero or less pays out on the first tick, so the division below is reached
    // with a positive divisor.
    if (refillElapsed >= room_.refillSeconds) {
        refillOneHint();
        return;
    }
    if (Image* f = refillFill()) f->fillAmount = refillElapsed / room_.refillSeconds;
}

// Setting the count to 1 also stops update from counting; clearing the elapsed time lets the next
// ring start empty once this hint is spent.
void RoomHints::refillOneHint() {
    GameData::HintsLeft = 1;
    refillElapsed = 0;
    room_.setText(room_.txtHintsLeft, "1");
    if (Image* badge = imageOf(room_.imgHintsLeft); badge && room_.hintsLeft.size() > 1) badge->sprite = room_.hintsLeft[1];
    showBadge(true);
    showOffer(false, false);
    setHintButton(true, room_.imgHintsLeftOn);
    Log::write("hint refilled");
}

Routine RoomHints::SetBtnHintActive() {
    co_await WaitSeconds(0.5);
    // The button takes its "off" picture but stays pressable, because with ads on the next press
    // is what asks for the video.
    if (!GameData::bWatchVideoReady) setHintButton(true, room_.imgHintsLeftOff);
    // The count is read again after the wait, so a hint regained within that half second is not
    // covered by an offer. The ring may already show some progress, since update counts from the
    // moment the last hint was spent.
    if (GameData::HintsLeft == 0) showOffer(!room_.adsOff(), room_.adsOff());
}

// Despite the name nothing fades: the layer is fully visible at once, and touches are blocked
// until FadeOutHint lets them through.
Routine RoomHints::FadeInHint() {
    room_.setBlockAll(true);
    if (GameObject* h = room_.HintBg.get()) {
        h->SetActive(true);
        for (SpriteRenderer* s : room_.HintSprites) s->color = {1, 1, 1, 1};
        if (auto* g = h->GetComponent<CanvasGroup>()) g->alpha = 1;
    }
    co_await WaitSeconds(0.02);
    room_.StartRoutine("FadeOutHint", FadeOutHint());
}

// Hides the picture after 2 seconds, or 4 in the tour's hint step, and gives the room back about
// half a second later. The flag and the touch block are released here at the end, so a run that is
// stopped early leaves both set.
Routine RoomHints::FadeOutHint() {
    co_await WaitSeconds(2.0);
    if (Tutorial::TutorialPhase == TourStep::hintOn) co_await WaitSeconds(2.0);
    for (SpriteRenderer* s : room_.HintSprites) s->color = {1, 1, 1, 0};
    if (GameObject* h = room_.HintBg.get())
        if (auto* g = h->GetComponent<CanvasGroup>()) g->alpha = 0;
    co_await WaitSeconds(0.02);
    co_await WaitSeconds(0.5);
    if (GameObject* h = room_.HintBg.get()) h->SetActive(false);
    room_.bHintActivated = false;
    room_.setBlockAll(false);
    // The tour ends with its hint. The phase must leave hintOn, or later hints would take the
    // longer wait and end the tour again.
    if (Tutorial::TutorialPhase == TourStep::hintOn) {
        Tutorial::bTutorial = false;
        GameData::TuturialOver();
        Tutorial::TutorialPhase = TourStep::over;
    }
}

void RoomHints::FinishWatchingVideo() {
    // The count is set to 3, not raised by 3; picture 3 therefore needs a list of at least four.
    GameData::HintsLeft = 3;
    room_.setText(room_.txtHintsLeft, "3");
    if (Image* badge = imageOf(room_.imgHintsLeft); badge && room_.hintsLeft.size() > 3) badge->sprite = room_.hintsLeft[3];
    showBadge(true);
    showOffer(false, false);
    setHintButton(true, room_.imgHintsLeftOn);
    Log::write("GOTOV VIDEO");
}

void RoomHints::FinishWatchingVideoError() {
    // A release still pending from the grown-ups' question must not let go of the room under the message.
    room_.StopRoutine("DelayPause");
    RoomScene::bPause = true;
    Log::write("ERROR " + room_.menuWatchVideoName);
    MenuManager* mm = room_.menuManager();
    // The hint path clears the name at once, so the "Time" test below does not match as well. Its
    // message closes by itself through CloseHintError.
    if (room_.menuWatchVideoName == "HintsButton") {
        if (mm) mm->ShowPopUpMessage("", "Video not available at the moment");
        room_.menuWatchVideoName = "";
        room_.StartRoutine("CloseHintError", CloseHintError());
    }
    // Here the name is kept: btnClosePopUpVideoNotAvailable reads it to carry on with TimeNoThanks
    // when the message is closed.
    if (room_.menuWatchVideoName == "Time") {
        if (mm) mm->ClosePopUpMenu(room_.PopUpWatchVideoForTime.get());
        room_.StartRoutine("DelayErrorMessage", DelayErrorMessage());
    }
}

// Closes the message after 2.5 seconds unless the player does so first. Play follows 0.7 seconds
// later, through DelayPause.
Routine RoomHints::CloseHintError() {
    co_await WaitSeconds(2.5);
    room_.StartRoutine("DelayPause", room_.menu.DelayPause());
    if (MenuManager* mm = room_.menuManager()) mm->ClosePopUpMenu(room_.PopUpVideoNotAvailable.get());
}

Routine RoomHints::DelayErrorMessage() {
    co_await WaitSeconds(0.5);
    if (MenuManager* mm = room_.menuManager()) mm->ShowPopUpMessage("", "Video not available at the moment");
}

void RoomHints::btnClosePopUpVideoNotAvailable() {
    // Otherwise the pending routine would close the pop-up a second time and start another release
    // of play.
    room_.StopRoutine("CloseHintError");
    if (auto* s = sound(room_.world())) s->Play_ButtonClick();
    room_.StartRoutine("DelayPause", room_.menu.DelayPause());
    if (MenuManager* mm = room_.menuManager()) mm->ClosePopUpMenu(room_.PopUpVideoNotAvailable.get());
    if (room_.menuWatchVideoName == "Time") {
        room_.StartRoutine("TimeNoThanks", room_.timeOut.TimeNoThanks());
        room_.menuWatchVideoName = "";
    }
}

}  // namespace tr
