// The room tables: structure of every room, room 1 in full, and that every row can be built from the
// shipped layouts and templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "TestGame.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "room/content/CleaningTool.h"
#include "room/content/Item.h"
#include "room/content/ItemsData.h"
#include "room/play/RoomScene.h"

using namespace tr;
using A = ItemActionType;
using T = ToolType;

namespace {

// Init also makes the room the active one, so each call here moves ItemsData::ActiveRoom as a side
// effect. The result of tableOf is dereferenced unchecked, and it is null for rooms such as 0 and
// 9, so callers must stay within 1 to 8.
const ItemTable& table(int room) {
    ItemsData::Init(room);
    return *ItemsData::tableOf(room);
}

// Collects keys in the table's own iteration order and keeps suffixes such as "*1". Callers
// compare the result as a vector, so moving a row within its action group fails a test just as a
// missing row does.
std::vector<std::string> keysOf(const ItemTable& t, A action) {
    std::vector<std::string> out;
    for (const auto& [k, r] : t)
        if (r.ACTION == action) out.push_back(k);
    return out;
}

// The open check is an EXPECT because gtest's ASSERT macros need a function that returns void. If
// the file can't be opened, parsing the empty stream then throws, and that ends the calling test.
nlohmann::json readJson(const std::string& rel) {
    std::ifstream in(assetPath(rel));
    EXPECT_TRUE(in.good()) << rel;
    return nlohmann::json::parse(in);
}

// Every "art" string anywhere in a template (its own sprite and its children's).
void collectArt(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            // A string under "art" is taken here and then passed to the recursive call as well,
            // where it ends at once, being neither object nor array. An "art" key that holds an
            // object is not collected itself but is still searched.
            if (it.key() == "art" && it.value().is_string()) out.push_back(it.value().get<std::string>());
            collectArt(it.value(), out);
        }
    } else if (j.is_array()) {
        for (const auto& e : j) collectArt(e, out);
    }
}

// One action with the full keys that use it, suffixes included. The keys must stand in table order
// because they are matched against keysOf; the order of the groups within a room does not matter.
struct Group {
    A action;
    std::vector<std::string> keys;
};

// Keys per action, in row order, for rooms 2 to 8.
const std::map<int, std::vector<Group>>& groups() {
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid. A row added to a room's table has to be added here under its action too, or
    // both the group comparison and the total fail.
    static const std::map<int, std::vector<Group>> g = {
        {2,
         {{A::clean, {"Cobweb*1", "Cobweb*2", "Stain*1", "Stain*2", "Dirt*1", "Dirt*2"}},
          {A::move,
           {"HairCurlers", "HairBrushRound", "HairGel", "HairDryer", "HairBrushFlat", "Shorts", "Sweater", "Benkica", "Sock1",
            "Sock2", "Apple1", "Apple2", "ShampooPurple", "Sponge", "SoapBotle"}},
          {A::moveAndChangeSprite, {"Towel_A", "HeartBottle_A", "ToothBrush_A", "ToothPaste_A"}},
          {A::changeSprite, {"DoorWashingMachine_A"}},
          {A::eraseSprite, {"Door"}}}},
        {3,
         {{A::clean, {"Cobweb*1", "Cobweb*2", "Dirt*1", "Dirt*2", "Stain*1", "Stain*2", "Stain*3"}},
          {A::dispose, {"AppleBad*1", "AppleBad*2", "CrumpledPaper*1", "CrumpledPaper*2", "BrokenPlate", "BananaBad"}},
          {A::move, {"Cup", "Cactus*1", "Cactus*2", "Vinegar", "Bread"}},
          {A::moveAndChangeSprite,
           {"Cup2_A", "Plate_A", "Salt_A", "Heart_A", "CuttingBoard_A", "Fork_A", "Spoon_A", "Knife_A", "Glowe_A", "TeaTowel_A"}},
          {A::changeSprite, {"Door_A", "BreadBoxLid_A"}}}},
        {4,
         {{A::clean, {"Cobweb*1", "Cobweb*2", "Stain*1", "Stain*2", "Dirt*1", "Dirt*2"}},
          {A::dispose, {"AppleBad*1", "AppleBad*2", "Paper", "CrumpledPaper1*1", "CrumpledPaper1*2", "BananaBad"}},
          {A::move, {"Cactus*1", "Cactus*2", "CandleBlue", "CandleWhite", "TeddyBear", "CoffeeCup*1", "CoffeeCup*2", "Kitty"}},
          {A::moveAndChangeSprite,
           {"Blanket_A", "BookBlue_A", "BookPink_A", "Doily_A", "Flowers_A", "WheelScrew_A", "Cushion_A"}},
          {A::changeSprite, {"Curtain_A"}},
          {A::rotate, {"Picture1", "Picture2", "Lamp1", "Lamp3", "Chandelier", "Crown", "VaseAndFlowers"}}}},
        {5,
         {{A::clean, {"Cobweb*1", "Cobweb*2", "Cobweb*3", "Stain*1", "Stain*2", "Stain*3", "Dirt*1", "Dirt*2", "Dirt*3"}},
          {A::dispose, {"Paper", "BrokenPlate", "CrumpledPaper1*1", "CrumpledPaper1*2", "Apple", "Banana"}},
          {A::move, {"Box", "Quill", "PinkCandle", "PalmTree", "BlueCandle", "CoffeeCup"}},
          {A::moveAndChangeSprite, {"Scissors_A", "Pen_A", "Pencil_A", "PinkBook_A", "GreenBook_A", "BlueBook_A", "BrownBook_A"}},
          {A::changeSprite, {"LampSpring_A", "Vase_A"}},
          {A::eraseSprite, {"Curtain"}},
          {A::rotate, {"Painting3", "Painting2", "Chandelier", "Clock"}}}},
        {6,
         {{A::clean, {"Cobweb*1", "Cobweb*2", "Cobweb*3", "Stain*1", "Stain*2", "Dirt*1", "Dirt*2"}},
          {A::dispose, {"Apple*1", "Apple*2", "Banana", "CrumpledPaper*1", "CrumpledPaper*2", "BrokenPlate"}},
          {A::move,
           {"TeaPot", "LavaLamp", "FlowerPot1", "FlowerPot2", "Lego1", "Lego2", "Puppy", "Kitty", "TeddyBear", "TeaCup1",
            "TeaCup2", "LetterBricks", "Ball", "RubberDucky", "Airplane", "Car", "Elephant", "Octopuss"}},
          {A::moveAndChangeSprite, {"Book_A", "Book2_A"}},
          {A::changeSprite, {"ToyChestLid_A"}},
          {A::rotate, {"Poster", "MushrumShade", "O", "Note", "Painting"}}}},
        {7,
         {{A::clean, {"Cobweb*1", "Cobweb*2", "Cobweb*3", "Stain*1", "Stain*2", "Stain*3", "Dirt*1", "Dirt*2", "Dirt*3"}},
          {A::dispose,
           {"BrokenPlate", "CrumpledPaper*1", "CrumpledPaper*2", "CrumpledPaper*3", "AppleBad*1", "AppleBad*2", "BananaBad"}},
          {A::move, {"Shoes1", "Shoe2", "Shoe3", "Shoe4", "Shoe5", "Shorts", "Sock1", "Sock2", "Sock3", "Sock4"}},
          {A::moveAndChangeSprite, {"Knob_A", "Vest_A", "Sweater_A", "Benka_A", "Jacket_A", "Shirt_A"}},
          {A::changeSprite, {"Stool_A", "Vase_A"}},
          {A::eraseSprite, {"Drawer"}},
          {A::rotate, {"Picture1", "Picture2", "Picture3"}}}},
        {8,
         {{A::clean, {"Cobweb*1", "Cobweb*2", "Cobweb*3", "Stain*1", "Stain*2", "Stain*3", "Dirt*1", "Dirt*2", "Dirt*3"}},
          {A::move,
           {"CandlePink", "CandleWhite", "Powder", "Perfume2", "HairBrushRound", "HairBrushFlat", "HairDryer", "HairCurlers",
            "HairStraightener", "Wig1", "Wig2", "Comb", "Bracelete", "Necklace", "Tiara"}},
          {A::moveAndChangeSprite, {"GreenBook_A", "PinkBook_A", "Shoe_A", "Brush_A", "Flower_A", "EyeShadow_A", "Brush2_A"}},
          {A::changeSprite, {"Door_A", "Perfume_A", "Poster_A"}},
          {A::eraseSprite, {"Drawer"}},
          {A::rotate, {"Chandelier", "Lamp", "Picture1", "Picture2"}}}},
    };
    return g;
}

