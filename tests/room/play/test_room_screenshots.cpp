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

// With TIDYROOMS_SCREENSHOTS naming a folder, the README's room 1 pictures: as it opens (untidy.png), half done
// with a sock being carried and the dirt still there (half.png), and the sponge on a stain (clean.png).
TEST(RoomScreenshots, WritesTheReadmePicturesOfRoomOneWhenAsked) {
    const char* dir = std::getenv("TIDYROOMS_SCREENSHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "set TIDYROOMS_SCREENSHOTS to a folder to write the pictures";
    const std::string base = std::string(dir) + "/";
    {
        TestGame g(1);
        g.world().setScreenSize(1280, 720);
        g.room(1);
        g.advance(0.4);
        g.cmd("screenshot " + base + "untidy.png");
        GameObject* sponge = g.find("Canvas/ToolBar/ToolSlot3/Tool03Mask/Sponge");
        GameObject* stain = itemOf(g, 1, "Stain*1");
        ASSERT_TRUE(sponge && stain);
        const Vec2 from = g.screenOf(*sponge), to = g.screenOf(*stain);
        g.cmd("down " + g.at(from));
        for (const float f : {0.02f, 0.36f, 0.76f, 0.97f})
            g.cmd("move " + g.at(Vec2{from.x + 14 + (to.x - from.x) * f, from.y + (to.y - from.y) * f}));
        g.advance(0.2);
        g.cmd("move " + g.at(Vec2{to.x + 5, to.y - 2}));
        g.advance(0.15);
        g.cmd("screenshot " + base + "clean.png");
    }
    TestGame g(1);
    g.world().setScreenSize(1280, 720);
    g.room(1);
    Player p(g, 1);
    p.play(12, [](const ItemData& row) { return row.ACTION != ItemActionType::clean && row.ITEM_HOLDER.empty(); });
    GameObject* sock = itemOf(g, 1, "Sock1");
    ASSERT_NE(sock, nullptr);
    const Vec2 at = g.screenOf(*sock);
    g.cmd("down " + g.at(at));
    for (int i = 1; i <= 6; ++i)
        g.cmd("move " + g.at(Vec2{at.x + 14 + 40.0f * static_cast<float>(i), at.y + 25.0f * static_cast<float>(i)}));
    g.advance(0.1);
    g.cmd("screenshot " + base + "half.png");
}
