// Every room played to its end through pointer events only (RoomPlayer.h), for several seeds, within the
// room's clock.
#include <gtest/gtest.h>

#include "room/RoomPlayer.h"
#include "room/play/RoomScene.h"
#include "state/GameData.h"
#include "ui/MenuManager.h"

using namespace tr;
using namespace tr::test;

class RoomSolver : public ::testing::TestWithParam<std::tuple<int, Screen>> {};

TEST_P(RoomSolver, FinishesByPointerWithinTheClock) {
    const auto [room, screen] = GetParam();
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("room " + std::to_string(room) + " seed " + std::to_string(seed) + " at " + screen.name());
        TestGame g(seed, "", screen.w, screen.h);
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

// Every room, on a 16:9 screen and on a 4:3 tablet's.
auto solverRoomName = [](const ::testing::TestParamInfo<std::tuple<int, Screen>>& i) {
    return "Room" + std::to_string(std::get<0>(i.param)) + "_" + std::get<1>(i.param).name();
};
INSTANTIATE_TEST_SUITE_P(Rooms, RoomSolver,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5, 6, 7, 8),
                                            ::testing::Values(Screen{1920, 1080}, Screen{1024, 768})),
                         solverRoomName);
