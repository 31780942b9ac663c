// Room 1: the bedroom.
#include "room/content/ItemsData.h"

namespace tr {

// Adds 24 rows, in the order a walk over the table meets them. ItemsData::Init fills a table only
// while it is empty; a second run on the same table would replace rows in place and leave the size
// at 24. A field left out takes the default from ItemRow: START_ROT 0, END_ROT -999, TOOL none,
// END_SCALE_FACTOR 1 and empty text.
void FillRoom1(ItemTable& t) {
    using A = ItemActionType;
    using T = ToolType;
    // The star and number keep the keys apart, since a second plain "Cobweb" would replace the
    // first; itemNameOfKey cuts both back to Cobweb. "A1;A3" splits into two start anchors, "A2"
    // in the next row into one.
    t.add("Cobweb*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A1;A3", .SCALE = {40, 40}, .START_ROT = -45, .TOOL = T::duster});
    t.add("Cobweb*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A2", .SCALE = {30, 30}, .START_ROT = 0, .TOOL = T::duster});
    t.add("Stain*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A4;A5", .SCALE = {35, 35}, .START_ROT = -170, .TOOL = T::sponge});
    t.add("Stain*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A6", .SCALE = {30, 30}, .START_ROT = 28, .TOOL = T::sponge});
    // The two scales differ, 40 in x and 30 in y, so the dirt is not sized evenly like the cobwebs
    // and stains above.
    t.add("Dirt*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A7;A9", .SCALE = {40, 30}, .START_ROT = 0, .TOOL = T::brush});
    t.add("Dirt*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A8", .SCALE = {40, 30}, .START_ROT = 0, .TOOL = T::brush});
    // In this table the keys of rows that change their sprite end in _A, and no other key does.
    // tidyName turns this one into Pillow_B, so keep the ending when renaming.
    t.add("Pillow_A", {.ACTION = A::moveAndChangeSprite,
                       .START_POS_ANCHORS = "A18;A34",
                       .SCALE = {35, 35},
                       .END_ROT = 0.01f,
                       .END_POS_ANCHOR = "E2"});
    t.add("Knob_A", {.ACTION = A::moveAndChangeSprite,
                     .START_POS_ANCHORS = "A21;A30",
                     .SCALE = {35, 35},
                     .END_ROT = 0.01f,
                     .END_POS_ANCHOR = "E5"});
    t.add("Blanket_A",
          {.ACTION = A::changeSprite, .START_POS_ANCHORS = "A23", .SCALE = {35, 35}, .END_ROT = 0.01f, .END_POS_ANCHOR = "E7"});
    t.add("LampShade_A",
          {.ACTION = A::changeSprite, .START_POS_ANCHORS = "A25", .SCALE = {35, 35}, .END_ROT = -90, .END_POS_ANCHOR = "E9"});
    // The link between holder and contents is written on both sides: five names in this list, and
    // five rows below with ITEM_HOLDER "Drawer". Adding, renaming or removing one of them means
    // changing both places. The drawer itself has no end anchor, and its rotation is 90 at both
    // ends.
    t.add("Drawer", {.ACTION = A::eraseSprite,
                     .START_POS_ANCHORS = "A11",
                     .SCALE = {37, 35},
                     .START_ROT = 90,
                     .END_ROT = 90,
                     .ITEMS_LIST = "Benkica;Sweater;Sock2;Sock1;Shorts"});
    t.add("Candle", {.ACTION = A::move, .START_POS_ANCHORS = "A24", .SCALE = {35, 35}, .END_ROT = 0.01f, .END_POS_ANCHOR = "E8"});
    t.add("Sweater", {.ACTION = A::move,
                      .START_POS_ANCHORS = "A17;A32",
                      .SCALE = {35, 35},
                      .END_SCALE_FACTOR = 0.6f,
                      .END_POS_ANCHOR = "E1",
                      .ITEM_HOLDER = "Drawer",
                      .DESTROY_WITH_I_H = true});
    t.add("Benkica", {.ACTION = A::move,
                      .START_POS_ANCHORS = "A20",
                      .SCALE = {39, 39},
                      .END_SCALE_FACTOR = 0.7f,
                      .END_POS_ANCHOR = "E4",
                      .ITEM_HOLDER = "Drawer",
                      .DESTROY_WITH_I_H = true});
    t.add("Sock2", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A26;A35",
                    .SCALE = {35, 35},
                    .END_SCALE_FACTOR = 0.7f,
                    .END_POS_ANCHOR = "E10",
                    .ITEM_HOLDER = "Drawer",
                    .DESTROY_WITH_I_H = true});
    // The longest anchor list of this room: it splits into A27, A28 and A33.
    t.add("Sock1", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A27;A28;A33",
                    .SCALE = {45, 45},
                    .END_SCALE_FACTOR = 0.7f,
                    .END_POS_ANCHOR = "E11",
                    .ITEM_HOLDER = "Drawer",
                    .DESTROY_WITH_I_H = true});
    t.add("Shorts", {.ACTION = A::move,
                     .START_POS_ANCHORS = "A19;A31",
                     .SCALE = {35, 35},
                     .END_SCALE_FACTOR = 0.7f,
                     .END_POS_ANCHOR = "E3",
                     .ITEM_HOLDER = "Drawer",
                     .DESTROY_WITH_I_H = true});
    // Rotation is all that differs between start and end, from -25 to 0.01, so the row has no end
    // anchor. The digit does not follow a star, so itemNameOfKey keeps Picture1 whole and the
    // three pictures have three different names.
    t.add("Picture1", {.ACTION = A::rotate, .START_POS_ANCHORS = "A15", .SCALE = {45, 45}, .START_ROT = -25, .END_ROT = 0.01f});
    t.add("Picture2", {.ACTION = A::rotate, .START_POS_ANCHORS = "A16", .SCALE = {45, 45}, .START_ROT = 15, .END_ROT = 0.01f});
    t.add("Picture3", {.ACTION = A::rotate, .START_POS_ANCHORS = "A14", .SCALE = {45, 45}, .START_ROT = -15, .END_ROT = 0.01f});
    t.add("Rocket", {.ACTION = A::move,
                     .START_POS_ANCHORS = "A29;A36",
                     .SCALE = {35, 35},
                     .START_ROT = 90,
                     .END_ROT = 90,
                     .END_POS_ANCHOR = "E12"});
    // END_ROT stays at -999 here and for BabyMonitor, while PictureFrame writes 0.01, though all
    // three have a START_ROT of 0.
    t.add("PalmTree", {.ACTION = A::move, .START_POS_ANCHORS = "A10", .SCALE = {45, 45}, .END_POS_ANCHOR = "E6"});
    t.add("BabyMonitor", {.ACTION = A::move, .START_POS_ANCHORS = "A12", .SCALE = {35, 35}, .END_POS_ANCHOR = "E14"});
    t.add("PictureFrame",
          {.ACTION = A::move, .START_POS_ANCHORS = "A13", .SCALE = {35, 35}, .END_ROT = 0.01f, .END_POS_ANCHOR = "E15"});
}

}  // namespace tr
