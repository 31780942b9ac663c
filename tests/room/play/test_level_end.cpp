/*
 * Follows the end of a room from the last TaskCompleted report to the pop-up and the buttons on
 * it. A report raises the counter; the one that reaches the total pauses play, stops the clock and
 * stores the newly opened room, and about a second later a pop-up opens. Tests save time by
 * setting the static GameData::CompletedTasks just below the total after the room has loaded, then
 * sending the missing reports to the Main Camera.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "TestGame.h"
#include "platform/Components.h"
#include "platform/Prefs.h"
#include "room/content/ParticlesController.h"
#include "room/play/GameTimer.h"
#include "room/play/RoomScene.h"
#include "state/GameData.h"
#include "ui/MenuManager.h"

using namespace tr;
using tr::test::TestGame;

namespace {

// Stands in for the advertising service: counts the interstitial requests it receives.

const char* kCounter = "Canvas/TopBar/TaskCounter";

// Takes the same message path as a finished item, so the counter, sounds and particles react
// without any item being touched.
void report(TestGame& g, Vec3 at = {1, 1, 0}) { g.find("Main Camera")->SendMessage("TaskCompleted", at); }

bool shown(TestGame& g, const std::string& popUp) {
    GameObject* o = g.world().FindAnywhere("Canvas/PopUps/" + popUp);
    return o && o->activeInHierarchy();
}

// Plays room n to its last report; returns with the end pop-up open and settled.
void finishRoom(TestGame& g, int n) {
    g.room(n);
    // One short of the total, so a single report ends the room. This must follow the load, which
    // starts the count at 0.
    GameData::CompletedTasks = GameData::TotalTasks - 1;
    report(g);
    // The pop-up opens about 1 s after the last report; the rest lets it settle so its buttons can
    // be tapped.
    g.advance(1.5);
}

Routine pressHome(RoomScene* rs, CanvasGroup* blocker, bool* blocked) {
    // Moves the press into the next frame's run of routines, so the flag can be read after the
    // click but before that frame ends. The pointers must stay valid until then.
    co_await NextFrame();
    rs->btnHomeClick();
    *blocked = blocker->blocksRaycasts;
}

}  // namespace

TEST(LevelEnd, LastTwoReportsOfRoomOne) {
    TestGame g;
    g.room(1);
    ASSERT_EQ(GameData::TotalTasks, 24);
    auto* pc = g.comp<ParticlesController>("Particles");
    ASSERT_NE(pc, nullptr);
    // Two short of 24, so the first report below is an ordinary one and the second is the last.
    GameData::CompletedTasks = 22;
    g.sounds();

    report(g);
    g.frames(1);
    EXPECT_EQ(GameData::CompletedTasks, 23);
    EXPECT_EQ(g.comp<Text>("Canvas/TopBar/TaskCounter/Completed")->text, "23");
    EXPECT_EQ(g.comp<Animator>(kCounter)->currentState(), "Pop");
    EXPECT_FALSE(RoomScene::bPause);
    EXPECT_EQ(TestGame::count(g.sounds(), "taskCompleted"), 1);
    EXPECT_TRUE(pc->bPS1Active);

    // Read before the last report, so the later comparison shows that no second was lost from that
    // moment on.
    const std::int32_t clock = GameData::TimeLeft;
    report(g);  // the last one; the first flight is still under way
    EXPECT_TRUE(RoomScene::bPause);
    EXPECT_FALSE(g.comp<GameTimer>("Main Camera")->isInvoking());  // stopped at once, not after the wait
    g.frames(1);
    EXPECT_EQ(GameData::CompletedTasks, 24);
    EXPECT_EQ(g.comp<Text>("Canvas/TopBar/TaskCounter/Completed")->text, "24");
    EXPECT_EQ(g.comp<Animator>(kCounter)->currentState(), "AllDone");
    EXPECT_EQ(TestGame::count(g.sounds(), "taskCompleted"), 1);
    // The first flight still occupies the other particle system, so the second report has to use
    // this one.
    EXPECT_TRUE(pc->bPS2Active);

    // With the single frame before it, this looks about 0.92 s after the last report, and the next
    // advance brings it to about 1.07 s. Together they bracket the one-second wait.
    g.advance(0.9);
    EXPECT_FALSE(shown(g, "PopUpLevelCompleted"));
    EXPECT_EQ(GameData::LastLevel, 2);  // recorded with the last task, before the pop-up
    g.advance(0.15);
    EXPECT_TRUE(shown(g, "PopUpLevelCompleted"));
    EXPECT_EQ(MenuManager::activeMenu, "PopUpLevelCompleted");
    EXPECT_EQ(GameData::LastLevel, 2);
    EXPECT_EQ(g.prefs().GetInt("LastLevel", 0), 2);
    EXPECT_FALSE(shown(g, "PopUpWIN"));

    // The clock stays frozen while the pop-up is up.
    g.advance(3);
    EXPECT_EQ(GameData::TimeLeft, clock);
    EXPECT_EQ(g.comp<Text>("Canvas/TopBar/Clock/TimeText")->text, GameTimer::FormatClock(clock));
}

TEST(LevelEnd, TheFinishedRoomIsOnDiskBeforeThePopUpOpens) {
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::string file = testing::TempDir() + "tidyrooms_level_end_" + std::to_string(::getpid()) + ".json";
    std::remove(file.c_str());
    {
        TestGame g(1, file);
        g.room(3);
        // The room played has to be the last open one, or finishing it would not raise the number
        // to 4.
        GameData::LastLevel = 3;
        GameData::CompletedTasks = GameData::TotalTasks - 1;
        report(g);
        g.frames(1);
        EXPECT_FALSE(shown(g, "PopUpLevelCompleted"));
        // Read as the next start would after a kill now: the driver is never asked to save.
        Prefs after(file);
        // A separate Prefs reads the file from disk, so a value held only in the running game's
        // memory would not pass.
        after.load();
        EXPECT_EQ(after.GetInt("LastLevel", 0), 4);
        g.advance(1.1);
        EXPECT_TRUE(shown(g, "PopUpLevelCompleted"));
        EXPECT_EQ(GameData::LastLevel, 4);
    }
    std::remove(file.c_str());
}

TEST(LevelEnd, ReportAboveTheTotalStaysAtTheTotal) {
    TestGame g;
    g.room(1);
    // Already full, so the report would make 25. The count is held at 24, and the room still ends.
    GameData::CompletedTasks = 24;
    report(g);
    EXPECT_EQ(GameData::CompletedTasks, 24);
    EXPECT_EQ(g.comp<Text>("Canvas/TopBar/TaskCounter/Completed")->text, "24");
    EXPECT_TRUE(RoomScene::bPause);
}

TEST(LevelEnd, WhichPopUpAndWhatOpens) {
    const struct {
        int room, lastBefore;
        const char* popUp;
        const char* notShown;
        int lastAfter, stored;  // stored 0: key missing
    } cases[] = {
        {2, 5, "PopUpLevelCompleted", "PopUpWIN", 5, 5},  // not the last open room
        {7, 7, "PopUpLevelCompleted", "PopUpWIN", 8, 8},
        {8, 8, "PopUpWIN", "PopUpLevelCompleted", 8, 0},  // the eighth room unlocks nothing
    };
    for (const auto& c : cases) {
        TestGame g;
        // Set before the room is loaded, and expected to survive the load.
        GameData::LastLevel = c.lastBefore;
        finishRoom(g, c.room);
        EXPECT_TRUE(shown(g, c.popUp)) << c.room;
        EXPECT_FALSE(shown(g, c.notShown)) << c.room;
        EXPECT_EQ(MenuManager::activeMenu, c.popUp);
        EXPECT_EQ(GameData::LastLevel, c.lastAfter) << c.room;
        // The first row stores 5 although nothing new opened, whereas room 8 writes no key at all
        // and the default 0 comes back.
        EXPECT_EQ(g.prefs().GetInt("LastLevel", 0), c.stored) << c.room;
    }
}

TEST(LevelEnd, HomeReplayAndNextButtons) {
    const struct {
        int room;
        const char* button;
        const char* logLine;
        const char* scene;
        int roomAfter, tasksAfter;
    } cases[] = {
        {1, "BtnHome", "홈클릭", "Map", 1, 24},
        {3, "BtnReplay", "리플레이클릭", "Room", 3, 30},
        {3, "BtnNext", "넥스트레벨", "Room", 4, 35},
    };
    for (const auto& c : cases) {
        TestGame g;
        GameData::LastLevel = 8;
        finishRoom(g, c.room);
        g.log();
        g.sounds();
        g.cmd(std::string("tap Canvas/PopUps/PopUpLevelCompleted/AnimationHolder/Body/") + c.button);
        const auto lines = g.log();
        EXPECT_EQ(TestGame::count(lines, c.logLine), 1) << c.button;
        EXPECT_EQ(TestGame::count(lines, "전면광고 입력"), 1) << c.button;  // one interstitial request
        EXPECT_EQ(TestGame::count(g.sounds(), "buttonClick"), 1) << c.button;
        EXPECT_EQ(g.world().sceneName(), c.scene) << c.button;
        EXPECT_EQ(GameData::CurrentLevel, c.roomAfter) << c.button;
        EXPECT_EQ(RoomScene::selectedRoom, c.roomAfter) << c.button;
        // The map has no task counter, so the first row's tasksAfter is not checked.
        if (std::string(c.scene) == "Room") {
            g.frames(1);
            EXPECT_EQ(GameData::TotalTasks, c.tasksAfter) << c.button;
            EXPECT_EQ(GameData::CompletedTasks, 0);
            // Room 3 starts with 300 - 45 = 255 s and room 4 with 300 - 60 = 240 s.
            EXPECT_EQ(GameData::TimeLeft, 300 - 15 * c.roomAfter);
            EXPECT_EQ(g.comp<Text>("Canvas/TopBar/TaskCounter/Completed")->text, "0");
        }
    }
}

TEST(LevelEnd, HomeButtonBlocksTheRoomUntilTheMapIsLoaded) {
    TestGame g;  // and no advertising service in the scene
    finishRoom(g, 1);
    auto* blocker = g.comp<CanvasGroup>("Canvas/RoomBlocker");
    ASSERT_NE(blocker, nullptr);
    // The end pop-up leaves the blocker off, so finding it on later can only come from the press.
    EXPECT_FALSE(blocker->blocksRaycasts);
    // Pressed inside a frame, the load waits for the frame's end: look at the blocker in between.
    bool blocked = false;
    RoomScene* rs = g.comp<RoomScene>("Main Camera");
    rs->StartRoutine("press", pressHome(rs, blocker, &blocked));
    g.frames(1);
    EXPECT_TRUE(blocked);
    EXPECT_EQ(g.world().sceneName(), "Map");
}
