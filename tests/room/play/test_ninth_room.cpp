// A ninth room added by a test: one more row in the table of rooms and its data files (its own layout and
// item list, art of the shipped rooms), opened from the map and played to its end through the driver. No
// other file of the game names it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "TestGame.h"
#include "platform/Components.h"
#include "platform/Paths.h"
#include "room/RoomPlayer.h"
#include "room/content/Rooms.h"
#include "state/GameData.h"

using namespace tr;
using tr::test::Player;
using tr::test::TestGame;
namespace fs = std::filesystem;

namespace {

// One task of each kind, on the fixture's anchors.
void FillNinthRoom(ItemTable& t) {
    using A = ItemActionType;
    using T = ToolType;
    // The three cleaning rows use one tool each, and those are the same three tools that
    // kNinthRoom lists. Fields not named in a row keep their defaults.
    t.add("Cobweb*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A1", .SCALE = {40, 40}, .TOOL = T::duster});
    t.add("Dirt*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A2", .SCALE = {40, 30}, .TOOL = T::brush});
    t.add("Stain*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A3", .SCALE = {35, 35}, .TOOL = T::sponge});
    // The two moving tasks are the only ones with an end anchor, the place they have to be carried
    // to. The other kinds are done where they start.
    t.add("Pillow_A", {.ACTION = A::moveAndChangeSprite,
                       .START_POS_ANCHORS = "A4",
                       .SCALE = {35, 35},
                       .END_ROT = 0.01f,
                       .END_POS_ANCHOR = "E1"});
    t.add("Candle", {.ACTION = A::move, .START_POS_ANCHORS = "A5", .SCALE = {35, 35}, .END_ROT = 0.01f, .END_POS_ANCHOR = "E2"});
    t.add("Picture1", {.ACTION = A::rotate, .START_POS_ANCHORS = "A6", .SCALE = {45, 45}, .START_ROT = -25, .END_ROT = 0.01f});
    t.add("Paper", {.ACTION = A::dispose, .START_POS_ANCHORS = "A7", .SCALE = {36, 36}, .START_ROT = -30});
}
// Has to equal the number of rows added above, since the test compares it with TotalTasks and with
// the tasks completed.
constexpr int kNinthTasks = 7;

// The -50 comes back as the vertical position of the room's object, and 120 is the starting clock
// in seconds; the first test checks both.
const RoomInfo kNinthRoom{FillNinthRoom,
                          -50,
                          {ToolType::duster, ToolType::brush, ToolType::sponge},
                          120,
                          {"screens/room_thumb_1.svg", {0, 15}}};  // between the two rows of cards

bool shown(TestGame& g, const std::string& popUp) {
    GameObject* o = g.world().FindAnywhere("Canvas/PopUps/" + popUp);
    return o && o->activeInHierarchy();
}

// The game's data as links to the shipped files, with room 9's files beside them; the table gets its row.
class NinthRoom : public ::testing::Test {
protected:
    void SetUp() override {
        // Remembered so that TearDown can put it back; the asset root is shared by the whole
        // process.
        shipped_ = assetRoot();
        dir_ = fs::temp_directory_path() / ("tidyrooms-ninth-room-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        // Links need absolute targets. A relative one would be resolved from the link's own folder
        // and lead nowhere.
        const fs::path real = fs::canonical(shipped_);
        // A std::function, because the lambda has to call itself through the captured name.
        std::function<void(const fs::path&)> mirror = [&](const fs::path& rel) {
            fs::create_directories(dir_ / rel);
            for (const auto& e : fs::directory_iterator(real / rel)) {
                const fs::path r = rel / e.path().filename();
                // Only these folders are rebuilt as real ones, since new files go inside them.
                // Anything else is linked whole, a folder as a single link, so files copied into
                // the rebuilt folders stay out of the shipped data.
                if (r == "layouts" || r == "res" || r == "res/Items")
                    mirror(r);
                else
                    fs::create_symlink(e.path(), dir_ / r);
            }
        };
        mirror("");
        const fs::path fixture = fs::path(TIDYROOMS_TEST_DIR) / "room/fixtures/room9";
        fs::create_directories(dir_ / "res/BGCompressed");
        // The copies take the names that belong to number 9, which is why the row added below must
        // receive exactly that number.
        fs::copy_file(fixture / "layout.json", dir_ / "layouts/room9.json");
        fs::copy_file(fixture / "items.json", dir_ / "res/Items/Room9.json");
        fs::copy_file(fixture / "background.json", dir_ / "res/BGCompressed/Room9.json");
        setAssetRoot(dir_.string());
        // Holds only with eight rooms in the table beforehand. A row left by an earlier test would
        // make this one the tenth.
        ASSERT_EQ(rooms::add(kNinthRoom), 9);
    }
    void TearDown() override {
        // The root is restored before the folder is deleted, so it never points at a missing
        // place. remove_all deletes the links themselves and leaves the shipped files they lead
        // to.
        rooms::removeAdded();
        setAssetRoot(shipped_);
        fs::remove_all(dir_);
    }
    std::string shipped_;
    fs::path dir_;
};

}  // namespace