// rfind with position 0 can match at the start of the key only, which makes it a prefix test:
// "Stain*3" gives sponge. A clean row with some other prefix gets none here, and none is a tool
// that the pattern test further down refuses for clean rows.
T toolOfKey(const std::string& key) {
    if (key.rfind("Cobweb", 0) == 0) return T::duster;
    if (key.rfind("Stain", 0) == 0) return T::sponge;
    if (key.rfind("Dirt", 0) == 0) return T::brush;
    return T::none;
}

// These are the actions whose rows must name an end anchor. The pattern test uses this in both
// directions, so a new action that ends on an anchor has to be added here.
bool placedAction(A a) { return a == A::move || a == A::moveAndChangeSprite || a == A::changeSprite; }

}  // namespace

// Pins the numbers behind the names. An enumerator inserted in the middle shifts the ones after
// it, and the checks on the last values, 7 and 8, catch that. The size check works at compile
// time, so a changed underlying type stops the build rather than failing the run.
TEST(ItemsData, EnumerationValuesAreStored) {
    EXPECT_EQ(static_cast<int>(T::mop), 0);
    EXPECT_EQ(static_cast<int>(T::duster), 3);
    EXPECT_EQ(static_cast<int>(T::sponge), 4);
    EXPECT_EQ(static_cast<int>(T::brush), 6);
    EXPECT_EQ(static_cast<int>(T::none), 7);
    EXPECT_EQ(static_cast<int>(A::rotate), 0);
    EXPECT_EQ(static_cast<int>(A::dispose), 3);
    EXPECT_EQ(static_cast<int>(A::changeSprite), 5);
    EXPECT_EQ(static_cast<int>(A::none), 8);
    static_assert(sizeof(T) == 4 && sizeof(A) == 4);
}

// These are the values a row has when its table entry leaves a field out, so changing a default
// changes each row that relies on it. The -999 end rotation is not an angle: when a room is built
// it is replaced by the row's start rotation.
TEST(ItemsData, DefaultRecord) {
    const ItemData d;
    EXPECT_EQ(d.ACTION, A::rotate);
    EXPECT_EQ(d.START_POS_ANCHORS, "");
    EXPECT_EQ(d.SCALE.x, 45.0f);
    EXPECT_EQ(d.SCALE.y, 45.0f);
    EXPECT_EQ(d.START_ROT, 0);
    EXPECT_EQ(d.END_ROT, -999.0f);
    EXPECT_EQ(d.TOOL, T::none);
    EXPECT_EQ(d.END_SCALE_FACTOR, 1.0f);
    // The joined string is empty only if all five parts are, so one comparison covers them all,
    // though a failure doesn't say which field was filled.
    EXPECT_EQ(d.END_POS_ANCHOR + d.ITEM_HOLDER + d.ITEMS_LIST + d.END_POS_ANCHOR2 + d.PREFAB2, "");
    EXPECT_FALSE(d.DESTROY_WITH_I_H);
}

