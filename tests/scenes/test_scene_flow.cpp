/*
 * Plays the game's way from splash to home screen, map and room and back, and checks the scene,
 * saved counter, sounds and blocked input at given moments. Each test builds its own TestGame,
 * sends it commands, lets time pass with frames() or advance(), then reads the world. GameData is
 * static, so the tests set its fields after making the game and before loading the scene that
 * reads them. Tests with broken files work on a copy of the assets: the asset root must point
 * there before the game is made, and goes back once the game is gone.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "TestGame.h"
#include "platform/Components.h"
#include "platform/Paths.h"
#include "room/play/RoomScene.h"
#include "scenes/SceneControllers.h"
#include "state/GameData.h"
#include "ui/EscapeButtonManager.h"

using namespace tr;
using tr::test::TestGame;

namespace {

// A pop-up that does not exist reads as not shown, so a wrong name passes where false is expected;
// the tests here also expect true for the same name at some point.
bool shown(TestGame& g, const std::string& name) {
    GameObject* o = g.world().FindAnywhere("Canvas/PopUps/" + name);
    return o && o->activeInHierarchy();
}
// The layer that swallows touches while a scene change is pending. It is looked up afresh for each
// question, as a scene change replaces the objects.
CanvasGroup* blockAll(TestGame& g) { return g.comp<CanvasGroup>("Canvas/BlockAll"); }

void load(TestGame& g, const std::string& scene) {
    g.cmd("load " + scene);
    // One frame lets the new scene start, so that a test finds its buttons and fields already set.
    g.frames(1);
}

}  // namespace

TEST(SceneFlow, SplashCountsTheStartAndFillsTheBarInTwentySteps) {
    TestGame g;
    g.frames(1);  // the intro goes straight on
    ASSERT_EQ(g.world().sceneName(), "Splash");
    // The start is counted by the splash itself, and its first frame has not run yet.
    EXPECT_FALSE(g.prefs().HasKey("appStartedNumber"));
    Image* bar = g.comp<Image>("ProgressBar");
    ASSERT_NE(bar, nullptr);
    std::vector<float> fills;
    // 120 frames is a guard: a splash that stops moving ends the loop and fails below instead of
    // hanging the test.
    for (int i = 0; i < 120 && g.world().sceneName() == "Splash"; ++i) {
        g.frames(1);
        // The frame just run may have loaded the next scene, and then there is no bar to read.
        if (g.world().sceneName() != "Splash") break;
        bar = g.comp<Image>("ProgressBar");
        // The fill stands still for several frames between steps, so a value is recorded only when
        // it changes. Twenty records of 0.05, 0.10 and so on up to 1.0 are expected.
        if (fills.empty() || fills.back() != bar->fillAmount) fills.push_back(bar->fillAmount);
        if (fills.size() == 1) {
            EXPECT_EQ(g.prefs().GetInt("appStartedNumber", 0), 1);
        }
    }
    ASSERT_EQ(fills.size(), 20u);
    for (std::size_t i = 0; i < fills.size(); ++i) EXPECT_NEAR(fills[i], 0.05f * static_cast<float>(i + 1), 1e-5) << i;
    // No tolerance here, unlike the line before: the summed steps must really reach a full bar, or
    // rounding could leave it just short.
    EXPECT_GE(fills.back(), 1.0f);
    EXPECT_EQ(g.world().sceneName(), "Home");
}

TEST(SceneFlow, SplashTimingAndTheStartCounter) {
    // The start adds one to the stored number, so 4 becomes 5 and -1 becomes 0. INT_MAX stays as
    // it is, since one more would overflow.
    const struct {
        int stored;  // 0: missing
        int after;
    } cases[] = {{0, 1}, {4, 5}, {-1, 0}, {INT_MAX, INT_MAX}};  // the counter stops at its top
    for (const auto& c : cases) {
        TestGame g;
        if (c.stored) g.prefs().SetInt("appStartedNumber", c.stored);
        g.frames(2);  // intro, then the splash's start
        // Timed from here, so the intro's frame does not count. Twenty steps in about one second
        // make 0.05 s a step.
        const double start = g.world().time();
        auto* splash = g.comp<SplashScene>("Main Camera");
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->appStartedNumber, c.after);
        EXPECT_EQ(splash->sceneToLoad, "Home");
        EXPECT_EQ(g.prefs().GetInt("appStartedNumber", 0), c.after);
        while (g.world().sceneName() == "Splash" && g.world().time() - start < 3) g.frames(1);
        EXPECT_NEAR(g.world().time() - start, 1.0, 0.02);
        EXPECT_EQ(g.world().sceneName(), "Home");
    }
    // Again without stepping frame by frame: 1.5 s covers the intro and the one-second splash in a
    // single advance.
    TestGame g;
    g.advance(1.5);
    EXPECT_EQ(g.world().sceneName(), "Home");
    EXPECT_EQ(g.prefs().GetInt("appStartedNumber", 0), 1);
}

// Halfway along its bar the splash reads the home screen's file, so that the load has less to do in its
// frame: a file gone after that does not stop the load, and a damaged one is said once, by the load.
TEST(SceneFlow, TheSplashReadsTheHomeFileHalfwayAndLeavesItsProblemsToTheLoad) {
    namespace fs = std::filesystem;
    const struct {
        const char* bytes;  // nullptr: intact, and gone once the bar is half full
        const char* scene;  // where the splash ends up
        int lines;          // log lines naming the file
    } cases[] = {{nullptr, "Home", 0}, {"{\"objects\": [", "Splash", 1}};
    const std::string previous = assetRoot();
    for (const auto& c : cases) {
        const fs::path tmp = fs::temp_directory_path() / ("tidyrooms_splash_" + std::to_string(::getpid()));
        fs::remove_all(tmp);
        // The whole asset tree is copied, because a file is overwritten or removed below and the
        // real assets must stay as they are.
        fs::copy(previous, tmp, fs::copy_options::recursive);
        if (c.bytes) std::ofstream(tmp / "scenes/Home.json") << c.bytes;
        setAssetRoot(tmp.string());
        {
            // The inner block ends this game before the asset root is put back and the copy
            // deleted.
            TestGame g;
            int lines = 0;
            // Adds to the same total at both calls, so the number compared at the end covers the
            // whole run.
            auto count = [&] {
                for (const std::string& l : g.log()) lines += l.find("scenes/Home.json") != std::string::npos;
            };
            g.frames(2);  // intro, then the splash's start
            Image* bar = g.comp<Image>("ProgressBar");
            ASSERT_NE(bar, nullptr);
            while (bar->fillAmount < 0.6f && g.world().sceneName() == "Splash") g.frames(1);
            ASSERT_EQ(g.world().sceneName(), "Splash") << c.scene;
            count();
            EXPECT_EQ(lines, 0) << c.scene;  // nothing said yet
            // By now the bar has passed the halfway mark and the file has been read. Home can then
            // only open from what was kept in memory, which is what the first case proves.
            if (!c.bytes) fs::remove(tmp / "scenes/Home.json");
            // About 0.4 s of the bar is left, so one second is enough for the load to succeed or
            // to fail.
            g.advance(1.0);
            count();
            EXPECT_EQ(g.world().sceneName(), c.scene);
            EXPECT_EQ(lines, c.lines) << c.scene;
        }
        setAssetRoot(previous);
        fs::remove_all(tmp);
    }
}

TEST(SceneFlow, HomeStartAndPlayGoesToTheMap) {
    TestGame g;
    // Left set on purpose, so that the check below shows the home screen's start clearing it.
    GameData::bOutOfTime = true;
    g.advance(1.2);
    ASSERT_EQ(g.world().sceneName(), "Home");
    EXPECT_FALSE(GameData::bOutOfTime);  // GameData.Init
    EXPECT_FALSE(g.world().multiTouchEnabled);
    EXPECT_FALSE(blockAll(g)->blocksRaycasts);
    // Called for its effect: sounds made so far must not be counted with the tap's.
    g.sounds();
    g.cmd("tap BtnPlay");
    EXPECT_EQ(TestGame::count(g.sounds(), "buttonClick"), 1);
    // Still the home screen after 0.25 s and the map after 0.35 s, so the change of scene waits
    // for a time between the two.
    g.advance(0.25);
    EXPECT_EQ(g.world().sceneName(), "Home");
    g.advance(0.1);
    EXPECT_EQ(g.world().sceneName(), "Map");
}

TEST(SceneFlow, HomeHelpPopUp) {
    TestGame g;
    load(g, "Home");
    g.sounds();
    g.cmd("tap BtnHelp");
    EXPECT_TRUE(shown(g, "PopUpHelp"));
    g.advance(0.4);
    g.cmd("tap Canvas/PopUps/PopUpHelp/AnimationHolder/Body/BtnClose");
    g.advance(0.4);
    EXPECT_FALSE(shown(g, "PopUpHelp"));
    // Two clicks, one for opening and one for closing.
    EXPECT_EQ(TestGame::count(g.sounds(), "buttonClick"), 2);
}

TEST(SceneFlow, MapOpensTheRoomsUpToLastLevel) {
    TestGame g;
    // With 3 as the last open level, rooms 1 to 3 can be pressed and 4 to 8 show their lock. The
    // locks of open rooms are switched off, so they are looked up with FindAnywhere.
    GameData::LastLevel = 3;
    load(g, "Map");
    for (int n = 1; n <= 8; ++n) {
        const std::string b = "ButtonPlayRoom" + std::to_string(n);
        EXPECT_EQ(g.comp<Button>(b)->interactable, n <= 3) << n;
        EXPECT_EQ(g.world().FindAnywhere("Canvas/" + b + "/Lock")->activeSelf(), n > 3) << n;
    }
    g.cmd("tap ButtonPlayRoom5");
    // Longer than an open room's button needs to change the scene, so a press that got through
    // would show.
    g.advance(0.5);
    EXPECT_EQ(g.world().sceneName(), "Map");
    EXPECT_EQ(GameData::CurrentLevel, 1);
}

TEST(SceneFlow, RoomButtonStartsTheRoomAfterADelay) {
    TestGame g;
    GameData::LastLevel = 3;
    load(g, "Map");
    g.sounds();
    g.cmd("tap ButtonPlayRoom2");
    EXPECT_EQ(TestGame::count(g.sounds(), "buttonClick"), 1);
    // The choice is stored at the tap itself, before the delay has passed. The scene changes
    // between 0.2 and 0.3 s later.
    EXPECT_EQ(GameData::CurrentLevel, 2);
    EXPECT_EQ(RoomScene::selectedRoom, 2);
    EXPECT_TRUE(blockAll(g)->blocksRaycasts);
    g.cmd("tap ButtonPlayRoom3");  // blocked while it waits
    EXPECT_EQ(GameData::CurrentLevel, 2);
    g.advance(0.2);
    EXPECT_EQ(g.world().sceneName(), "Map");
    g.advance(0.1);
    EXPECT_EQ(g.world().sceneName(), "Room");
    // The room fills in its task count and time when it starts, so a frame must run before they
    // are read.
    g.frames(1);
    EXPECT_EQ(GameData::TotalTasks, 27);
    EXPECT_EQ(GameData::TimeLeft, 270);
}

TEST(SceneFlow, BackFromTheMapClosesTheRooms) {
    TestGame g;
    GameData::LastLevel = 5;
    load(g, "Map");
    // "No" keeps everything as it was.
    g.cmd("tap BtnBack");
    EXPECT_TRUE(shown(g, "PopUpAreYouSure"));
    // An open pop-up puts its own entry on top of the back key's stack, so "back" closes the
    // pop-up first. After "No" the map's entry must be the one left.
    EXPECT_EQ(EscapeButtonManager::topName(), "ClosePopUpMenuEsc*PopUpAreYouSure");
    g.advance(0.4);
    g.cmd("tap Canvas/PopUps/PopUpAreYouSure/AnimationHolder/Body/BtnNo");
    g.advance(0.4);
    EXPECT_FALSE(shown(g, "PopUpAreYouSure"));
    EXPECT_EQ(EscapeButtonManager::names(), (std::vector<std::string>{"btnBackClick"}));
    EXPECT_EQ(GameData::LastLevel, 5);

    g.cmd("tap BtnBack");
    g.advance(0.4);
    g.sounds();
    g.cmd("tap Canvas/PopUps/PopUpAreYouSure/AnimationHolder/Body/BtnYes");
    EXPECT_EQ(TestGame::count(g.sounds(), "buttonClick"), 1);
    // The rooms are closed at the tap on "Yes", not when the home screen arrives some 0.8 s later.
    EXPECT_EQ(GameData::LastLevel, 1);
    EXPECT_TRUE(blockAll(g)->blocksRaycasts);
    g.advance(0.75);
    EXPECT_EQ(g.world().sceneName(), "Map");
    g.advance(0.1);
    ASSERT_EQ(g.world().sceneName(), "Home");

    // Home, play: only the first room is open again.
    g.frames(1);
    g.cmd("tap BtnPlay");
    g.advance(0.4);
    ASSERT_EQ(g.world().sceneName(), "Map");
    g.frames(1);
    EXPECT_TRUE(g.comp<Button>("ButtonPlayRoom1")->interactable);
    for (int n = 2; n <= 8; ++n) EXPECT_FALSE(g.comp<Button>("ButtonPlayRoom" + std::to_string(n))->interactable) << n;
}

TEST(SceneFlow, KeptObjectsSurviveEveryLoad) {
    TestGame g;
    g.advance(1.2);
    g.cmd("load Map");
    g.cmd("room 2");
    g.cmd("load Home");
    for (const char* name : {"SoundManager", "GlobalVariables", "EscapeButtonManager"}) {
        int copies = 0;
        // Exactly one is wanted: two would mean that a load added its own copy beside the kept
        // object, none that a load swept it away.
        g.world().visitAll([&](GameObject& o) { copies += o.name() == name; });
        EXPECT_EQ(copies, 1) << name;
    }
    EXPECT_NE(SoundManager::Instance(g.world()), nullptr);
}

// One broken file of the next scene: the screen the player is on stays and works, and one log line says which
// file is wrong and how.
TEST(SceneFlow, ABrokenFileOfTheNextSceneLeavesTheCurrentOneWorking) {
    namespace fs = std::filesystem;
    // One file each of a kind that the next scene needs. The last two are well-formed JSON whose
    // animation keys have the wrong shape, a key without a value and a text where a number
    // belongs, so parsing alone does not find the damage.
    const struct {
        const char* file;
        const char* bytes;  // nullptr: the file is missing
        const char* why;
        bool toHome;  // from the map back home, else into room 1
    } cases[] = {
        // A room's layout is not among them: a damaged one costs that room's anchors only (DamagedData tests).
        {"anim/counter.json", nullptr, "missing", false},
        {"scenes/Room.json", "{\"objects\": [", "damaged", false},
        {"anim/more_options.json", "{\"states\": {\"Idle\": {\"tracks\": [{\"keys\": [[0]]}]}}}", "damaged", false},
        {"anim/daily_day.json", "{\"states\": {\"Idle\": {\"tracks\": [{\"keys\": [[\"a\", 1]]}]}}}", "damaged", true},
    };
    const std::string previous = assetRoot();
    for (const auto& c : cases) {
        const fs::path tmp = fs::temp_directory_path() / ("tidyrooms_broken_" + std::to_string(::getpid()));
        fs::remove_all(tmp);
        fs::copy(previous, tmp, fs::copy_options::recursive);
        if (c.bytes)
            std::ofstream(tmp / c.file) << c.bytes;
        else
            fs::remove(tmp / c.file);
        setAssetRoot(tmp.string());
        {
            TestGame g;
            load(g, "Map");
            // Drops what loading the map has logged, so that the count below belongs to the failed
            // change of scene.
            g.log();
            if (c.toHome) {
                g.cmd("tap BtnBack");
                g.advance(0.4);
                g.cmd("tap Canvas/PopUps/PopUpAreYouSure/AnimationHolder/Body/BtnYes");
                // Longer than the wait before going home, as 0.5 s is for entering a room. The
                // load has thus been tried and refused when the checks run.
                g.advance(1.0);
            } else {
                g.cmd("tap ButtonPlayRoom1");
                g.advance(0.5);
            }
            EXPECT_EQ(g.world().sceneName(), "Map") << c.file;
            ASSERT_NE(g.comp<MapScene>("Main Camera"), nullptr) << c.file;
            int naming = 0;
            // File and reason must stand in the same line, and in one line only: a second mention
            // would be noise for whoever reads the log.
            for (const std::string& l : g.log())
                naming += l.find(c.file) != std::string::npos && l.find(c.why) != std::string::npos;
            EXPECT_EQ(naming, 1) << c.file;
            // Still the map: not blocked, its buttons and the back key answer.
            EXPECT_FALSE(blockAll(g)->blocksRaycasts) << c.file;
            // The map's entry alone: in the case that goes home, the confirmation pop-up must have
            // taken its own entry away as well.
            EXPECT_EQ(EscapeButtonManager::names(), (std::vector<std::string>{"btnBackClick"})) << c.file;
            g.cmd("back");
            EXPECT_TRUE(shown(g, "PopUpAreYouSure")) << c.file;
        }
        setAssetRoot(previous);
        fs::remove_all(tmp);
    }
}
