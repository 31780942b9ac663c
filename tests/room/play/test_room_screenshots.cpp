// With TIDYROOMS_SCREENSHOTS naming a folder, writes every room untidy (as it opens) and finished (played
// through by pointer, just before the level-end pop-up) as roomN-untidy.png and roomN-finished.png, 1280 x 720.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "room/RoomPlayer.h"

using namespace tr;
using namespace tr::test;

TEST(RoomScreenshots, WritesEveryRoomUntidyAndFinishedWhenAsked) {
    const char* dir = std::getenv("TIDYROOMS_SCREENSHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "set TIDYROOMS_SCREENSHOTS to a folder to write the pictures";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    for (int room = 1; room <= 8; ++room) {
        SCOPED_TRACE("room " + std::to_string(room));
        TestGame g(1);
        g.world().setScreenSize(1280, 720);
        g.room(room);
        const std::string base = std::string(dir) + "/room" + std::to_string(room);
        g.cmd("screenshot " + base + "-untidy.png");
        Player p(g, room);
        p.play();
        ASSERT_EQ(GameData::CompletedTasks, GameData::TotalTasks) << p.left();
        g.advance(0.5);  // the last sparkles fly; the pop-up comes a second after the last task
        g.cmd("screenshot " + base + "-finished.png");
    }
}