TEST(ItemsData, InitSelectsTheRoomsOwnTableAndFillsItOnce) {
    ItemsData::Init(3);
    ItemTable* before = ItemsData::ActiveRoom;
    EXPECT_EQ(before, ItemsData::tableOf(3));
    // 0 and 9 lie just outside the valid range at either end. Init must leave the pointer on room
    // 3's table for them rather than clear it.
    for (int bad : {0, 9, -1}) {
        ItemsData::Init(bad);
        EXPECT_EQ(ItemsData::ActiveRoom, before) << bad;
    }
    ItemsData::Init(1);
    // The repeated call, and the later return from room 2, must not add rows again: the size has
    // to stay at 24. Comparing pointers afterwards shows that switching rooms selects the stored
    // table itself.
    ItemsData::Init(1);
    EXPECT_EQ(ItemsData::tableOf(1)->size(), 24u);
    ItemsData::Init(2);
    ItemsData::Init(1);
    EXPECT_EQ(ItemsData::ActiveRoom, ItemsData::tableOf(1));  // the map itself, not a copy
    EXPECT_EQ(ItemsData::tableOf(2)->size(), 27u);
    EXPECT_EQ(ItemsData::tableOf(0), nullptr);
    EXPECT_EQ(ItemsData::tableOf(9), nullptr);
}

TEST(ItemsData, RowCountsPerRoom) {
    // Index n - 1 holds room n, so 24 is room 1 and the last 39 is room 8. The counts for rooms 2
    // to 8 agree with the action groups above; room 2, for example, has 6 + 15 + 4 + 1 + 1 = 27.
    const std::size_t rows[] = {24, 27, 30, 35, 35, 39, 38, 39};
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(table(n).size(), rows[n - 1]) << "room " << n;
}

// The part from "*" on separates rows that share one template, so it is cut off, while a digit
// before it stays: "CrumpledPaper1*2" gives "CrumpledPaper1". tidyName changes the "_A" ending to
// "_B" and returns other names as they are. Splitting "E3;;E4;" drops the empty pieces in the
// middle and at the end.
TEST(ItemsData, KeyNames) {
    EXPECT_EQ(itemNameOfKey("Cobweb*2"), "Cobweb");
    EXPECT_EQ(itemNameOfKey("CrumpledPaper1*2"), "CrumpledPaper1");
    EXPECT_EQ(itemNameOfKey("Pillow_A"), "Pillow_A");
    EXPECT_EQ(tidyName("Pillow_A"), "Pillow_B");
    EXPECT_EQ(tidyName("Cup"), "Cup");
    EXPECT_EQ(splitList("E3;;E4;", false), (std::vector<std::string>{"E3", "E4"}));
}

TEST(ItemsData, RoomOneInFull) {
    // The field order must match the braces below, which are filled by position. There are no
    // columns for the second end anchor or second prefab, because the loop expects both to be
    // empty throughout room 1.
    struct Row {
        const char* key;
        A action;
        const char* start;
        float sx, sy;
        int startRot;
        float endRot;
        T tool;
        float factor;
        const char* end;
        const char* holder;
        bool withHolder;
        const char* list;
    };
    const Row rows[] = {
        {"Cobweb*1", A::clean, "A1;A3", 40, 40, -45, -999, T::duster, 1, "", "", false, ""},
        {"Cobweb*2", A::clean, "A2", 30, 30, 0, -999, T::duster, 1, "", "", false, ""},
        {"Stain*1", A::clean, "A4;A5", 35, 35, -170, -999, T::sponge, 1, "", "", false, ""},
        {"Stain*2", A::clean, "A6", 30, 30, 28, -999, T::sponge, 1, "", "", false, ""},
        {"Dirt*1", A::clean, "A7;A9", 40, 30, 0, -999, T::brush, 1, "", "", false, ""},
        {"Dirt*2", A::clean, "A8", 40, 30, 0, -999, T::brush, 1, "", "", false, ""},
        {"Pillow_A", A::moveAndChangeSprite, "A18;A34", 35, 35, 0, 0.01f, T::none, 1, "E2", "", false, ""},
        {"Knob_A", A::moveAndChangeSprite, "A21;A30", 35, 35, 0, 0.01f, T::none, 1, "E5", "", false, ""},
        {"Blanket_A", A::changeSprite, "A23", 35, 35, 0, 0.01f, T::none, 1, "E7", "", false, ""},
        {"LampShade_A", A::changeSprite, "A25", 35, 35, 0, -90, T::none, 1, "E9", "", false, ""},
        {"Drawer", A::eraseSprite, "A11", 37, 35, 90, 90, T::none, 1, "", "", false, "Benkica;Sweater;Sock2;Sock1;Shorts"},
        {"Candle", A::move, "A24", 35, 35, 0, 0.01f, T::none, 1, "E8", "", false, ""},
        {"Sweater", A::move, "A17;A32", 35, 35, 0, -999, T::none, 0.6f, "E1", "Drawer", true, ""},
        {"Benkica", A::move, "A20", 39, 39, 0, -999, T::none, 0.7f, "E4", "Drawer", true, ""},
        {"Sock2", A::move, "A26;A35", 35, 35, 0, -999, T::none, 0.7f, "E10", "Drawer", true, ""},
        {"Sock1", A::move, "A27;A28;A33", 45, 45, 0, -999, T::none, 0.7f, "E11", "Drawer", true, ""},
        {"Shorts", A::move, "A19;A31", 35, 35, 0, -999, T::none, 0.7f, "E3", "Drawer", true, ""},
        {"Picture1", A::rotate, "A15", 45, 45, -25, 0.01f, T::none, 1, "", "", false, ""},
        {"Picture2", A::rotate, "A16", 45, 45, 15, 0.01f, T::none, 1, "", "", false, ""},
        {"Picture3", A::rotate, "A14", 45, 45, -15, 0.01f, T::none, 1, "", "", false, ""},
        {"Rocket", A::move, "A29;A36", 35, 35, 90, 90, T::none, 1, "E12", "", false, ""},
        {"PalmTree", A::move, "A10", 45, 45, 0, -999, T::none, 1, "E6", "", false, ""},
        {"BabyMonitor", A::move, "A12", 35, 35, 0, -999, T::none, 1, "E14", "", false, ""},
        {"PictureFrame", A::move, "A13", 35, 35, 0, 0.01f, T::none, 1, "E15", "", false, ""},
    };
    const ItemTable& t = table(1);
    // This has to be an ASSERT: the loop below steps through rows by index, and a longer table
    // would read past the end of the array.
    ASSERT_EQ(t.size(), std::size(rows));
    std::size_t i = 0;
    for (const auto& [key, r] : t) {
        // Rows are paired by position, not looked up by key, so the test also fixes the table's
        // order. One row out of place makes the rows after it fail as well, so look at the first
        // failure.
        const Row& e = rows[i++];
        SCOPED_TRACE(e.key);
        EXPECT_EQ(key, e.key);
        EXPECT_EQ(r.ACTION, e.action);
        EXPECT_EQ(r.START_POS_ANCHORS, e.start);
        EXPECT_EQ(r.SCALE.x, e.sx);
        EXPECT_EQ(r.SCALE.y, e.sy);
        EXPECT_EQ(r.START_ROT, e.startRot);
        // Exact comparison works for the float fields because both sides come from the same
        // literals with no arithmetic between them. That is why 0.01f and 0.6f are written with
        // the f suffix.
        EXPECT_EQ(r.END_ROT, e.endRot);
        EXPECT_EQ(r.TOOL, e.tool);
        EXPECT_EQ(r.END_SCALE_FACTOR, e.factor);
        EXPECT_EQ(r.END_POS_ANCHOR, e.end);
        EXPECT_EQ(r.ITEM_HOLDER, e.holder);
        EXPECT_EQ(r.DESTROY_WITH_I_H, e.withHolder);
        EXPECT_EQ(r.ITEMS_LIST, e.list);
        EXPECT_EQ(r.END_POS_ANCHOR2, "");
        EXPECT_EQ(r.PREFAB2, "");
    }
}

