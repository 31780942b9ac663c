// The table of rooms: every place that asks which rooms there are reads its rows.
#include <gtest/gtest.h>

#include <string>

#include "TestGame.h"
#include "platform/Components.h"
#include "room/content/CleaningTool.h"
#include "room/content/Rooms.h"
#include "state/GameData.h"

using namespace tr;
using tr::test::TestGame;

TEST(RoomTable, TheTableHoldsTheShippedRoomsAndNothingAround) {
    ASSERT_EQ(rooms::count(), rooms::kRoomCount);
    for (int n = 1; n <= rooms::count(); ++n) {
        const RoomInfo* r = rooms::info(n);
        ASSERT_NE(r, nullptr) << n;
        EXPECT_NE(r->fill, nullptr) << n;
        EXPECT_EQ(CleaningTool::ReturnRoomTools(n), r->tools) << n;
        // Each room gives 15 seconds less than the one before, from 4:45 in room 1.
        EXPECT_EQ(r->clockSeconds, 300 - 15 * n) << n;
    }
    for (int n : {0, -1, rooms::count() + 1}) {
        EXPECT_EQ(rooms::info(n), nullptr) << n;
        EXPECT_EQ(ItemsData::tableOf(n), nullptr) << n;
    }
}

// The map's buttons are made from the rows: one per room between the background and the back button, each on
// its card's place with its picture and number, and a tap opens its own room.
TEST(RoomTable, TheMapHasOneButtonPerRow) {
    TestGame g;
    GameData::LastLevel = rooms::count();
    g.cmd("load Map");
    g.frames(1);
    const GameObject* canvas = g.find("Canvas");
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(canvas->childCount(), static_cast<std::size_t>(rooms::count()) + 6);
    EXPECT_EQ(canvas->child(0)->name(), "BG");
    EXPECT_EQ(canvas->child(static_cast<std::size_t>(rooms::count()) + 1)->name(), "BtnBack");
    EXPECT_EQ(g.find("ButtonPlayRoom"), nullptr);  // the template itself is not built
    for (int n = 1; n <= rooms::count(); ++n) {
        const std::string b = "ButtonPlayRoom" + std::to_string(n);
        const RoomInfo& r = *rooms::info(n);
        EXPECT_EQ(canvas->child(static_cast<std::size_t>(n))->name(), b);
        EXPECT_FLOAT_EQ(g.find(b)->anchoredPosition().x, r.card.position.x) << n;
        EXPECT_FLOAT_EQ(g.find(b)->anchoredPosition().y, r.card.position.y) << n;
        EXPECT_EQ(g.comp<Image>(b)->sprite, r.card.thumbnail) << n;
        EXPECT_EQ(g.comp<Text>("Canvas/" + b + "/Number/Text")->text, std::to_string(n));
    }
    for (int n = 1; n <= rooms::count(); ++n) {
        g.cmd("load Map");
        g.frames(1);
        g.cmd("tap ButtonPlayRoom" + std::to_string(n));
        g.advance(0.5);
        EXPECT_EQ(g.world().sceneName(), "Room") << n;
        EXPECT_EQ(GameData::CurrentLevel, n);
        EXPECT_EQ(GameData::TimeLeft, rooms::info(n)->clockSeconds) << "the room's own clock";
    }
}