TEST_F(NinthRoom, IsOnTheMapAndIsPlayedToItsEnd) {
    TestGame g;
    g.prefs().SetInt("TUTORIAL", 1);
    // Makes the ninth room the last open one, so its card is expected without a lock and can be
    // pressed.
    GameData::LastLevel = 9;
    g.cmd("load Map");
    g.frames(1);
    ASSERT_NE(g.find("ButtonPlayRoom9"), nullptr);
    EXPECT_TRUE(g.comp<Button>("ButtonPlayRoom9")->interactable);
    EXPECT_FALSE(g.world().FindAnywhere("Canvas/ButtonPlayRoom9/Lock")->activeSelf());
    EXPECT_EQ(g.comp<Text>("Canvas/ButtonPlayRoom9/Number/Text")->text, "9");
    EXPECT_EQ(g.find("ButtonPlayRoom10"), nullptr);

    g.log();
    g.cmd("tap ButtonPlayRoom9");
    g.advance(0.5);
    ASSERT_EQ(g.world().sceneName(), "Room");
    g.advance(2.1);  // the hold before play
    EXPECT_EQ(GameData::CurrentLevel, 9);
    EXPECT_EQ(GameData::TotalTasks, kNinthTasks);
    // A range, because the clock may already have ticked once or twice since play began.
    EXPECT_LE(GameData::TimeLeft, 120);
    EXPECT_GE(GameData::TimeLeft, 118);
    EXPECT_NE(g.find("ImageBG/Room9"), nullptr);
    EXPECT_EQ(g.find("ImageBG/Room1"), nullptr);
    EXPECT_FLOAT_EQ(g.find("ImageBG/Room9")->anchoredPosition().y, -50);
    EXPECT_EQ(g.comp<Image>("ImageBG/BG")->sprite, "rooms/room1/bg.svg");
    // The log was emptied before the tap, so these lines come from opening the room. One about an
    // item left out or an anchor would mean the fixture's files and the table disagree.
    for (const std::string& line : g.log()) {
        EXPECT_EQ(line.find("left out"), std::string::npos) << line;
        EXPECT_EQ(line.find("anchor"), std::string::npos) << line;
    }

    // Unlike the shortcut of setting CompletedTasks, this does every task through the driver, so
    // each kind of action is proved to work in the added room.
    Player p(g, 9);
    p.play();
    EXPECT_EQ(GameData::CompletedTasks, kNinthTasks) << "left:" << p.left();
    g.advance(1.5);
    EXPECT_TRUE(shown(g, "PopUpWIN")) << "the ninth room is the last";
    EXPECT_FALSE(shown(g, "PopUpLevelCompleted"));
    // Finished rooms are kept as bits, room n in bit n - 1, so room 9 is bit 8, worth 256.
    EXPECT_EQ((g.prefs().GetInt("finishedRooms", 0) >> 8) & 1, 1);

    g.cmd("load Map");
    g.frames(1);
    EXPECT_TRUE(g.world().FindAnywhere("Canvas/ButtonPlayRoom9/Star")->activeSelf());
}

TEST_F(NinthRoom, RoomEightOpensItAndTheDriverKnowsIt) {
    TestGame g;
    GameData::LastLevel = 8;
    g.room(8);
    // One report short of the end. With only eight rooms this would bring PopUpWIN; the added row
    // turns it into an ordinary level end that opens room 9.
    GameData::CompletedTasks = GameData::TotalTasks - 1;
    g.find("Main Camera")->SendMessage("TaskCompleted", Vec3{1, 1, 0});
    g.advance(1.5);
    EXPECT_TRUE(shown(g, "PopUpLevelCompleted")) << "room 8 is no longer the last";
    EXPECT_FALSE(shown(g, "PopUpWIN"));
    EXPECT_EQ(GameData::LastLevel, 9);
    EXPECT_EQ(g.prefs().GetInt("LastLevel", 0), 9);

    g.cmd("room 9");
    EXPECT_EQ(g.cmd("snapshot")["state"]["ItemsData"].value("ActiveRoom", 0), 9);
    const nlohmann::json refused = g.driver->handle("room 10");
    // The default of true makes a reply without an "ok" field fail here too. The upper limit in
    // the message has to follow the table, giving 9 instead of 8.
    EXPECT_FALSE(refused.value("ok", true));
    EXPECT_NE(refused.dump().find("from 1 to 9"), std::string::npos) << refused.dump();
}