TEST(ItemsData, ActionGroupsOfRoomsTwoToEight) {
    for (const auto& [room, gs] : groups()) {
        const ItemTable& t = table(room);
        std::size_t total = 0;
        for (const Group& g : gs) {
            // Comparing whole vectors catches missing, extra and reordered keys within an action,
            // but says nothing about an action that has no group for this room. The total after
            // the loop covers that: one stray hide row in room 2 would make the table 28 rows
            // against a total of 27.
            EXPECT_EQ(keysOf(t, g.action), g.keys) << "room " << room << " " << toString(g.action);
            total += g.keys.size();
        }
        EXPECT_EQ(total, t.size()) << "room " << room << ": rows with an action outside the groups";
        for (const auto& [k, r] : t)
            if (r.ACTION == A::clean) {
                // The expected tool comes from the key's name, so a "Dirt" row carrying the sponge
                // fails here even though sponge is a valid tool for a clean row.
                EXPECT_EQ(r.TOOL, toolOfKey(k)) << "room " << room << " " << k;
            }
    }
    // Room 1 in the same form.
    const ItemTable& t1 = table(1);
    EXPECT_EQ(keysOf(t1, A::clean), (std::vector<std::string>{"Cobweb*1", "Cobweb*2", "Stain*1", "Stain*2", "Dirt*1", "Dirt*2"}));
    EXPECT_EQ(keysOf(t1, A::rotate), (std::vector<std::string>{"Picture1", "Picture2", "Picture3"}));
}

