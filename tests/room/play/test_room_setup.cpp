/*
 * Enters rooms through TestGame's "room N" command and checks the state they have in their first
 * frames: task count, clock, tool actions, items, hint pictures, background offset and the
 * tutorial switch. The TUTORIAL preference is stored before that command wherever the tour must
 * stay out of the way, since the start of the room decides whether it runs. The room's expected
 * numbers are the row counts of its item table and a clock of 300 - 15 * n seconds. The last test
 * points the process-wide asset root at an edited copy of the assets and has to put it back.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "TestGame.h"
#include "platform/Components.h"
#include "platform/Paths.h"
#include "room/content/ItemsData.h"
#include "room/play/RoomScene.h"
#include "room/play/Tutorial.h"
#include "state/GameData.h"

using namespace tr;
using tr::test::TestGame;

TEST(RoomSetup, RoomOneCountersHintsAndHold) {
    TestGame g;
    g.prefs().SetInt("TUTORIAL", 1);
    g.cmd("room 1");
    g.frames(1);
    EXPECT_EQ(GameData::TotalTasks, 24);
    // The parentheses keep the preprocessor from taking the commas in the template arguments and
    // the braces as separators between macro arguments.
    EXPECT_EQ((RoomScene::ToolActionsLeft), (std::array<std::int32_t, 3>{2, 2, 2}));
    EXPECT_TRUE(RoomScene::bPause);
    EXPECT_EQ(GameData::TimeLeft, 285);
    EXPECT_EQ(g.comp<Text>("Canvas/TopBar/TaskCounter/All")->text, "24");
    EXPECT_EQ(g.comp<Text>("Canvas/TopBar/TaskCounter/Completed")->text, "0");

    // Hint pictures: tidy looks on end anchors, pictures on their start anchors, nothing for held or wiped items.
    GameObject* pillow = g.world().FindAnywhere("HintCanvas/HelpImageBG/Room1/E2/HLP_Pillow_B");
    // The hint layer is inactive, so its pictures are looked up with FindAnywhere. They exist from
    // the start, but stay inactive and fully transparent until a hint is asked for.
    ASSERT_NE(pillow, nullptr);
    EXPECT_FALSE(pillow->activeInHierarchy());
    EXPECT_EQ(pillow->GetComponent<SpriteRenderer>()->sortingLayerName, "HINT");
    EXPECT_EQ(pillow->GetComponent<SpriteRenderer>()->color.a, 0.0f);
    EXPECT_NE(g.world().FindAnywhere("HintCanvas/HelpImageBG/Room1/E8/HLP_Candle"), nullptr);
    GameObject* pic = g.world().FindAnywhere("HintCanvas/HelpImageBG/Room1/A15/HLP_Picture1");
    ASSERT_NE(pic, nullptr);
    // The hint shows the picture almost level at 0.01 degrees, while the item in the room still
    // hangs at -25. Both sit under an A15 anchor, so only the rotation tells them apart.
    EXPECT_FLOAT_EQ(pic->localRotation(), 0.01f);
    EXPECT_FLOAT_EQ(g.find("ImageBG/Room1/A15/Picture1")->rotation(), -25.0f);
    // visitAll also reaches inactive objects, which the hint pictures are here. rfind with
    // position 0 is a prefix test, and destroyed objects are left out so that they can't raise the
    // count.
    int hints = 0;
    g.world().visitAll([&](GameObject& o) {
        if (o.name().rfind("HLP_", 0) == 0 && !o.destroyed()) {
            ++hints;
            EXPECT_NE(o.name(), "HLP_Sweater");
            EXPECT_NE(o.name(), "HLP_Cobweb");
            EXPECT_NE(o.name(), "HLP_Drawer");
        }
    });
    EXPECT_EQ(hints, 12);  // 3 pictures, 2 swaps, 2 move-and-swap, 5 placed things
    auto* hintGroup = g.comp<CanvasGroup>("HelpImageBG");
    EXPECT_EQ(hintGroup, nullptr);  // inactive: not found by a search
    EXPECT_EQ(g.world().FindAnywhere("HintCanvas/HelpImageBG")->GetComponent<CanvasGroup>()->alpha, 0.0f);

    // Every table row became an item under this room's anchors.
    for (const auto& [key, row] : *ItemsData::tableOf(1)) {
        // The ASSERT stops the test before path() would be called on null; the path then proves
        // that the item hangs in this room's group and not in another's.
        GameObject* it = g.find(itemNameOfKey(key));
        ASSERT_NE(it, nullptr) << key;
        EXPECT_NE(it->path().find("ImageBG/Room1/"), std::string::npos) << it->path();
    }
    // Other rooms' groups are gone after the first frame.
    EXPECT_EQ(g.world().FindAnywhere("RoomCanvas/ImageBG/Room2"), nullptr);

    // Two-second hold.
    g.advance(1.8);
    // One frame plus 1.8 s is still short of the two seconds; 0.25 s more brings it to about 2.07
    // s, just past them.
    EXPECT_TRUE(RoomScene::bPause);
    g.advance(0.25);
    EXPECT_FALSE(RoomScene::bPause);
}

TEST(RoomSetup, EveryRoomBuildsWithItsRowCount) {
    const int rows[] = {24, 27, 30, 35, 35, 39, 38, 39};
    for (int n = 1; n <= 8; ++n) {
        // Each room gets a new game, so its log and objects can't count towards the next room. The
        // room number doubles as the seed.
        TestGame g(static_cast<unsigned>(n));
        g.prefs().SetInt("TUTORIAL", 1);
        g.cmd("room " + std::to_string(n));
        g.frames(2);
        EXPECT_EQ(GameData::TotalTasks, rows[n - 1]) << "room " << n;
        // Room 1 starts with 285 seconds and room 8 with 180.
        EXPECT_EQ(GameData::TimeLeft, 300 - 15 * n);
        int items = 0, missing = 0;
        g.world().visitActive([&](GameObject& o) {
            if (o.GetComponent<Item>() && o.path().find("ImageBG/Room" + std::to_string(n) + "/") != std::string::npos) ++items;
        });
        // A log line counts as a missing anchor when it holds both "no " and "anchor".
        for (const std::string& line : g.log())
            if (line.find("no ") != std::string::npos && line.find("anchor") != std::string::npos) ++missing;
        EXPECT_EQ(items, rows[n - 1]) << "room " << n;
        EXPECT_EQ(missing, 0) << "room " << n;
    }
}

// The room is laid out in design units whatever the screen's shape: a 4:3 or 21:9 screen shows more round
// it, never a room scaled to the shape.
TEST(RoomSetup, BackgroundOffsetsAndOneScaleAtEveryScreenShape) {
    struct Case {
        int room;
        float v;
        int w, h;
    } cases[] = {{1, -50, 1920, 1080}, {4, 58, 1024, 768}, {5, 0, 2520, 1080}, {8, 58, 1280, 800}};
    for (const Case& c : cases) {
        TestGame g;
        // The size is set before the room is entered, so the room is built for that screen.
        g.world().setScreenSize(c.w, c.h);
        g.prefs().SetInt("TUTORIAL", 1);
        g.cmd("room " + std::to_string(c.room));
        g.frames(1);
        EXPECT_FLOAT_EQ(g.find("ImageBG/BG")->anchoredPosition().y, c.v) << c.room;
        // The hint layer has a background of its own, which needs the same offset to line up with
        // the room's.
        EXPECT_FLOAT_EQ(g.world().FindAnywhere("HintCanvas/HelpImageBG/BG")->anchoredPosition().y, c.v);
        EXPECT_FLOAT_EQ(g.find("ImageBG")->localScale().x, 1.0f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(g.world().FindAnywhere("HintCanvas/HelpImageBG")->localScale().y, 1.0f) << c.w << "x" << c.h;
    }
}

TEST(RoomSetup, TutorialSwitchFollowsStoredFlag) {
    {
        TestGame g;  // fresh install: tutorial runs, clock stands still
        g.cmd("room 1");
        // Four seconds are longer than the two-second hold and the first tick after it, so a
        // running clock would already show less than 285.
        g.advance(4);
        EXPECT_TRUE(Tutorial::bTutorial);
        EXPECT_EQ(GameData::TimeLeft, 285);
    }
    {
        TestGame g;
        g.prefs().SetInt("TUTORIAL", 1);
        g.cmd("room 1");
        g.frames(1);
        EXPECT_FALSE(Tutorial::bTutorial);
        EXPECT_FALSE(g.comp<Tutorial>("Main Camera")->enabled());
    }
    {
        TestGame g;
        g.prefs().SetInt("TUTORIAL", 1);
        // The test switch outranks the stored flag: the tour runs although TUTORIAL is 1.
        GameData::TestTutorial = true;
        g.cmd("room 1");
        g.frames(1);
        EXPECT_TRUE(Tutorial::bTutorial);
    }
}

TEST(RoomSetup, AMissingTemplateLosesOneTaskNotTheRoom) {
    namespace fs = std::filesystem;
    const std::string previous = assetRoot();
    // The process id keeps test programs that run at the same time out of each other's copy, and
    // remove_all clears what an earlier run may have left under the same name.
    const fs::path tmp = fs::temp_directory_path() / ("tidyrooms_missing_" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    fs::copy(previous, tmp, fs::copy_options::recursive);
    {
        const fs::path items = tmp / "res/Items/Room1.json";
        nlohmann::json j = nlohmann::json::parse(std::ifstream(items));
        j.erase("Candle");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the game reads it.
        std::ofstream(items) << j.dump();
    }
    setAssetRoot(tmp.string());
    {
        // The inner scope ends the game before the asset root is restored and the copy deleted.
        // The checks inside are EXPECTs because a failed ASSERT would return at once and skip both
        // steps.
        TestGame g;
        g.prefs().SetInt("TUTORIAL", 1);
        g.cmd("room 1");
        g.frames(1);
        EXPECT_EQ(GameData::TotalTasks, 23);
        int mentions = 0;
        for (const std::string& line : g.log())
            mentions += line.find("Candle") != std::string::npos && line.find("Items/Room1/Candle") != std::string::npos;
        // Exactly one log line may name the lost template by its path, so the loss is reported,
        // but not repeated.
        EXPECT_EQ(mentions, 1);
        EXPECT_EQ(g.find("Candle"), nullptr);
        EXPECT_NE(g.find("Rocket"), nullptr);  // the rest of the room is there
    }
    setAssetRoot(previous);
    fs::remove_all(tmp);
}
