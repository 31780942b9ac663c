/*
 * Checks the room clock: its text, when it starts, its last ten seconds, and what happens when it
 * reaches zero. Most tests write GameData::TimeLeft directly to get near the end and then step
 * frame by frame to the next tick, because the text, the blinking and the time-out follow from a
 * tick and not from the assignment. At zero the paths part: a running fade delays the time-out, a
 * finished last task replaces it, and a ready video offers extra time once before the level counts
 * as failed. These values are static, so they must be written after the room has started and set
 * its own.
 */
#include <gtest/gtest.h>

#include "TestGame.h"
#include "platform/Components.h"
#include "room/content/Item.h"
#include "room/play/GameTimer.h"
#include "room/play/RoomScene.h"
#include "state/GameData.h"
#include "ui/MenuManager.h"

using namespace tr;
using tr::test::TestGame;

namespace {

const char* kClock = "Canvas/TopBar/Clock/TimeText";

std::string clockText(TestGame& g) { return g.comp<Text>(kClock)->text; }
bool blinking(TestGame& g) { return g.comp<Animator>(kClock)->GetBool("bTimerBlink"); }

// The pop-up is looked up even while inactive. A path that doesn't exist also gives false, so a
// check that something is not shown depends on the name being right.
bool shown(TestGame& g, const std::string& popUp) {
    GameObject* o = g.world().FindAnywhere("Canvas/PopUps/" + popUp);
    return o && o->activeInHierarchy();
}

AudioSource* countdown(TestGame& g) { return SoundManager::Instance(g.world())->timeCountdown->GetComponent<AudioSource>(); }

// Runs frames up to and including the next tick of the room timer (ticks are 60 frames apart).
void toNextTick(TestGame& g) {
    GameTimer* t = g.comp<GameTimer>("Main Camera");
    const std::string before = clockText(g);
    // TimeLeft is read anew before each frame, so a value the test has just assigned is not taken
    // for a tick. The return comes in the very frame of the tick, before later frames can change
    // its effects.
    for (int i = 0; i < 60; ++i) {
        // A tick rewrites the display; watch the time left, which a running tick always changes.
        const std::int32_t left = GameData::TimeLeft;
        g.frames(1);
        if (GameData::TimeLeft != left) return;
    }
    // ADD_FAILURE doesn't end the test, so callers check TimeLeft themselves with an ASSERT where
    // the following lines depend on it.
    ADD_FAILURE() << "no tick within a second; clock " << before << (t && t->isInvoking() ? "" : " (timer stopped)");
}

}  // namespace

// Minutes are not padded but seconds are: 65 gives 1:05, 9 gives 0:09 and 600 gives 10:00.
TEST(GameTimer, ClockFormat) {
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{285, "4:45"}, {65, "1:05"}, {9, "0:09"}, {0, "0:00"}, {60, "1:00"}, {600, "10:00"}};
    for (const auto& c : cases) EXPECT_EQ(GameTimer::FormatClock(c.seconds), c.text) << c.seconds;
}

TEST(GameTimer, CountsDownTwoToThreeSecondsAfterTheStart) {
    TestGame g;
    g.prefs().SetInt("TUTORIAL", 1);
    g.cmd("room 1");
    const double start = g.world().time();
    EXPECT_EQ(clockText(g), "4:45");
    int frames = 0;
    // The limit of 400 frames, about 6.7 seconds, keeps a clock that never starts from hanging the
    // test.
    while (GameData::TimeLeft == 285 && frames < 400) {
        g.frames(1);
        ++frames;
    }
    const double began = g.world().time() - start;
    // The room is held for two seconds and the timer ticks once a second, so the first tick that
    // counts falls between two and three seconds; 0.05 allows for frame rounding.
    EXPECT_GE(began, 2.0);
    EXPECT_LE(began, 3.05);
    EXPECT_EQ(clockText(g), "4:44");
    g.advance(1.0);
    EXPECT_EQ(clockText(g), "4:43");
    g.advance(1.0);
    EXPECT_EQ(clockText(g), "4:42");
}