TEST(ItemsData, HoldersAndTheItemsThatNameThem) {
    // Here list is the text stored on the holder's row, while items are the keys of the rows that
    // name the holder, in table order. The two orders may differ: room 1's list starts with
    // Benkica, its rows with Sweater. withHolder is the one flag value expected of all those rows.
    struct Holder {
        int room;
        const char* key;
        A action;
        const char* list;
        std::vector<std::string> items;
        bool withHolder;
    };
    const Holder holders[] = {
        {1,
         "Drawer",
         A::eraseSprite,
         "Benkica;Sweater;Sock2;Sock1;Shorts",
         {"Sweater", "Benkica", "Sock2", "Sock1", "Shorts"},
         true},
        {2,
         "Door",
         A::eraseSprite,
         "HairCurlers;HairBrushRound;HairGel;HairDryer;HairBrushFlat",
         {"HairCurlers", "HairBrushRound", "HairGel", "HairDryer", "HairBrushFlat"},
         true},
        {2,
         "DoorWashingMachine_A",
         A::changeSprite,
         "Shorts;Sweater;Benkica;Sock1;Sock2",
         {"Shorts", "Sweater", "Benkica", "Sock1", "Sock2"},
         false},
        {3, "Door_A", A::changeSprite, "Cup;Cup2_B;Plate_B", {"Cup", "Cup2_A", "Plate_A"}, true},
        {3, "BreadBoxLid_A", A::changeSprite, "Bread", {"Bread"}, true},
        {6,
         "ToyChestLid_A",
         A::changeSprite,
         "Ball;RubberDucky;Airplane;LetterBricks;Car;Elephant;Octopuss",
         {"LetterBricks", "Ball", "RubberDucky", "Airplane", "Car", "Elephant", "Octopuss"},
         true},
        {7, "Drawer", A::eraseSprite, "Shorts;Sock1;Sock2;Sock3;Sock4", {"Shorts", "Sock1", "Sock2", "Sock3", "Sock4"}, true},
        {8, "Drawer", A::eraseSprite, "Bracelete;Necklace;Tiara", {"Bracelete", "Necklace", "Tiara"}, true},
        {8,
         "Door_A",
         A::changeSprite,
         "Comb;Wig2;Wig1;HairStraightener;HairCurlers;HairDryer;HairBrushFlat;HairBrushRound;Powder",
         {"Powder", "HairBrushRound", "HairBrushFlat", "HairDryer", "HairCurlers", "HairStraightener", "Wig1", "Wig2", "Comb"},
         true},
    };
    std::map<int, std::set<std::string>> holderKeys;
    for (const Holder& h : holders) {
        SCOPED_TRACE(std::to_string(h.room) + " " + h.key);
        // Gathered for the sweep at the end of the test, which uses this map to find holders or
        // references that the list above doesn't have.
        holderKeys[h.room].insert(h.key);
        const ItemTable& t = table(h.room);
        const ItemData* row = t.find(h.key);
        // Stops the test if the row is missing, because the pointer is dereferenced right below.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->ACTION, h.action);
        EXPECT_EQ(row->ITEMS_LIST, h.list);
        std::vector<std::string> naming;
        for (const auto& [k, r] : t)
            if (r.ITEM_HOLDER == h.key) {
                naming.push_back(k);
                EXPECT_EQ(r.DESTROY_WITH_I_H, h.withHolder) << k;
                // An item can only go into a holder if it is moved there, so rows of the other
                // actions may not name one.
                EXPECT_TRUE(r.ACTION == A::move || r.ACTION == A::moveAndChangeSprite) << k;
            }
        EXPECT_EQ(naming, h.items);
        // What placing the items records ("_A" names as their "_B" look) is exactly the list, as a set.
        std::set<std::string> recorded, listed;
        // Traced for room 3's Door_A: the rows Cup, Cup2_A and Plate_A become Cup, Cup2_B and
        // Plate_B, which are the three names in its list. An "_A" name left in a holder's list
        // would fail here, since the item carries its "_B" name once it is placed.
        for (const std::string& k : naming) recorded.insert(tidyName(itemNameOfKey(k)));
        for (const std::string& s : splitList(h.list, false)) listed.insert(s);
        EXPECT_EQ(recorded, listed);
    }
    // No other row is a holder or names one.
    for (int n = 1; n <= 8; ++n)
        for (const auto& [k, r] : table(n)) {
            // Indexing the map creates an empty set for a room without holders, such as 4 or 5, so
            // a list that turns up there is reported instead of throwing.
            if (!r.ITEMS_LIST.empty()) {
                EXPECT_TRUE(holderKeys[n].count(k)) << "room " << n << " " << k;
            }
            if (!r.ITEM_HOLDER.empty()) {
                // The lookup uses the same room's set, so naming a holder that exists only in
                // another room fails too.
                EXPECT_TRUE(holderKeys[n].count(r.ITEM_HOLDER)) << "room " << n << " " << k;
            }
            // The flag has no meaning without a holder, so a row with none must leave it false.
            if (r.ITEM_HOLDER.empty()) {
                EXPECT_FALSE(r.DESTROY_WITH_I_H) << "room " << n << " " << k;
            }
        }
}

// Two like items may go to either of two anchors, so the rows mirror each other: in room 3,
// Cactus*1 ends at E2 with E3 as its second choice, and Cactus*2 has them the other way round.
// PREFAB2 is the partner's template name without a suffix. Both cacti therefore say "Cactus",
// while FlowerPot1 names FlowerPot2.
TEST(ItemsData, AlternativeEndAnchorsComeInPairs) {
    struct Alt {
        int room;
        const char* key;
        const char* end;
        const char* end2;
        const char* prefab2;
    };
    const Alt alts[] = {
        {3, "Cactus*1", "E2", "E3", "Cactus"},
        {3, "Cactus*2", "E3", "E2", "Cactus"},
        {4, "Cactus*1", "E9", "E10", "Cactus"},
        {4, "Cactus*2", "E10", "E9", "Cactus"},
        {4, "CoffeeCup*1", "E14", "E15", "CoffeeCup"},
        {4, "CoffeeCup*2", "E15", "E14", "CoffeeCup"},
        {6, "FlowerPot1", "E3", "E4", "FlowerPot2"},
        {6, "FlowerPot2", "E4", "E3", "FlowerPot1"},
        {6, "Lego1", "E5", "E6", "Lego2"},
        {6, "Lego2", "E6", "E5", "Lego1"},
        {6, "TeaCup1", "E11", "E12", "TeaCup2"},
        {6, "TeaCup2", "E12", "E11", "TeaCup1"},
    };
    std::set<std::pair<int, std::string>> listed;
    for (const Alt& a : alts) {
        SCOPED_TRACE(std::to_string(a.room) + " " + a.key);
        // Recorded before the row is looked up, for the reverse check below. There a row with
        // either alternative field filled must be in this set, and since listed rows have both
        // fields compared, a half-filled pair can't pass.
        listed.insert({a.room, a.key});
        const ItemData* r = table(a.room).find(a.key);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ACTION, A::move);
        EXPECT_EQ(r->END_POS_ANCHOR, a.end);
        EXPECT_EQ(r->END_POS_ANCHOR2, a.end2);
        EXPECT_EQ(r->PREFAB2, a.prefab2);
    }
    for (int n = 1; n <= 8; ++n)
        for (const auto& [k, r] : table(n))
            if (!r.END_POS_ANCHOR2.empty() || !r.PREFAB2.empty()) {
                EXPECT_TRUE(listed.count({n, k})) << "room " << n << " " << k;
            }
}

