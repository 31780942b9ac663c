/*
 * Runs a guided tour as a chain of coroutines that share TutorialPhase. TutorialProgress picks a
 * step from the phase; the step plays its demonstration, sets a "try" phase and polls every frame
 * until other code moves the phase on. The duster and drag steps play again after five idle
 * seconds, while the tap and hint steps wait without limit. Each step but the last calls next() to
 * go on.
 */
#include "room/play/Tutorial.h"

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "room/content/CleaningTool.h"
#include "room/content/Item.h"
#include "state/GameData.h"

namespace tr {

void Tutorial::configure(const nlohmann::json& f, SceneLoader& l) {
    const std::pair<const char*, ObjRef*> refs[] = {
        {"animPointer", &animPointer}, {"btnHints", &btnHints}, {"F1Start", &F1Start}, {"F1End", &F1End},
        {"F2Start", &F2Start},         {"F3Start", &F3Start},   {"F3End", &F3End},     {"F4Start", &F4Start}};
    // A key that is absent leaves its reference empty; the steps check for that and skip the move
    // or use a fallback position.
    for (auto& [key, ref] : refs)
        if (f.contains(key)) l.refLater(f[key], ref);
}

const MessageTable* Tutorial::messages() const {
    static const MessageTable t = Messages<Tutorial>().on("DestroyTut", &Tutorial::DestroyTut).table();
    return &t;
}

Animator* Tutorial::hand() const {
    GameObject* h = animPointer.get();
    return h ? h->GetComponent<Animator>() : nullptr;
}

void Tutorial::trigger(const char* set, const char* reset) {
    if (Animator* a = hand()) {
        // The old trigger is cleared before the new one is set, so it cannot stay pending. Either
        // name may be null: trigger(nullptr, "tFadeOut") only clears.
        if (reset) a->ResetTrigger(reset);
        if (set) a->SetTrigger(set);
    }
}

void Tutorial::movePointerTo(const ObjRef& target) {
    GameObject* h = animPointer.get();
    GameObject* t = target.get();
    if (h && t) h->setPosition(t->position());
}

void Tutorial::setHintsPressable(bool on) {
    if (GameObject* b = btnHints.get())
        if (auto* btn = b->GetComponent<Button>()) btn->interactable = on;
}

CleaningTool* Tutorial::ct1() const {
    GameObject* o = ct1Object.get();
    return o ? o->GetComponent<CleaningTool>() : nullptr;
}

void Tutorial::Start() {
    Instance = this;
    if (GameObject* h = animPointer.get()) h->SetActive(true);
    // TestTutorial forces the tour even when it was shown before, and sets TutorialShown back to 0
    // so that other readers see it as not yet shown.
    if (GameData::TutorialShown == 0 || GameData::TestTutorial) {
        if (GameData::TestTutorial) GameData::TutorialShown = 0;
        TutorialPhase = TourStep::showDuster;
        next();
    }
    setHintsPressable(false);
}

void Tutorial::OnDestroy() {
    // Clears Instance only if it still names this object, so a newer tutorial that has already
    // registered itself is kept.
    if (Instance == this) Instance = nullptr;
}

void Tutorial::DestroyTut() {
    // The hand's parent is the overlay, so destroying it takes the hand along. The routines are
    // stopped as well, or a waiting step would go on polling.
    if (GameObject* h = animPointer.get())
        if (GameObject* overlay = h->parent()) world().Destroy(overlay);
    StopAllRoutines();
    setEnabled(false);
}

Routine Tutorial::TutorialProgress() {
    GameObject* pointer = animPointer.get();
    if (!pointer) co_return;
    // The tests below rely on the order of the TourStep values: each covers a step's "show" and
    // "try" phases and whatever lies before them. At dusterDone the first test fails and the tap
    // is chosen.
    const TourStep phase = TutorialPhase;
    if (phase <= TourStep::tryDuster)
        co_await ShowTheDuster(pointer);
    else if (phase <= TourStep::tryTap)
        co_await ShowTheTap();
    else if (phase <= TourStep::tryDrag)
        co_await ShowTheDrag(pointer);
    else if (phase <= TourStep::tryHint)
        co_await ShowTheHintButton(pointer);
}

Routine Tutorial::ShowTheDuster(GameObject* pointer) {
    // The duster: the hand carries it from its slot onto the dirt, then lets it slide back.
    movePointerTo(F1Start);
    // A negative x scale mirrors the hand; it is turned back before the drag begins.
    pointer->setLocalScale({-1, 1, 1});
    co_await WaitSeconds(1.0);
    if (GameObject* f1 = F1Start.get())
        if (GameObject* mask = f1->FindChild("Tool01Mask")) ct1Object = ObjRef(mask->child(0));
    trigger("tStart");
    co_await WaitSeconds(0.5);
    trigger("tDrag", "tStart");
    pointer->setLocalScale({1, 1, 1});
    if (GameObject* tool = ct1Object.get()) {
        // As a child of the hand at local zero, the duster follows each move of the pointer
        // without being moved itself.
        tool->setParent(pointer);
        tool->setLocalPosition({0, 0, 0});
    }
    const Vec3 from = F1Start ? F1Start->position() : pointer->position();
    // Without an end point the hand stays where it started.
    const Vec3 to = F1End ? F1End->position() : from;
    lerpTime = 0;
    // lerpTime counts seconds and is also the fraction of the way: at 0.5 the hand is halfway, and
    // the loop ends once 1.1 is reached.
    while (lerpTime < 1.1f) {
        lerpTime += world().deltaTime();
        pointer->setPosition(lerp(from, to, lerpTime));
        co_await EndOfFrame();
    }
    trigger("tRelease", "tDrag");
    co_await WaitSeconds(0.5);
    if (CleaningTool* tool = ct1()) tool->StartMoveBack();
    TutorialPhase = TourStep::tryDuster;
    showAgainTime = 0;
    // Five seconds without a drag end the wait. Dragging sets the clock back to 0, so a player who
    // picks the duster up at second 4 gets the full five again after letting go.
    while (showAgainTime < 5.0f) {
        showAgainTime += world().deltaTime();
        if (CleaningTool* tool = ct1(); tool && tool->bDrag) {
            showAgainTime = 0;
            co_await EndOfFrame();
        }
        if (TutorialPhase == TourStep::dusterDone) break;
        co_await EndOfFrame();
    }
    // The phase, not the clock, tells whether the player succeeded: still tryDuster means the
    // demonstration plays again, otherwise the tour moves on.
    if (TutorialPhase == TourStep::tryDuster) {
        TutorialPhase = TourStep::showDuster;
        next();
    } else {
        co_await WaitSeconds(1.5);
        next();
    }
}

Routine Tutorial::ShowTheTap() {
    // The tap.
    movePointerTo(F2Start);
    co_await WaitSeconds(2.0);
    trigger("tStart");
    TutorialPhase = TourStep::tryTap;
    while (TutorialPhase == TourStep::tryTap) co_await EndOfFrame();
    trigger("tFadeOut", "tStart");
    co_await WaitSeconds(1.0);
    trigger(nullptr, "tFadeOut");
    next();
    TutorialPhase = TourStep::showDrag;
}

Routine Tutorial::ShowTheDrag(GameObject* pointer) {
    // The drag: the hand carries the item to its place and the item slides back for the player to try.
    movePointerTo(F3Start);
    co_await WaitSeconds(2.0);
    trigger("tStart");
    GameObject* f3 = F3Start.get();
    // The item is held as an ObjRef and fetched anew after the waits, because it can disappear
    // while the routine sleeps.
    ObjRef itemRef(f3 && f3->childCount() > 0 ? f3->child(0) : nullptr);
    if (GameObject* item = itemRef.get())
        if (auto* s = item->GetComponent<SpriteRenderer>()) {
            // Drawn in the "UI" layer during the demonstration, at -1 so that sprites of that
            // layer with order 0 or more stay in front.
            s->sortingOrder = -1;
            s->sortingLayerName = "UI";
        }
    co_await WaitSeconds(2.0);
    trigger("tDrag", "tStart");
    const Vec3 from = F3Start ? F3Start->position() : pointer->position();
    const Vec3 to = F3End ? F3End->position() : from;
    showAgainTime = 0;
    do {
        showAgainTime += world().deltaTime();
        pointer->setPosition(lerp(from, to, showAgainTime));
        if (GameObject* item = itemRef.get()) item->setPosition(pointer->position());
        co_await EndOfFrame();
    } while (showAgainTime < 1.1f);
    trigger("tRelease", "tDrag");
    // Remembers where the hand dropped the item, as the start of the slide back. Its home is local
    // zero, the position of its parent.
    if (GameObject* item = itemRef.get()) movedPos = item->localPosition();
    showAgainTime = 0;
    co_await WaitSeconds(0.5);
    while (showAgainTime < 1.1f) {
        // Counts at double speed, so the way back takes half a second and the loop ends after
        // about 0.55.
        showAgainTime += 2 * world().deltaTime();
        if (GameObject* item = itemRef.get()) item->setLocalPosition(lerp(movedPos, Vec3{0, 0, 0}, showAgainTime));
        co_await EndOfFrame();
    }
    trigger(nullptr, "tRelease");
    co_await WaitSeconds(0.5);
    TutorialPhase = TourStep::tryDrag;
    showAgainTime = 0;
    // Holding the item counts as trying, like holding the duster: a demonstration started under the
    // player's finger would let the item snap outside phase 7, and the tour would wait for it forever.
    auto held = [&] {
        CleaningTool* tool = ct1();
        GameObject* item = itemRef.get();
        Item* it = item ? item->GetComponent<Item>() : nullptr;
        return (tool && tool->bDrag) || (it && it->bDrag);
    };
    while (showAgainTime < 5.0f) {
        showAgainTime += world().deltaTime();
        if (held()) {
            showAgainTime = 0;
            co_await EndOfFrame();
        }
        // Leaves at once when the drag has succeeded; otherwise the loop runs out and the phase
        // test below replays the step.
        if (TutorialPhase == TourStep::dragDone) break;
        co_await EndOfFrame();
    }
    movedPos = {};
    if (TutorialPhase == TourStep::tryDrag) {
        TutorialPhase = TourStep::showDrag;
        next();
    } else {
        co_await WaitSeconds(1.5);
        next();
    }
}

Routine Tutorial::ShowTheHintButton(GameObject* pointer) {
    // The hint button; the hint itself ends the tutorial when it has gone.
    movePointerTo(F4Start);
    pointer->setLocalScale({-1, 1, 1});
    co_await WaitSeconds(2.0);
    trigger("tStart");
    // The button must work before the wait begins, since pressing it is what the player is asked
    // to do.
    setHintsPressable(true);
    TutorialPhase = TourStep::tryHint;
    while (TutorialPhase == TourStep::tryHint) co_await EndOfFrame();
    trigger("tFadeOut", "tStart");
    // No next() follows: this is the end of the chain.
    TutorialPhase = TourStep::hintOn;
    co_await WaitSeconds(1.0);
    trigger(nullptr, "tFadeOut");
}

}  // namespace tr