TEST(GameTimer, LastTenSecondsBlinkAndTick) {
    TestGame g;
    g.room(1);
    toNextTick(g);
    // The tick takes 13 to 12, so the loop below starts on a fresh tick and sees 11, the last
    // value without a blink, first.
    GameData::TimeLeft = 13;
    toNextTick(g);
    ASSERT_EQ(GameData::TimeLeft, 12);
    // Looping, the source keeps playing until something stops it.
    countdown(g)->loop = true;
    countdown(g)->Play();  // the tick at 11 must stop it; the one at 0 stops what the tick at 1 started
    // Reading the sounds and the log also empties them, so each pass of the loop counts only what
    // its own tick produced.
    g.sounds();
    g.log();
    for (int left = 11; left >= 0; --left) {
        // Blinking and the countdown sound belong to 10 down to 1; both 11 and 0 must be quiet.
        const bool last10 = left >= 1 && left <= 10;
        toNextTick(g);
        ASSERT_EQ(GameData::TimeLeft, left);
        EXPECT_EQ(clockText(g), GameTimer::FormatClock(left));
        EXPECT_EQ(blinking(g), last10) << left;
        EXPECT_EQ(TestGame::count(g.sounds(), "timeCountdown"), last10 ? 1 : 0) << left;
        EXPECT_EQ(countdown(g)->isPlaying(), last10) << left;
        const auto lines = g.log();
        EXPECT_EQ(TestGame::count(lines, "리워드비디오"), left == 3 ? 1 : 0) << left;
        EXPECT_EQ(TestGame::count(lines, "test10s"), left == 3 ? 1 : 0) << left;
    }
    // The tick at zero has cleared the blink flag; the animator gets one frame to act on it.
    g.frames(1);
    EXPECT_EQ(g.comp<Animator>(kClock)->currentState(), "Idle");
}

TEST(GameTimer, TimeOutHoldsTheRoomAndOpensLevelFailed) {
    TestGame g;
    g.room(1);
    // The next tick takes 1 to 0 and brings the time-out in the same frame.
    GameData::TimeLeft = 1;
    toNextTick(g);
    ASSERT_EQ(GameData::TimeLeft, 0);
    EXPECT_TRUE(GameData::bOutOfTime);
    EXPECT_TRUE(RoomScene::bPause);
    EXPECT_TRUE(shown(g, "PopUpLevelFailed"));
    EXPECT_FALSE(shown(g, "PopUpWatchVideoForTime"));
    EXPECT_EQ(MenuManager::activeMenu, "PopUpLevelFailed");
    EXPECT_EQ(clockText(g), "0:00");
    EXPECT_EQ(g.prefs().GetInt("LastLevel", 0), 0);  // a time-out stores nothing
    // The timer keeps refreshing a held room.
    EXPECT_TRUE(g.comp<GameTimer>("Main Camera")->isInvoking());
    // Three more ticks pass at zero, and the clock must neither go negative nor start to blink.
    g.advance(3);
    EXPECT_EQ(clockText(g), "0:00");
    EXPECT_FALSE(blinking(g));
}

TEST(GameTimer, TimeOutWaitsForARunningFade) {
    TestGame g;
    g.room(1);
    GameData::TimeLeft = 2;
    toNextTick(g);
    ASSERT_EQ(GameData::TimeLeft, 1);
    GameObject* web = g.find("Cobweb");
    ASSERT_NE(web, nullptr);
    web->SendMessage("FadeOut_CleaningTool");  // the fade after a wipe: about 1.8 s with its tail
    EXPECT_TRUE(Item::bCleaning);
    // This tick comes within a second, while the fade of about 1.8 s is still running: the clock
    // reaches 0:00, but the time-out has to wait.
    toNextTick(g);
    EXPECT_EQ(clockText(g), "0:00");
    EXPECT_FALSE(GameData::bOutOfTime);
    EXPECT_FALSE(shown(g, "PopUpLevelFailed"));
    int frames = 0;
    while (Item::bCleaning && frames++ < 300) g.frames(1);
    ASSERT_FALSE(Item::bCleaning);
    // The end of the fade completes the wiped task. It doesn't bring the time-out itself; that is
    // left to the next tick.
    EXPECT_EQ(GameData::CompletedTasks, 1);
    EXPECT_FALSE(GameData::bOutOfTime);
    // The first tick after the fade brings the time-out.
    for (int i = 0; i < 60 && !GameData::bOutOfTime; ++i) g.frames(1);
    EXPECT_TRUE(GameData::bOutOfTime);
    EXPECT_TRUE(shown(g, "PopUpLevelFailed"));
}

TEST(GameTimer, LastTaskFinishedDuringTheWaitEndsTheLevel) {
    TestGame g;
    g.room(1);
    GameData::TimeLeft = 1;
    // The wipe below is the last open task, so its fade decides whether the level is won or lost.
    GameData::CompletedTasks = GameData::TotalTasks - 1;
    g.find("Cobweb")->SendMessage("FadeOut_CleaningTool");
    // Four seconds cover the tick to zero, the whole fade and the ticks after it, so a late
    // time-out would show up here.
    g.advance(4);
    EXPECT_FALSE(GameData::bOutOfTime);
    EXPECT_FALSE(shown(g, "PopUpLevelFailed"));
    EXPECT_TRUE(shown(g, "PopUpLevelCompleted"));
    EXPECT_EQ(GameData::CompletedTasks, GameData::TotalTasks);
    EXPECT_EQ(GameData::LastLevel, 2);
    // A won level stops the timer, whereas after a time-out it goes on ticking.
    EXPECT_FALSE(g.comp<GameTimer>("Main Camera")->isInvoking());
}