TEST(ItemsData, FixedRowsOfRoomsTwoToEight) {
    // A sample of rows with every field except the tool, which the loop expects to be none, so a
    // clean row can't be added here without a new column. The braces are filled by position.
    struct Row {
        int room;
        const char* key;
        A action;
        const char* start;
        float sx, sy;
        int startRot;
        float endRot;
        float factor;
        const char* end;
        const char* holder;
        bool withHolder;
        const char* list;
        const char* end2;
        const char* prefab2;
    };
    const Row rows[] = {
        {2, "DoorWashingMachine_A", A::changeSprite, "A34", 40, 40, 0, 90, 1, "E11", "", false,
         "Shorts;Sweater;Benkica;Sock1;Sock2", "", ""},
        {2, "Shorts", A::move, "A11", 36, 36, 0, -999, 0.701f, "E1", "DoorWashingMachine_A", false, "", "", ""},
        {2, "HairCurlers", A::move, "A22;A36", 36, 36, 0, -999, 0.001f, "E12", "Door", true, "", "", ""},
        {3, "AppleBad*1", A::dispose, "A7", 42, 42, 0, -999, 1, "", "", false, "", "", ""},
        {3, "Door_A", A::changeSprite, "A19", 35, 35, 90, 0.01f, 1, "E6", "", false, "Cup;Cup2_B;Plate_B", "", ""},
        {3, "Cup2_A", A::moveAndChangeSprite, "A21", 35, 35, 90, -1, 1, "E8", "Door_A", true, "", "", ""},
        {3, "Cactus*1", A::move, "A14", 36, 36, 0, -999, 1, "E2", "", false, "", "E3", "Cactus"},
        {3, "Cactus*2", A::move, "A15", 36, 36, 0, -999, 1, "E3", "", false, "", "E2", "Cactus"},
        {4, "Picture1", A::rotate, "A7", 30, 32, 0, 8, 1, "", "", false, "", "", ""},
        {4, "Crown", A::rotate, "A12", 36, 36, -15, 10, 1, "", "", false, "", "", ""},
        {5, "Scissors_A", A::moveAndChangeSprite, "A5", 45, 45, 0, 91, 1, "E1", "", false, "", "", ""},
        {5, "BrownBook_A", A::moveAndChangeSprite, "A42", 45, 45, 0, 0.01f, 1.2f, "E15", "", false, "", "", ""},
        {5, "Curtain", A::eraseSprite, "A40", 110, 110, 0, -999, 1, "", "", false, "", "", ""},
        {6, "FlowerPot1", A::move, "A24;A25", 35, 35, -90, -90, 1, "E3", "", false, "", "E4", "FlowerPot2"},
        {6, "FlowerPot2", A::move, "A26;A27", 35, 35, -90, -90, 1, "E4", "", false, "", "E3", "FlowerPot1"},
        {6, "Book_A", A::moveAndChangeSprite, "A47", 35, 35, 0, 0, 1, "E20", "", false, "", "", ""},
    };
    for (const Row& e : rows) {
        SCOPED_TRACE(std::to_string(e.room) + " " + e.key);
        const ItemData* r = table(e.room).find(e.key);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ACTION, e.action);
        EXPECT_EQ(r->START_POS_ANCHORS, e.start);
        EXPECT_EQ(r->SCALE.x, e.sx);
        EXPECT_EQ(r->SCALE.y, e.sy);
        EXPECT_EQ(r->START_ROT, e.startRot);
        // The sample includes end rotations of -1 and 0, which are real angles. Neither may be
        // confused with the -999 marker.
        EXPECT_EQ(r->END_ROT, e.endRot);
        EXPECT_EQ(r->TOOL, T::none);
        EXPECT_EQ(r->END_SCALE_FACTOR, e.factor);
        EXPECT_EQ(r->END_POS_ANCHOR, e.end);
        EXPECT_EQ(r->ITEM_HOLDER, e.holder);
        EXPECT_EQ(r->DESTROY_WITH_I_H, e.withHolder);
        EXPECT_EQ(r->ITEMS_LIST, e.list);
        EXPECT_EQ(r->END_POS_ANCHOR2, e.end2);
        EXPECT_EQ(r->PREFAB2, e.prefab2);
    }
}

// Patterns that every row follows, in every room.
TEST(ItemsData, EveryRowFollowsTheRoomPatterns) {
    // These rows change size when placed although they have no holder, like room 5's BrownBook_A
    // with its factor of 1.2. A new row of that kind has to be listed here, or the scale factor
    // check below refuses it.
    const std::set<std::pair<int, std::string>> books = {
        {5, "GreenBook_A"}, {5, "BlueBook_A"}, {5, "BrownBook_A"}, {8, "GreenBook_A"}, {8, "PinkBook_A"}};
    for (int n = 1; n <= 8; ++n)
        for (const auto& [k, r] : table(n)) {
            SCOPED_TRACE("room " + std::to_string(n) + " " + k);
            EXPECT_NE(r.ACTION, A::hide);
            EXPECT_NE(r.ACTION, A::none);
            EXPECT_FALSE(r.START_POS_ANCHORS.empty());
            if (r.ACTION == A::clean) {
                EXPECT_TRUE(r.TOOL == T::duster || r.TOOL == T::brush || r.TOOL == T::sponge);
            } else {
                EXPECT_EQ(r.TOOL, T::none);
            }
            // Comparing the two conditions for equality checks both directions: a placed item
            // without an end anchor fails, and so does a rotated, cleaned, disposed or erased one
            // that has an anchor.
            EXPECT_EQ(placedAction(r.ACTION), !r.END_POS_ANCHOR.empty());
            // Room 1 is left out of these ranges because its rows are compared value by value
            // above.
            if (n >= 2) {
                // Only room 5's Curtain is exempt, as its scale of 110 is far outside 21 to 55.
                // Both halves are needed so that a "Curtain" in another room would still be
                // checked.
                if (k != "Curtain" || n != 5) {
                    EXPECT_TRUE(r.SCALE.x >= 21 && r.SCALE.x <= 55) << r.SCALE.x;
                    EXPECT_TRUE(r.SCALE.y >= 21 && r.SCALE.y <= 55) << r.SCALE.y;
                }
                EXPECT_TRUE(r.START_ROT >= -90 && r.START_ROT <= 148) << r.START_ROT;
                if (r.END_SCALE_FACTOR != 1.0f) {
                    EXPECT_TRUE(!r.ITEM_HOLDER.empty() || books.count({n, k})) << r.END_SCALE_FACTOR;
                }
            }
        }
}

