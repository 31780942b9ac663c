// Room 4: the living room.
#include "room/content/ItemsData.h"

namespace tr {

// Adds one room's items to the caller's table, one add call per item, pairing a string key with a
// braced record of settings. The calls run in groups by action, from cleaning and disposal through
// moving and sprite changes to rotation, and the action decides which other fields are filled in.
// Anchors are plain labels such as "A20" or "E4" with no coordinates here, so they must agree with
// the labels in the room's layout. The table is neither read nor cleared, so a second call on the
// same table would pass the same keys again.
void FillRoom4(ItemTable& t) {
    using A = ItemActionType;
    using T = ToolType;
    // Cleaning entries set TOOL and leave out the end fields, as they have no destination to
    // describe. The initialisers are designated, so C++ requires the fields in the order the
    // struct declares them: TOOL cannot be moved ahead of SCALE, for instance. A field left out,
    // such as START_ROT here, takes the struct's default.
    t.add("Cobweb*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A1", .SCALE = {40, 40}, .TOOL = T::duster});
    t.add("Cobweb*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A3", .SCALE = {30, 30}, .START_ROT = 45, .TOOL = T::duster});
    // One string holds two labels, split by a semicolon with no space. A4 and A5 both belong to
    // this stain, and no other item in the room starts at either of them.
    t.add("Stain*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A4;A5", .SCALE = {35, 35}, .START_ROT = -20, .TOOL = T::sponge});
    t.add("Stain*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A6", .SCALE = {30, 30}, .START_ROT = 80, .TOOL = T::sponge});
    t.add("Dirt*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A9;A10", .SCALE = {40, 30}, .TOOL = T::brush});
    t.add("Dirt*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A11", .SCALE = {36, 28}, .START_ROT = -10, .TOOL = T::brush});
    // The number after the star keeps two keys apart while the text before it stays the same, so
    // both apples share "AppleBad" but can differ in anchor, scale and rotation.
    t.add("AppleBad*1", {.ACTION = A::dispose, .START_POS_ANCHORS = "A20", .SCALE = {40, 40}, .START_ROT = 20});
    t.add("AppleBad*2", {.ACTION = A::dispose, .START_POS_ANCHORS = "A36", .SCALE = {38, 38}, .START_ROT = -45});
    t.add("Paper", {.ACTION = A::dispose, .START_POS_ANCHORS = "A18", .SCALE = {36, 36}, .START_ROT = -30});
    t.add("CrumpledPaper1*1", {.ACTION = A::dispose, .START_POS_ANCHORS = "A25", .SCALE = {36, 36}});
    t.add("CrumpledPaper1*2", {.ACTION = A::dispose, .START_POS_ANCHORS = "A33", .SCALE = {34, 34}, .START_ROT = 90});
    t.add("BananaBad", {.ACTION = A::dispose, .START_POS_ANCHORS = "A28", .SCALE = {36, 36}, .START_ROT = 30});
    // The two cactus entries mirror each other: this one names E9 first and E10 second, the next
    // names E10 first and E9 second. A change to either anchor therefore has to be made in both.
    // PREFAB2 holds "Cactus", the key without its star and number, so the same text fits either
    // copy.
    t.add("Cactus*1", {.ACTION = A::move,
                       .START_POS_ANCHORS = "A22",
                       .SCALE = {36, 36},
                       .END_POS_ANCHOR = "E9",
                       .END_POS_ANCHOR2 = "E10",
                       .PREFAB2 = "Cactus"});
    t.add("Cactus*2", {.ACTION = A::move,
                       .START_POS_ANCHORS = "A40",
                       .SCALE = {36, 36},
                       .END_POS_ANCHOR = "E10",
                       .END_POS_ANCHOR2 = "E9",
                       .PREFAB2 = "Cactus"});
    // Start and end rotation are set separately: -90 at A24, then 0.01f at E11. With no second
    // anchor or PREFAB2, E11 is the one end position named for this candle.
    t.add("CandleBlue", {.ACTION = A::move,
                         .START_POS_ANCHORS = "A24",
                         .SCALE = {36, 36},
                         .START_ROT = -90,
                         .END_ROT = 0.01f,
                         .END_POS_ANCHOR = "E11"});
    t.add("CandleWhite", {.ACTION = A::move,
                          .START_POS_ANCHORS = "A34",
                          .SCALE = {36, 36},
                          .START_ROT = 80,
                          .END_ROT = 0.01f,
                          .END_POS_ANCHOR = "E12"});
    t.add("TeddyBear", {.ACTION = A::move,
                        .START_POS_ANCHORS = "A21",
                        .SCALE = {36, 36},
                        .START_ROT = -60,
                        .END_ROT = 0.01f,
                        .END_POS_ANCHOR = "E4"});
    // E14 and E15 are crossed between the two cups in the same way as the cactus spots, so these
    // entries also have to be edited as a pair.
    t.add("CoffeeCup*1", {.ACTION = A::move,
                          .START_POS_ANCHORS = "A26",
                          .SCALE = {36, 36},
                          .END_POS_ANCHOR = "E14",
                          .END_POS_ANCHOR2 = "E15",
                          .PREFAB2 = "CoffeeCup"});
    t.add("CoffeeCup*2", {.ACTION = A::move,
                          .START_POS_ANCHORS = "A35",
                          .SCALE = {36, 36},
                          .END_POS_ANCHOR = "E15",
                          .END_POS_ANCHOR2 = "E14",
                          .PREFAB2 = "CoffeeCup"});
    t.add("Kitty", {.ACTION = A::move, .START_POS_ANCHORS = "A38", .SCALE = {36, 36}, .END_ROT = 0.01f, .END_POS_ANCHOR = "E16"});
    // In this room the _A ending appears on exactly the keys whose action changes the sprite. The
    // record has no field naming the new sprite, so the ending is part of the key and should not
    // be dropped as decoration.
    t.add("Blanket_A", {.ACTION = A::moveAndChangeSprite,
                        .START_POS_ANCHORS = "A31",
                        .SCALE = {36, 36},
                        .START_ROT = 10,
                        .END_ROT = 0.01f,
                        .END_POS_ANCHOR = "E3"});
    t.add("BookBlue_A", {.ACTION = A::moveAndChangeSprite,
                         .START_POS_ANCHORS = "A23",
                         .SCALE = {36, 36},
                         .START_ROT = -20,
                         .END_ROT = 0.01f,
                         .END_POS_ANCHOR = "E6"});
    t.add("BookPink_A", {.ACTION = A::moveAndChangeSprite,
                         .START_POS_ANCHORS = "A32",
                         .SCALE = {36, 36},
                         .START_ROT = 25,
                         .END_ROT = 0.01f,
                         .END_POS_ANCHOR = "E7"});
    t.add("Doily_A", {.ACTION = A::moveAndChangeSprite,
                      .START_POS_ANCHORS = "A27",
                      .SCALE = {36, 36},
                      .START_ROT = -15,
                      .END_ROT = 0.01f,
                      .END_POS_ANCHOR = "E8"});
    t.add("Flowers_A", {.ACTION = A::moveAndChangeSprite,
                        .START_POS_ANCHORS = "A30",
                        .SCALE = {36, 36},
                        .START_ROT = -80,
                        .END_ROT = 0.01f,
                        .END_POS_ANCHOR = "E5"});
    t.add("WheelScrew_A", {.ACTION = A::moveAndChangeSprite,
                           .START_POS_ANCHORS = "A29",
                           .SCALE = {36, 36},
                           .START_ROT = 30,
                           .END_ROT = 0.01f,
                           .END_POS_ANCHOR = "E13"});
    t.add("Cushion_A", {.ACTION = A::moveAndChangeSprite,
                        .START_POS_ANCHORS = "A19",
                        .SCALE = {36, 36},
                        .START_ROT = -35,
                        .END_ROT = 0.01f,
                        .END_POS_ANCHOR = "E2"});
    // This sprite change involves no move action, yet the entry still names an end anchor. With E1
    // used here, E1 to E16 are each the first end anchor of exactly one item, so another placed
    // item needs a new label.
    t.add("Curtain_A",
          {.ACTION = A::changeSprite, .START_POS_ANCHORS = "A17", .SCALE = {45, 45}, .END_ROT = 0.01f, .END_POS_ANCHOR = "E1"});
    // Rotated items stay where they are, so they have a start anchor and no end anchor. This one
    // leaves the start rotation at its default and ends at 8, so the finished angle is not near
    // zero.
    t.add("Picture1", {.ACTION = A::rotate, .START_POS_ANCHORS = "A7", .SCALE = {30, 32}, .END_ROT = 8});
    t.add("Picture2", {.ACTION = A::rotate, .START_POS_ANCHORS = "A8", .SCALE = {36, 36}, .START_ROT = 20, .END_ROT = 0.01f});
    t.add("Lamp1", {.ACTION = A::rotate, .START_POS_ANCHORS = "A13", .SCALE = {36, 36}, .START_ROT = -25, .END_ROT = 0.01f});
    t.add("Lamp3", {.ACTION = A::rotate, .START_POS_ANCHORS = "A14", .SCALE = {36, 36}, .START_ROT = 30, .END_ROT = 0.01f});
    t.add("Chandelier", {.ACTION = A::rotate, .START_POS_ANCHORS = "A15", .SCALE = {40, 40}, .START_ROT = 20, .END_ROT = 0.01f});
    // The rotation goes from -15 to 10, a difference of 25. Replacing 10 with the 0.01f used by
    // its neighbours would change the final pose.
    t.add("Crown", {.ACTION = A::rotate, .START_POS_ANCHORS = "A12", .SCALE = {36, 36}, .START_ROT = -15, .END_ROT = 10});
    t.add("VaseAndFlowers",
          {.ACTION = A::rotate, .START_POS_ANCHORS = "A16", .SCALE = {36, 36}, .START_ROT = -30, .END_ROT = 0.01f});
}

}  // namespace tr
