/*
 * Pins down the static game state: the tutorial flag, a room's clock and hints, the highest open
 * room and the flags that outlive a scene. The tests put chosen values into the statics, run an
 * operation on a TestGame and compare memory with the stored preferences, because either may
 * change without the other. Where the settings file itself matters, TempPrefs supplies one.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestGame.h"
#include "room/content/Rooms.h"
#include "room/play/Tutorial.h"
#include "state/GameData.h"
#include "state/GlobalVariables.h"
#include "ui/MenuManager.h"

using namespace tr;
using tr::test::TestGame;
namespace fs = std::filesystem;

namespace {
// A settings file of its own for one test, removed afterwards.
struct TempPrefs {
    fs::path dir;
    TempPrefs() {
        // current_test_info() is null outside a running test, so construct this inside a test
        // body. Suite, test name and process id keep tests in parallel processes out of each
        // other's directory.
        const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("tidyrooms-" + std::string(t->test_suite_name()) + "-" + t->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Locals die in reverse order, so a TempPrefs declared before its TestGame is removed after
    // the game has gone.
    ~TempPrefs() { fs::remove_all(dir); }
    std::string file() const { return (dir / "settings.json").string(); }
    // A missing file gives an empty string, so a check that a key is absent needs a later check
    // that it does appear.
    std::string text() const {
        std::ifstream in(file());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};
}  // namespace

TEST(GameData, InitReadsTheTutorialFlag) {
    TestGame g;
    GameData::bOutOfTime = true;
    Tutorial::TutorialPhase = TourStep::tryTap;
    GameData::Init();  // fresh install: key missing
    EXPECT_FALSE(GameData::bOutOfTime);
    EXPECT_EQ(GameData::TutorialShown, 0);
    EXPECT_TRUE(Tutorial::bTutorial);
    EXPECT_EQ(Tutorial::TutorialPhase, TourStep::notStarted);

    GameData::TuturialOver();
    EXPECT_EQ(GameData::TutorialShown, 1);
    EXPECT_EQ(g.prefs().GetInt("TUTORIAL", -1), 1);
    EXPECT_TRUE(Tutorial::bTutorial);  // only the next Init reads it
    GameData::Init();
    EXPECT_EQ(GameData::TutorialShown, 1);
    EXPECT_FALSE(Tutorial::bTutorial);
}

TEST(GameData, SetNewLevelStartsTheRoomsClockAndResetsOnlyTheRoomsState) {
    // These times lie on 300 - 15 * room: 285, 240 and 180. They are compared with the room
    // table's clockSeconds, so a clock changed there must be changed here too.
    const struct { int room, time; } cases[] = {{1, 285}, {4, 240}, {8, 180}};
    for (const auto& c : cases) {
        TestGame g;
        GameData::CurrentLevel = c.room;
        GameData::bOutOfTime = true;
        GameData::HintsLeft = 0;
        GameData::VideoHints = 0;
        GameData::CompletedTasks = 7;
        GameData::TotalTasks = 30;
        GameData::LastLevel = 5;
        GameData::bWatchVideoReady = true;
        GameData::bWatchVideoStart = true;
        GameData::SetNewLevel(rooms::info(c.room)->clockSeconds);
        EXPECT_EQ(GameData::TimeLeft, c.time) << c.room;
        EXPECT_FALSE(GameData::bOutOfTime);
        EXPECT_EQ(GameData::HintsLeft, 3);
        EXPECT_EQ(GameData::VideoHints, 2);
        EXPECT_EQ(GameData::CompletedTasks, 0);
        // Left as they were.
        EXPECT_EQ(GameData::TotalTasks, 30);
        EXPECT_EQ(GameData::LastLevel, 5);
        EXPECT_TRUE(GameData::bWatchVideoReady);
        EXPECT_TRUE(GameData::bWatchVideoStart);
    }
}

TEST(GameData, UnlockLevelOpensOnlyAfterTheLastOpenRoomAndStoredValueOnlyGrows) {
    // The rows follow two rules: memory goes up by one when current equals last and last is below
    // 8, and the store becomes the larger of its old value and the new memory. For {1, 1, 5}
    // memory goes to 2 and max(5, 2) keeps 5.
    const struct {
        int current, last, stored;  // stored 0: key missing
        int lastAfter, storedAfter;
    } cases[] = {
        {1, 1, 0, 2, 2},                   // first room of a fresh install
        {3, 5, 5, 5, 5},                   // an earlier room opens nothing
        {8, 8, 8, 8, 8},                   // never beyond the eighth room
        {7, 7, 7, 8, 8}, {1, 1, 5, 2, 5},  // after a restart: memory restarts at 1, the store keeps its higher value
        {2, 5, 0, 5, 5},                   // the store catches up with memory even when nothing opened
    };
    for (const auto& c : cases) {
        TestGame g;
        // A stored 0 is skipped so that the key is truly absent, not present with the value 0.
        if (c.stored) g.prefs().SetInt("LastLevel", c.stored);
        GameData::CurrentLevel = c.current;
        GameData::LastLevel = c.last;
        GameData::UnlockLevel();
        EXPECT_EQ(GameData::LastLevel, c.lastAfter) << c.current << "/" << c.last;
        EXPECT_EQ(g.prefs().GetInt("LastLevel", 0), c.storedAfter) << c.current << "/" << c.last;
    }
}

TEST(GameData, UnlockAndTutorialEndAreNotFlushed) {
    TempPrefs tp;
    TestGame g(1, tp.file());
    // Saves first so that the preferences start clean: dirty() below can then only come from the
    // two calls.
    g.prefs().save();
    GameData::CurrentLevel = 1;
    GameData::UnlockLevel();
    GameData::TuturialOver();
    EXPECT_EQ(tp.text().find("LastLevel"), std::string::npos);
    EXPECT_EQ(tp.text().find("TUTORIAL"), std::string::npos);
    EXPECT_TRUE(g.prefs().dirty());
    g.cmd("quit");  // the next save writes them
    EXPECT_NE(tp.text().find("\"LastLevel\": 2"), std::string::npos) << tp.text();
    EXPECT_NE(tp.text().find("\"TUTORIAL\": 1"), std::string::npos) << tp.text();
}

TEST(GameData, StoredLastLevelIsNeverLoaded) {
    TempPrefs tp;
    {
        // The inner scope destroys this game before the next one opens the same file, as in a
        // restart of the app.
        TestGame g(1, tp.file());
        g.prefs().SetInt("LastLevel", 5);
        g.cmd("quit");
    }
    TestGame g(1, tp.file());
    // The 5 did reach the file and came back, so the closed second room below is not due to a lost
    // value.
    EXPECT_EQ(g.prefs().GetInt("LastLevel", 0), 5);
    g.cmd("load Home");
    g.frames(1);
    g.cmd("load Map");
    g.frames(1);
    EXPECT_EQ(GameData::LastLevel, 1);
    EXPECT_TRUE(g.comp<Button>("ButtonPlayRoom1")->interactable);
    EXPECT_FALSE(g.comp<Button>("ButtonPlayRoom2")->interactable);
}

TEST(GlobalVariables, WakesKeptAliveWithItsIdentifier) {
    TestGame g;  // the intro scene holds it; it woke when the scene was loaded
    EXPECT_EQ(GlobalVariables::applicationID, "com.Quillabee");
    EXPECT_FALSE(GlobalVariables::firstTimeMainScene);
    g.advance(1.5);  // intro, splash, home
    EXPECT_EQ(g.world().sceneName(), "Home");
    GameObject* gv = g.find("GlobalVariables");
    ASSERT_NE(gv, nullptr);
    EXPECT_TRUE(g.world().isKeptAlive(gv));
    EXPECT_FALSE(GlobalVariables::removeAdsOwned);

    g.comp<MenuManager>("Canvas")->PlayButtonClicked();
    EXPECT_TRUE(GlobalVariables::firstTimeMainScene);
    g.cmd("load Map");
    EXPECT_NE(g.find("GlobalVariables"), nullptr);
    EXPECT_TRUE(GlobalVariables::firstTimeMainScene);
}