// Every anchor that a row names is in the room's layout, inside the picture; start anchors are not shared and
// no end anchor is the main end anchor of two rows.
TEST(ItemsData, AnchorsExistInsideThePicture) {
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE("room " + std::to_string(n));
        // Rebuilt for each room, because names such as A1 recur from room to room with other
        // positions. Only the direct children of the layout are read, so an anchor nested deeper
        // would be reported as missing.
        std::map<std::string, std::pair<float, float>> anchors;
        const nlohmann::json layout = readJson("layouts/room" + std::to_string(n) + ".json");
        for (const auto& c : layout["children"]) {
            const auto& pos = c["rect"]["pos"];
            anchors[c["name"].get<std::string>()] = {pos[0].get<float>(), pos[1].get<float>()};
        }
        // A missing anchor is recorded without ending the test, so one run lists them all. The
        // early return is needed because the end iterator must not be dereferenced.
        auto check = [&](const std::string& a, const std::string& key) {
            auto it = anchors.find(a);
            if (it == anchors.end()) {
                ADD_FAILURE() << key << ": no anchor " << a;
                return;
            }
            const auto [x, y] = it->second;
            EXPECT_TRUE(x >= -860 && x <= 860 && y >= -330 && y <= 400) << key << " " << a << " at " << x << "," << y;
        };
        std::map<std::string, std::string> startUser, endUser;
        for (const auto& [k, r] : table(n)) {
            for (const std::string& a : splitList(r.START_POS_ANCHORS, true)) {
                check(a, k);
                EXPECT_EQ(a.rfind('A', 0), 0u) << k << " " << a;
                // emplace leaves an existing entry alone and returns it with fresh set to false,
                // so it->second is the row that took the anchor first and the message can name
                // both. Sharing a start anchor would let two items be built on the same spot.
                auto [it, fresh] = startUser.emplace(a, k);
                EXPECT_TRUE(fresh) << a << " is listed by " << it->second << " and " << k;
            }
            if (!r.END_POS_ANCHOR.empty()) {
                check(r.END_POS_ANCHOR, k);
                EXPECT_EQ(r.END_POS_ANCHOR.rfind('E', 0), 0u) << k;
                auto [it, fresh] = endUser.emplace(r.END_POS_ANCHOR, k);
                EXPECT_TRUE(fresh) << r.END_POS_ANCHOR << " ends " << it->second << " and " << k;
            }
            // Second anchors are checked for existence but not for sharing, since each one is
            // meant to be the partner row's main anchor.
            for (const std::string& a : splitList(r.END_POS_ANCHOR2, false)) check(a, k);
        }
    }
}

// Every template a room can ask for exists, with art that exists.
TEST(ItemsData, TemplatesAndArtExist) {
    tr::test::TestGame g;
    // The resources belong to the game object above, so g has to stay alive for the whole test. No
    // room needs to be opened to read templates.
    Resources& res = g.driver->game().resources;
    for (int n = 1; n <= 8; ++n) {
        const std::string base = "Items/Room" + std::to_string(n) + "/";
        // A set, because several rows lead to one template: Cobweb*1 and Cobweb*2 are both built
        // from "Cobweb" and are checked once.
        std::set<std::string> names;
        for (const auto& [k, r] : table(n)) {
            const std::string name = itemNameOfKey(k);
            names.insert(name);
            // The tidy look is a template of its own, so Pillow_A also requires Pillow_B.
            // Alternative prefabs are added for the same reason.
            if (name.find("_A") != std::string::npos) names.insert(tidyName(name));
            for (const std::string& p : splitList(r.PREFAB2, false)) names.insert(p);
        }
        for (const std::string& name : names) {
            SCOPED_TRACE(base + name);
            if (!res.hasTemplate(base + name)) {
                ADD_FAILURE() << "no template";
                // Skips the content checks for a missing template but goes on to the next name, so
                // all gaps show up in one run.
                continue;
            }
            const nlohmann::json& j = res.templateJson(base + name);
            EXPECT_TRUE(j.contains("sprite")) << "an item needs its sprite";
            EXPECT_TRUE(j.contains("collider")) << "an item needs its collision shape";
            // The order matters: on a const json object, indexing an absent key is not allowed, so
            // contains has to be tested first.
            EXPECT_TRUE(j.contains("components") && j["components"].contains("Item"));
            std::vector<std::string> art;
            collectArt(j, art);
            EXPECT_FALSE(art.empty());
            // Names that begin with "emoji:" do not stand for a file under art, so only the others
            // are looked up on disk.
            for (const std::string& a : art)
                if (a.rfind("emoji:", 0) != 0) {
                    EXPECT_TRUE(std::filesystem::exists(assetPath("art/" + a))) << a;
                }
        }
    }
}

TEST(ItemsData, RoomToolsAreTheSameThreeEverywhere) {
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(CleaningTool::ReturnRoomTools(n), (std::array<T, 3>{T::duster, T::brush, T::sponge})) << n;
    // Rooms out of range return three none values, so a caller gets a full array and no error.
    for (int n : {0, 9, -3}) EXPECT_EQ(CleaningTool::ReturnRoomTools(n), (std::array<T, 3>{T::none, T::none, T::none})) << n;
}

