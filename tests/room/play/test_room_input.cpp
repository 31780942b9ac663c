// The room's one question before a touch acts, and its typed links to what it makes and what it hears.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "platform/World.h"
#include "room/content/CleaningTool.h"
#include "room/content/Item.h"
#include "room/play/RoomScene.h"
#include "services/AdControl.h"
#include "state/GameData.h"
#include "ui/MenuManager.h"

using namespace tr;
using tr::test::TestGame;
using Touch = RoomPlay::Touch;

namespace {
RoomScene& room(TestGame& g) { return *g.comp<RoomScene>("Main Camera"); }
}  // namespace

// The four states are static, so they outlive the loop and each row sets all of them before
// asking. A tool in hand refuses all three kinds of touch. Time running out refuses items but
// still lets the tour's step through, unless the room is paused too.
TEST(RoomInput, OneQuestionForItemsTheToursStepAndTools) {
    // The first four values are the state put in, the last three the answers expected for the
    // default question, tourStep and tool.
    const struct {
        const char* what;
        bool pause, outOfTime, menu;
        int tool;
        bool item, tourStep, toolTouch;
    } cases[] = {
        {"play runs", false, false, false, 0, true, true, true},
        {"paused", true, false, false, 0, false, false, true},
        {"a pop-up is open", false, false, true, 0, false, false, true},
        {"a tool is in hand", false, false, false, 2, false, false, false},
        {"time ran out", false, true, false, 0, false, true, false},
        {"time ran out while paused", true, true, false, 0, false, false, false},
    };
    TestGame g;
    g.room(1);
    g.advance(2.1);  // past the start's hold
    RoomScene& r = room(g);
    for (const auto& c : cases) {
        RoomScene::bPause = c.pause;
        GameData::bOutOfTime = c.outOfTime;
        MenuManager::activeMenu = c.menu ? "PopUpPause" : "";
        CleaningTool::activeToolNo = c.tool;
        EXPECT_EQ(r.acceptsInput(), c.item) << c.what;
        EXPECT_EQ(r.acceptsInput(Touch::tourStep), c.tourStep) << c.what;
        EXPECT_EQ(r.acceptsInput(Touch::tool), c.toolTouch) << c.what;
    }
}

TEST(RoomInput, OnlyTheLastTaskHoldsTheRoomAndEveryItemReportsToIt) {
    TestGame g;
    g.room(1);
    g.advance(2.1);
    RoomScene& r = room(g);
    ASSERT_FALSE(RoomScene::bPause);
    int items = 0;
    g.world().visitAll([&](GameObject& o) {
        if (auto* it = o.GetComponent<Item>(); it && it->enabled()) {
            ++items;
            // One link exactly: with none a finished item would go unheard, with two it would be
            // reported twice.
            EXPECT_EQ(it->taskDone.connections(), 1u) << o.path();
        }
    });
    EXPECT_EQ(items, GameData::TotalTasks);
    // The count does not yet include the finishing task. With 10 tasks, 8 done leaves another to
    // play, so the room stays free; 9 done makes this the last, and the room is held.
    GameData::CompletedTasks = GameData::TotalTasks - 2;
    r.taskFinishing();
    EXPECT_FALSE(RoomScene::bPause);
    GameData::CompletedTasks = GameData::TotalTasks - 1;
    r.taskFinishing();
    EXPECT_TRUE(RoomScene::bPause);
}

TEST(RoomInput, AWatchedVideoReachesTheRoomWhileItIsThereAndNothingAfter) {
    TestGame g;
    g.room(1);
    g.advance(2.1);
    adControl* ads = adControl::adControlS;
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->rewardWatched.connections(), 1u);
    GameData::HintsLeft = 0;
    ads->rewardWatched.emit();
    EXPECT_EQ(GameData::HintsLeft, 3);
    EXPECT_EQ(TestGame::count(g.log(), "GOTOV VIDEO"), 1);
    g.cmd("load Map");
    g.frames(1);
    EXPECT_EQ(ads->rewardWatched.connections(), 0u);
    // Set back to 0 so that a handler still linked would show up as 3. The same ads pointer is
    // used after the load, so it must outlive the room.
    GameData::HintsLeft = 0;
    ads->rewardWatched.emit();
    EXPECT_EQ(GameData::HintsLeft, 0);
    EXPECT_EQ(TestGame::count(g.log(), "GOTOV VIDEO"), 0);
}
