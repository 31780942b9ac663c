// Every room played to its end through pointer events only (RoomPlayer.h), for several seeds, within the
// room's clock.
#include <gtest/gtest.h>

#include "room/RoomPlayer.h"
#include "room/play/RoomScene.h"
#include "state/GameData.h"
#include "ui/MenuManager.h"

using namespace tr;
using namespace tr::test;

class RoomSolver : public ::testing::TestWithParam<int> {};

TEST_P(RoomSolver, FinishesByPointerWithinTheClock) {
    const int room = GetParam();
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("room " + std::to_string(room) + " seed " + std::to_string(seed));
        TestGame g(seed);
        g.room(room);
        const double start = g.world().time();
        Player p(g, room);
        p.play();
        g.advance(1.5);  // the last task's feedback, then the pop-up
        EXPECT_EQ(GameData::CompletedTasks, GameData::TotalTasks) << p.retries << " tries came to nothing; left:" << p.left();
        EXPECT_FALSE(GameData::bOutOfTime);
        EXPECT_GT(GameData::TimeLeft, 0);
        EXPECT_LT(g.world().time() - start, 300 - 15 * room);
        EXPECT_EQ(MenuManager::activeMenu, room == 8 ? "PopUpWIN" : "PopUpLevelCompleted");
    }
}

auto solverRoomName = [](const ::testing::TestParamInfo<int>& i) { return "Room" + std::to_string(i.param); };
INSTANTIATE_TEST_SUITE_P(Rooms, RoomSolver, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8), solverRoomName);