TEST(ItemsData, FreshItemDefaults) {
    // Built on its own, with no game object behind it, so this test reads plain fields only.
    const Item it;
    EXPECT_EQ(it.SnapItemOffset, 1.13f);
    EXPECT_EQ(it.endScaleFactor, 1.0f);
    EXPECT_EQ(it.itemActionType, A::rotate);
    // The flags are joined with "or", so the check fails if any one of the five starts out true,
    // without telling which.
    EXPECT_FALSE(it.bTaskCompleted || it.bDrag || it.bMovingBack || it.bRotated || it.destroyWithItemHolder);
    EXPECT_EQ(
        it.itemHolder + it.DepnedentItemsList + it.ContainingItemsList + it.alternativePrefabsName + it.selectedAltPrefabName,
        "");
    EXPECT_TRUE(it.alternativeEndPositions.empty());
    EXPECT_FALSE(it.EndPosition);
    EXPECT_EQ(it.x, 0.0f);
    EXPECT_EQ(it.y, 0.0f);
}

// The row values as the room scene hands them to the items: -999 stands for the start rotation, nothing else
// does; end anchors only for the placed kinds.
TEST(ItemsData, RowsReachTheBuiltItems) {
    tr::test::TestGame g;
    g.room(1);
    // Finds the built item for a row key by looking under each start anchor the row may have
    // drawn. Searching by name alone would not do, because Cobweb*1 and Cobweb*2 are both called
    // "Cobweb"; their anchor lists don't overlap, so the anchor tells them apart. The key must
    // exist in room 1, as the looked-up row is dereferenced unchecked.
    auto itemOn = [&](const std::string& key) -> Item* {
        for (const std::string& a : splitList(ItemsData::tableOf(1)->find(key)->START_POS_ANCHORS, true))
            if (GameObject* anchor = g.find("ImageBG/Room1/" + a))
                if (anchor->childCount() > 0)
                    if (Item* it = anchor->child(0)->GetComponent<Item>(); it && anchor->child(0)->name() == itemNameOfKey(key))
                        return it;
        return nullptr;
    };
    struct Case {
        const char* key;
        // Cobweb*1 has -999 in its row and so ends at its start angle of -45, and Sweater likewise
        // ends at 0. Picture1 keeps its own 0.01, and the two 90s are written out in their rows.
        float start, end;
    } cases[] = {{"Cobweb*1", -45, -45}, {"Picture1", -25, 0.01f}, {"Drawer", 90, 90}, {"Sweater", 0, 0}, {"Rocket", 90, 90}};
    for (const Case& c : cases) {
        Item* it = itemOn(c.key);
        ASSERT_NE(it, nullptr) << c.key;
        EXPECT_EQ(it->startRotation, c.start) << c.key;
        EXPECT_EQ(it->endRotation, c.end) << c.key;
        // The stored fields are compared exactly, but the object's actual angle is allowed a small
        // rounding difference.
        EXPECT_FLOAT_EQ(it->gameObject().rotation(), c.start) << c.key;
    }
    Item* sweater = itemOn("Sweater");
    EXPECT_EQ(sweater->endScaleFactor, 0.6f);
    EXPECT_EQ(sweater->itemHolder, "Drawer");
    EXPECT_TRUE(sweater->destroyWithItemHolder);
    // Stops here if the anchor reference is empty, since its name is read on the next line.
    ASSERT_TRUE(sweater->EndPosition);
    EXPECT_EQ(sweater->EndPosition->name(), "E1");
    // The building step applies the row's scale alone. The end factor of 0.6 is just stored at
    // this point; had it been applied already, the scale would be 21.
    EXPECT_EQ(sweater->gameObject().localScale().x, 35.0f);
    EXPECT_EQ(itemOn("Drawer")->DepnedentItemsList, "Benkica;Sweater;Sock2;Sock1;Shorts");
    EXPECT_FALSE(itemOn("Picture1")->EndPosition);
    EXPECT_FALSE(itemOn("Cobweb*2")->EndPosition);
    EXPECT_EQ(itemOn("Cobweb*2")->gameObject().layer(), "Tool1Interact");
    EXPECT_EQ(itemOn("Dirt*2")->gameObject().layer(), "Tool2Interact");
    EXPECT_EQ(itemOn("Stain*2")->gameObject().layer(), "Tool3Interact");
}

// Start anchors lists are drawn from evenly: "A27;A28;A33" over many builds lands on each of the three.
TEST(ItemsData, StartAnchorIsDrawnFromTheList) {
    std::map<std::string, int> seen;
    // The seeds are fixed, so a run draws from the same set of games each time. Each seed gets a
    // fresh game, because the anchor is chosen while the room is built.
    for (unsigned seed = 1; seed <= 24; ++seed) {
        tr::test::TestGame g(seed);
        g.prefs().SetInt("TUTORIAL", 1);
        g.cmd("room 1");
        g.frames(1);
        GameObject* sock = g.find("Sock1");
        ASSERT_NE(sock, nullptr);
        seen[sock->parent()->name()] += 1;
        EXPECT_EQ(g.find("Drawer")->parent()->name(), "A11");  // a single anchor always
    }
    // Three distinct names, each of which must be one of the listed anchors, means that all three
    // were used.
    EXPECT_EQ(seen.size(), 3u);
    for (const auto& [a, n] : seen) {
        EXPECT_TRUE(a == "A27" || a == "A28" || a == "A33") << a;
        // An even draw would put 8 of the 24 builds on each anchor. Asking for at least 3 leaves
        // room for chance but still catches a choice that strongly favours one entry.
        EXPECT_GE(n, 3) << a;
    }
}