TEST(GameTimer, ExtraTimeOfferedOncePerRoom) {
    TestGame g;
    g.room(1);
    GameData::bWatchVideoReady = true;  // nothing sets it yet; the room start clears it
    GameData::TimeLeft = 1;
    toNextTick(g);
    RoomScene* rs = g.comp<RoomScene>("Main Camera");
    EXPECT_TRUE(shown(g, "PopUpWatchVideoForTime"));
    EXPECT_FALSE(shown(g, "PopUpLevelFailed"));
    EXPECT_EQ(rs->videoBonusTime, 1);
    EXPECT_TRUE(RoomScene::bPause);
    // A second time-out in the same room.
    g.find("Main Camera")->SendMessage("OutOfTime");
    // videoBonusTime is already 1, so the offer is skipped and the level fails directly, leaving
    // the count as it is.
    EXPECT_TRUE(shown(g, "PopUpLevelFailed"));
    EXPECT_EQ(rs->videoBonusTime, 1);
}

TEST(GameTimer, DecliningTheOfferStopsTheClockThenLevelFailed) {
    TestGame g;
    g.room(1);
    GameData::bWatchVideoReady = true;
    GameData::TimeLeft = 1;
    toNextTick(g);
    g.advance(0.5);  // the offer has opened
    ASSERT_TRUE(shown(g, "PopUpWatchVideoForTime"));
    g.sounds();
    g.cmd("tap Canvas/PopUps/PopUpWatchVideoForTime/AnimationHolder/Body/BtnNo");
    EXPECT_EQ(TestGame::count(g.sounds(), "buttonClick"), 1);
    // Declining acts at once on the blocker, the timer and activeMenu, while the pop-ups follow
    // later: the offer is gone after about 0.4 s, and the failure pop-up is open by about 0.55 s.
    EXPECT_TRUE(g.comp<CanvasGroup>("Canvas/RoomBlocker")->blocksRaycasts);
    EXPECT_FALSE(g.comp<GameTimer>("Main Camera")->isInvoking());
    EXPECT_EQ(MenuManager::activeMenu, "");
    g.advance(0.4);
    EXPECT_FALSE(shown(g, "PopUpWatchVideoForTime"));  // closed
    EXPECT_FALSE(shown(g, "PopUpLevelFailed"));
    g.advance(0.15);
    EXPECT_TRUE(shown(g, "PopUpLevelFailed"));
    EXPECT_EQ(MenuManager::activeMenu, "PopUpLevelFailed");
    EXPECT_TRUE(g.comp<CanvasGroup>("Canvas/RoomBlocker")->blocksRaycasts);  // the room stays blocked
    // ... but not the pop-up over it.
    g.advance(0.4);
    g.cmd("tap Canvas/PopUps/PopUpLevelFailed/AnimationHolder/Body/BtnHome");
    EXPECT_EQ(g.world().sceneName(), "Map");
}

TEST(GameTimer, WatchForTimeBlocksForOneSecond) {
    TestGame g;
    g.room(1);
    g.log();
    g.find("Main Camera")->SendMessage("btnWatchVideoTime");
    RoomScene* rs = g.comp<RoomScene>("Main Camera");
    EXPECT_EQ(TestGame::count(g.log(), "와치비디오타임"), 1);
    EXPECT_EQ(rs->menuWatchVideoName, "Time");
    EXPECT_TRUE(GameData::bWatchVideoStart);
    auto* blocker = g.comp<CanvasGroup>("Canvas/RoomBlocker");
    EXPECT_TRUE(blocker->blocksRaycasts);
    // 0.95 s and then 1.05 s lie on either side of the one second for which the room is blocked.
    g.advance(0.95);
    EXPECT_TRUE(blocker->blocksRaycasts);
    g.advance(0.1);
    EXPECT_FALSE(blocker->blocksRaycasts);
}

TEST(GameTimer, AddTimeReplacesTheTimeLeft) {
    TestGame g;
    g.prefs().SetInt("TUTORIAL", 1);
    g.cmd("room 1");
    g.frames(1);  // still held: the next tick shows the value as set
    // The 120 replaces the 285 seconds; added to them it would give 405.
    g.find("Main Camera")->SendMessage("addTime", 120);
    EXPECT_EQ(GameData::TimeLeft, 120);
    g.advance(1.0);
    // The room is still held, so the tick rewrites the text without taking a second off.
    EXPECT_EQ(clockText(g), "2:00");
    g.advance(2.0);  // running now
    // The hold ends during these two seconds, which leaves time for just one tick that counts: 120
    // becomes 119.
    EXPECT_EQ(GameData::TimeLeft, 119);
}
