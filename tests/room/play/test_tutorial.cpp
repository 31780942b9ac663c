/*
 * Plays the guided tour of room 1 with pointer commands and checks what each phase lets through,
 * how long it lasts and what follows it. Duster and candle are first demonstrated by the hand and
 * then left to the player; five idle seconds bring the demonstration back, and the right action
 * leads on to the blanket, the candle and finally the hint button. The phase is static in Tutorial
 * and is polled frame by frame, so a test has to wait for a try phase before it acts, as input is
 * refused earlier. The phase numbers in test names count from showDuster as one, which makes
 * tryDuster 2, tryDrag 7 and tryHint 9.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestGame.h"
#include "platform/Components.h"
#include "room/content/CleaningTool.h"
#include "room/play/RoomScene.h"
#include "room/play/Tutorial.h"
#include "state/GameData.h"
#include "ui/MenuManager.h"

using namespace tr;
using tr::test::secondsUntil;
using tr::test::TestGame;

namespace {

const char* kHand = "Canvas/TutorialOverlay/Hand";
const char* kBtnHint = "Canvas/TopBar/BtnHint";

TourStep phase() { return Tutorial::TutorialPhase; }
GameObject* hand(TestGame& g) { return g.find(kHand); }
Vec3 placeOf(TestGame& g, const std::string& path) { return g.find(path)->position(); }
// Positions are compared in world space with a small tolerance, because the hand arrives by a
// movement and not by an exact assignment.
bool handAt(TestGame& g, const std::string& path) { return distance(hand(g)->position(), placeOf(g, path)) < 1e-3f; }
bool hintPressable(TestGame& g) { return g.comp<Button>(kBtnHint)->interactable; }
// The layer is inactive except during a hint, so a plain search would not find it.
GameObject& hintLayer(TestGame& g) { return *g.world().FindAnywhere("HintCanvas/HelpImageBG"); }
bool shown(TestGame& g, const std::string& popUp) {
    GameObject* o = g.world().FindAnywhere("Canvas/PopUps/" + popUp);
    return o && o->activeInHierarchy();
}

// The result is the time waited, or a negative number if the phase doesn't come within the limit;
// that is why callers assert that it is at least 0.
double untilPhase(TestGame& g, TourStep p, double limit = 20) {
    return secondsUntil(
        g, [p] { return phase() == p; }, limit);
}
// Timed steps end in the first frame that reaches them: never early, at most a frame late per wait.
void expectAbout(double measured, double expected, int waits = 1) {
    // With 1.5 expected and two waits the measured time may lie between 1.5 and about 1.533
    // seconds; the 1e-4 on both sides absorbs rounding.
    EXPECT_GE(measured, expected - 1e-4);
    EXPECT_LE(measured, expected + waits / 60.0 + 1e-4);
}

// The player's five seconds are counted in frame times, the first one in the frame that starts the wait.
const double kWait = 5.0 - 1.0 / 60;

// Presses on a tool, moves it a little and reports whether it came along; lets go and lets it settle.
bool pickUp(TestGame& g, const std::string& tool) {
    GameObject* t = g.find(tool);
    const Vec2 at = g.screenOf(*t);
    g.cmd("down " + g.at(at));
    // Three steps of 20 on both axes turn the press into a clear drag.
    for (int i = 1; i <= 3; ++i) g.cmd("move " + g.at(Vec2{at.x + 20.0f * i, at.y - 20.0f * i}));
    // This has to be read before the release, which ends the drag and clears the active tool.
    const bool picked = t->GetComponent<CleaningTool>()->bDrag && CleaningTool::activeToolNo != 0;
    g.cmd("up");
    g.advance(0.6);
    return picked;
}
// Presses on an object at `from` and keeps moving the pointer around `to` for `secs` without letting go.
void holdAround(TestGame& g, const std::string& from, Vec2 to, double secs) {
    g.cmd("down " + g.at(g.screenOf(*g.find(from))));
    // Each move command takes one frame, so the time is turned into frames at 60 a second: 3.0 s
    // are 180 moves.
    const int frames = static_cast<int>(std::lround(secs * 60));
    // The pointer swings 15 to either side so that each frame brings a real movement. The button
    // stays down, and the caller has to send "up".
    for (int i = 0; i < frames; ++i) g.cmd("move " + g.at(Vec2{to.x + (i % 2 ? 15.0f : -15.0f), to.y}));
}
const Vec2 kEmptyFloor{960, 600};
Vec2 beside(TestGame& g, const std::string& what, float dx, float dy) {
    const Vec2 p = g.screenOf(*g.find(what));
    return {p.x + dx, p.y + dy};
}  // nothing the duster could wipe near here

// A2 is the place where the hand demonstrates the wipe.
void wipe(TestGame& g) { g.cmd("drag Duster ImageBG/Room1/A2 0.5"); }
void placeCandle(TestGame& g) { g.dragTo("Candle", placeOf(g, "ImageBG/Room1/E8"), 0.5); }

// The tour as far as the given phase, done the way it asks.
void playTo(TestGame& g, TourStep target) {
    // A failed ASSERT in here leaves only this helper, and the calling test carries on. The
    // targets it stops at exactly are tryDuster, tryTap, showDrag, tryDrag and tryHint;
    // dusterDone, for example, would run on to tryDrag.
    ASSERT_GE(untilPhase(g, TourStep::tryDuster), 0);
    if (target == TourStep::tryDuster) return;
    g.advance(0.5);  // the duster is back in its slot
    wipe(g);
    ASSERT_EQ(phase(), TourStep::dusterDone);
    ASSERT_GE(untilPhase(g, TourStep::tryTap), 0);
    if (target == TourStep::tryTap) return;
    g.cmd("tap Blanket_A");
    ASSERT_EQ(phase(), TourStep::tapDone);
    // showDrag comes before tryDrag and passes by itself, so a caller who wants the demonstration
    // has to be stopped here.
    ASSERT_GE(untilPhase(g, target == TourStep::showDrag ? TourStep::showDrag : TourStep::tryDrag), 0);
    // The comparison relies on the phases being declared in the order in which the tour plays
    // them.
    if (target <= TourStep::tryDrag) return;
    placeCandle(g);
    ASSERT_EQ(phase(), TourStep::dragDone);
    ASSERT_GE(untilPhase(g, TourStep::tryHint), 0);
}

}  // namespace

TEST(Tutorial, StartsWithTheDusterDemonstrationAndTheClockStandsStill) {
    TestGame g;
    g.cmd("room 1");
    Tutorial* tut = g.comp<Tutorial>("Main Camera");
    EXPECT_TRUE(Tutorial::bTutorial);
    EXPECT_EQ(phase(), TourStep::showDuster);
    EXPECT_EQ(Tutorial::Instance, tut);
    ASSERT_NE(hand(g), nullptr);
    EXPECT_TRUE(handAt(g, "Canvas/ToolBar/ToolSlot1"));
    // The negative x scale mirrors the hand while it stands at the tool bar; once it carries the
    // duster it is turned back.
    EXPECT_EQ(hand(g)->localScale(), (Vec3{-1, 1, 1}));
    EXPECT_FALSE(hintPressable(g));
    GameObject* duster = g.find("Duster");
    const Vec3 slot = duster->position();

    g.advance(1.6);  // pressed, then carried
    // While it is carried the duster is a child of the hand, so it moves with it. Afterwards it
    // has to return both to its own parent and to the remembered position.
    EXPECT_EQ(duster->parent(), hand(g));
    EXPECT_EQ(hand(g)->localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(hand(g)->GetComponent<Animator>()->currentState(), "Drag");
    g.advance(1.0);
    EXPECT_TRUE(handAt(g, "ImageBG/Room1/A2"));
    EXPECT_EQ(phase(), TourStep::showDuster);
    expectAbout(g.world().time() + secondsUntil(g, [] { return phase() == TourStep::tryDuster; }), 3.1, 6);
    g.advance(0.5);
    EXPECT_EQ(duster->parent(), g.find("Tool01Mask"));
    EXPECT_LT(distance(duster->position(), slot), 1e-3f);

    // With the time already played this is far beyond the normal start of the clock, so an
    // unchanged 285 proves that the tour holds it.
    g.advance(5);
    EXPECT_EQ(GameData::TimeLeft, 285);
    EXPECT_EQ(g.comp<Text>("Canvas/TopBar/Clock/TimeText")->text, "4:45");
}

TEST(Tutorial, OnlyTheDusterCanBePickedUpAndOnlyInPhaseTwo) {
    TestGame g;
    g.cmd("room 1");
    g.advance(0.3);
    ASSERT_EQ(phase(), TourStep::showDuster);
    // During the demonstration even the duster refuses the player's press.
    EXPECT_FALSE(pickUp(g, "Duster"));
    ASSERT_GE(untilPhase(g, TourStep::tryDuster), 0);
    g.advance(0.5);
    for (const char* tool : {"Brush", "Sponge"}) {
        EXPECT_FALSE(pickUp(g, tool)) << tool;
        // A refused tool must still hang in its holder; the prefix is enough, as the holders
        // differ only in what follows it.
        EXPECT_EQ(g.find(tool)->parent()->name().substr(0, 4), "Tool") << tool;
    }
    EXPECT_TRUE(pickUp(g, "Duster"));
    EXPECT_EQ(phase(), TourStep::tryDuster);  // dropped where there is nothing to wipe
}

TEST(Tutorial, DoingNothingInPhaseTwoRepeatsTheDemonstration) {
    TestGame g;
    g.cmd("room 1");
    playTo(g, TourStep::tryDuster);
    // kWait is 5 s less one frame, about 4.983, because the frame that starts the wait already
    // counts; two frames of delay are allowed.
    expectAbout(secondsUntil(g, [] { return phase() == TourStep::showDuster; }), kWait, 2);
    EXPECT_TRUE(handAt(g, "Canvas/ToolBar/ToolSlot1"));
    EXPECT_EQ(hand(g)->localScale(), (Vec3{-1, 1, 1}));
    // The repeated demonstration takes as long as the first one, 3.1 s; its six waits may add up
    // to 0.1 s.
    expectAbout(secondsUntil(g, [] { return phase() == TourStep::tryDuster; }), 3.1, 6);
}

TEST(Tutorial, DraggingTheDusterWithoutWipingStartsTheFiveSecondsAgain) {
    TestGame g;
    g.cmd("room 1");
    playTo(g, TourStep::tryDuster);
    // 3.5 s of idling and 3 s of dragging make 6.5 s, so a count that ignored the drag would have
    // run out on the way.
    g.advance(3.5);
    holdAround(g, "Duster", kEmptyFloor, 3.0);  // across the moment the count would have run out
    EXPECT_EQ(phase(), TourStep::tryDuster);
    g.cmd("up");
    // Nothing was wiped, so the duster's two actions are both left.
    EXPECT_EQ(RoomScene::ToolActionsLeft[0], 2);
    // The wait is measured in full from the release, not from what was left when the drag began.
    expectAbout(secondsUntil(g, [] { return phase() == TourStep::showDuster; }), kWait, 3);
}

TEST(Tutorial, AWipeLeadsToTheTapWhichOnlyTheBlanketTakes) {
    TestGame g;
    g.cmd("room 1");
    playTo(g, TourStep::tryDuster);
    g.advance(0.5);
    wipe(g);
    EXPECT_EQ(phase(), TourStep::dusterDone);
    EXPECT_EQ(RoomScene::ToolActionsLeft[0], 1);
    g.cmd("tap Blanket_A");  // not yet
    EXPECT_EQ(phase(), TourStep::dusterDone);
    EXPECT_FALSE(g.item("Blanket_A")->bTaskCompleted);
    // The refused tap has used two frames of this wait, which are added back before comparing with
    // 1.5 s.
    expectAbout(2.0 / 60 + secondsUntil(g, [&] { return handAt(g, "ImageBG/Room1/A23"); }), 1.5, 2);
    // The hand already points at the blanket for two seconds before a tap is accepted.
    expectAbout(secondsUntil(g, [] { return phase() == TourStep::tryTap; }), 2.0);
    EXPECT_EQ(hand(g)->GetComponent<Animator>()->currentState(), "Press");

    // The states are kept so that the refused actions below can be shown to have changed nothing.
    const Vec3 candle = g.find("Candle")->position();
    const float picture = g.find("Picture1")->rotation();
    g.cmd("tap LampShade_A");
    g.cmd("tap Picture1");
    placeCandle(g);
    EXPECT_FALSE(pickUp(g, "Duster"));
    EXPECT_EQ(phase(), TourStep::tryTap);
    EXPECT_FALSE(g.item("LampShade_A")->bTaskCompleted);
    EXPECT_FLOAT_EQ(g.find("Picture1")->rotation(), picture);
    EXPECT_LT(distance(g.find("Candle")->position(), candle), 1e-3f);

    // The tap changes the phase at once, but the completed task is counted a frame later, hence
    // the extra frame before the check.
    const std::int32_t done = GameData::CompletedTasks;
    g.cmd("tap Blanket_A");
    EXPECT_EQ(phase(), TourStep::tapDone);
    EXPECT_NE(g.world().FindAnywhere("RoomCanvas/ImageBG/Room1/E7/Blanket_B"), nullptr);
    g.frames(1);
    EXPECT_EQ(GameData::CompletedTasks, done + 1);
    // That extra frame belongs to the one-second wait and is added back.
    expectAbout(1.0 / 60 + secondsUntil(g, [] { return phase() == TourStep::showDrag; }), 1.0, 2);
    EXPECT_TRUE(handAt(g, "ImageBG/Room1/A24"));
}

TEST(Tutorial, PhaseSevenTakesOnlyTheCandleAndItsPlacingLeadsToTheHintButton) {
    TestGame g;
    g.cmd("room 1");
    playTo(g, TourStep::showDrag);
    placeCandle(g);  // during the demonstration: refused
    EXPECT_FALSE(g.item("Candle")->bTaskCompleted);
    ASSERT_GE(untilPhase(g, TourStep::tryDrag), 0);
    // Once the demonstration is over, the candle is back on its start anchor with no offset, so
    // the player's drag begins from a clean position.
    EXPECT_EQ(g.find("Candle")->parent(), g.find("ImageBG/Room1/A24"));
    EXPECT_LT(distance(g.find("Candle")->localPosition(), Vec3{0, 0, 0}), 1e-3f);

    const Vec3 palm = g.find("PalmTree")->position();
    g.dragTo("PalmTree", placeOf(g, "ImageBG/Room1/E6"), 0.3);
    // An item dragged out of turn has to end up where it was.
    EXPECT_LT(distance(g.find("PalmTree")->position(), palm), 1e-3f);
    EXPECT_FALSE(pickUp(g, "Duster"));
    EXPECT_FALSE(hintPressable(g));
    EXPECT_EQ(phase(), TourStep::tryDrag);

    placeCandle(g);
    EXPECT_EQ(phase(), TourStep::dragDone);
    EXPECT_FALSE(hintPressable(g));
    // The hand needs 1.5 s to reach the hint button and rests there for 2 s more; only then does
    // the button become pressable.
    expectAbout(secondsUntil(g, [&] { return handAt(g, kBtnHint); }), 1.5, 2);
    EXPECT_EQ(hand(g)->localScale(), (Vec3{-1, 1, 1}));
    EXPECT_FALSE(hintPressable(g));
    expectAbout(secondsUntil(g, [] { return phase() == TourStep::tryHint; }), 2.0);
    EXPECT_TRUE(hintPressable(g));
    // The phase changes on release, but the candle gets a second to settle under its end anchor.
    g.advance(1);
    g.frames(1);
    EXPECT_EQ(g.item("Candle")->gameObject().parent(), g.find("ImageBG/Room1/E8"));
}

TEST(Tutorial, DoingNothingInPhaseSevenShowsTheDragAgain) {
    TestGame g;
    g.cmd("room 1");
    playTo(g, TourStep::tryDrag);
    expectAbout(secondsUntil(g, [] { return phase() == TourStep::showDrag; }), kWait, 2);
    EXPECT_TRUE(handAt(g, "ImageBG/Room1/A24"));
    ASSERT_GE(untilPhase(g, TourStep::tryDrag), 0);
    // After the repeated demonstration the placing counts just as it would have the first time.
    placeCandle(g);
    EXPECT_EQ(phase(), TourStep::dragDone);
}

TEST(Tutorial, HoldingTheCandleLongerThanTheWaitStillCounts) {
    TestGame g;
    g.cmd("room 1");
    playTo(g, TourStep::tryDrag);
    // Six seconds exceed the five-second wait, yet the button is never released, and a held candle
    // has to keep the demonstration away.
    holdAround(g, "Candle", beside(g, "Candle", 60, 60), 6.0);
    EXPECT_EQ(phase(), TourStep::tryDrag);  // no demonstration under the player's finger
    // This continues the same press, so the candle is dropped straight from the long hold.
    g.cmd("move " + g.at(placeOf(g, "ImageBG/Room1/E8")));
    g.cmd("up");
    EXPECT_EQ(phase(), TourStep::dragDone);
    EXPECT_GE(untilPhase(g, TourStep::tryHint), 0);
}

TEST(Tutorial, HintButtonInPhaseNineGivesAFreeLongHintAndEndsTheTour) {
    TestGame g;
    g.cmd("room 1");
    playTo(g, TourStep::tryDrag);
    placeCandle(g);
    // Earlier sounds are dropped here, so the empty list below proves that the refused press makes
    // no click.
    g.sounds();
    g.cmd(std::string("tap ") + kBtnHint);  // phase 8: not yet
    EXPECT_EQ(phase(), TourStep::dragDone);
    EXPECT_FALSE(hintLayer(g).activeSelf());
    EXPECT_TRUE(g.sounds().empty());
    ASSERT_GE(untilPhase(g, TourStep::tryHint), 0);

    g.cmd(std::string("tap ") + kBtnHint);
    const double pressed = g.world().time();
    EXPECT_EQ(phase(), TourStep::hintOn);
    // The count stays at 3, before and after the hint: the one shown by the tour is free.
    EXPECT_EQ(GameData::HintsLeft, 3);
    EXPECT_TRUE(hintLayer(g).activeSelf());
    EXPECT_EQ(TestGame::count(g.sounds(), "buttonClick"), 1);
    EXPECT_TRUE(Tutorial::bTutorial);
    // The hint fades out after about 4.02 s, but the tour lasts until about 4.54 s, so the phase
    // must still be hintOn in between.
    secondsUntil(g, [&] { return hintLayer(g).GetComponent<CanvasGroup>()->alpha == 0; });
    expectAbout(g.world().time() - pressed, 4.02, 3);
    EXPECT_EQ(phase(), TourStep::hintOn);
    secondsUntil(g, [] { return phase() == TourStep::over; });
    expectAbout(g.world().time() - pressed, 4.54, 5);
    EXPECT_FALSE(Tutorial::bTutorial);
    // Storing the flag is what keeps the tour from running at the next start of the room.
    EXPECT_EQ(g.prefs().GetInt("TUTORIAL", 0), 1);
    EXPECT_EQ(GameData::TutorialShown, 1);
    EXPECT_FALSE(hintLayer(g).activeSelf());
    EXPECT_FALSE(g.comp<CanvasGroup>("Canvas/RoomBlocker")->blocksRaycasts);
    EXPECT_EQ(GameData::HintsLeft, 3);

    // The clock was held during the tour, so it needs a little over two seconds to show its first
    // loss.
    g.advance(2.1);
    EXPECT_LT(GameData::TimeLeft, 285);
    g.cmd("tap Canvas/TopBar/BtnPause");
    EXPECT_TRUE(shown(g, "PopUpPause"));
}

TEST(Tutorial, LeavingTheRoomMidTourRunsItAgainFromTheStart) {
    TestGame g;
    g.cmd("room 1");
    playTo(g, TourStep::tryTap);
    g.find("Main Camera")->SendMessage("btnHomeClick");
    g.frames(2);
    ASSERT_EQ(g.world().sceneName(), "Map");
    // Nothing is stored before the tour is over, so leaving early makes the next visit start from
    // the beginning.
    EXPECT_FALSE(g.prefs().HasKey("TUTORIAL"));

    // TutorialPhase and Instance are static and outlive the scene. Entering again within the same
    // game has to reset the phase and point Instance at the new component.
    g.cmd("room 1");
    EXPECT_TRUE(Tutorial::bTutorial);
    EXPECT_EQ(phase(), TourStep::showDuster);
    EXPECT_EQ(Tutorial::Instance, g.comp<Tutorial>("Main Camera"));
    EXPECT_TRUE(handAt(g, "Canvas/ToolBar/ToolSlot1"));
    EXPECT_FALSE(hintPressable(g));
    EXPECT_EQ(GameData::TimeLeft, 285);
    // Playing on to the tap proves that the restarted tour also works, beyond having the right
    // starting values.
    playTo(g, TourStep::tryTap);
}

// A new player (or the test switch over a finished tour) plays the whole tour by pointer; afterwards the room
// plays normally.
TEST(Tutorial, WholeTourByPointerLeavesAPlayableRoom) {
    for (bool testSwitch : {false, true}) {
        TestGame g;
        if (testSwitch) {
            g.prefs().SetInt("TUTORIAL", 1);
            GameData::TestTutorial = true;
        }
        g.cmd("room 1");
        g.frames(1);
        ASSERT_TRUE(Tutorial::bTutorial) << testSwitch;
        EXPECT_EQ(GameData::TutorialShown, 0);  // every phase gate is live
        ASSERT_GE(untilPhase(g, TourStep::tryDuster), 0);
        g.advance(0.5);
        EXPECT_FALSE(pickUp(g, "Brush"));
        wipe(g);
        ASSERT_GE(untilPhase(g, TourStep::tryTap), 0);
        g.cmd("tap Picture1");
        EXPECT_FALSE(g.item("Picture1")->bTaskCompleted);
        g.cmd("tap Blanket_A");
        ASSERT_GE(untilPhase(g, TourStep::tryDrag), 0);
        placeCandle(g);
        ASSERT_GE(untilPhase(g, TourStep::tryHint), 0);
        g.cmd(std::string("tap ") + kBtnHint);
        // The hint and the end of the tour take about 4.54 s, so a limit of 6 is enough.
        ASSERT_GE(untilPhase(g, TourStep::over, 6), 0);
        EXPECT_EQ(g.prefs().GetInt("TUTORIAL", 0), 1);
        EXPECT_EQ(GameData::TimeLeft, 285);
        // The three tasks are the wipe, the blanket and the candle.
        EXPECT_EQ(GameData::CompletedTasks, 3);

        // Nothing is left hanging: the hand has faded, the duster is home, every part of the room answers.
        g.advance(1);
        EXPECT_EQ(hand(g)->GetComponent<Animator>()->currentState(), "FadeOut");
        EXPECT_EQ(g.find(std::string(kHand) + "/Art")->GetComponent<Image>()->color.a, 0.0f);
        EXPECT_EQ(g.find("Duster")->parent(), g.find("Tool01Mask"));
        // Zero means that no tool is held; another value would make the room behave as if one were
        // still in use.
        EXPECT_EQ(CleaningTool::activeToolNo, 0);
        EXPECT_FALSE(RoomScene::bPause);
        EXPECT_LT(GameData::TimeLeft, 285);
        g.cmd("tap Picture1");
        EXPECT_TRUE(g.item("Picture1")->bTaskCompleted);
        // The picture gets time to finish its movement before the next tool is tried.
        g.advance(1);
        EXPECT_TRUE(pickUp(g, "Brush"));
        g.advance(2);
        g.cmd(std::string("tap ") + kBtnHint);
        EXPECT_EQ(GameData::HintsLeft, 2);  // hints cost again
        // The paid hint is given three seconds before the back key is pressed to open the pause
        // menu.
        g.advance(3);
        g.cmd("back");
        EXPECT_TRUE(shown(g, "PopUpPause"));
    }
}

TEST(Tutorial, GrabbingTheDusterWhileItSlidesHomeDoesNotJamTheTour) {
    // A grab while the duster slides home must not leave it stuck under the finger (it would never answer
    // again and the tour would wait in phase 2 for ever).
    TestGame g;
    g.cmd("room 1");
    ASSERT_GE(untilPhase(g, TourStep::tryDuster), 0);
    // tryDuster begins while the duster is still on its way home, so three frames later it can be
    // grabbed in mid-slide.
    g.frames(3);  // the duster has just begun to slide home
    holdAround(g, "Duster", beside(g, "Duster", 100, -100), 0.5);
    g.cmd("up");
    g.advance(1);
    EXPECT_FALSE(g.find("Duster")->GetComponent<CleaningTool>()->bDrag);
    EXPECT_EQ(g.find("Duster")->parent(), g.find("Tool01Mask"));
    g.advance(0.5);
    // A normal wipe has to count afterwards, which shows that the duster still answers and the
    // tour can go on.
    wipe(g);
    EXPECT_EQ(phase(), TourStep::dusterDone);
}
