// Room 3: the kitchen.
#include "room/content/ItemsData.h"

namespace tr {

// Adds 30 rows. No two rows share a start anchor, and no two share an END_POS_ANCHOR, but the
// numbers have gaps: A12 and E1, for instance, are not used here. Do not take the highest number
// as a count.
void FillRoom3(ItemTable& t) {
    using A = ItemActionType;
    using T = ToolType;
    t.add("Cobweb*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A1;A2", .SCALE = {40, 40}, .START_ROT = -90, .TOOL = T::duster});
    t.add("Cobweb*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A3", .SCALE = {30, 30}, .START_ROT = 10, .TOOL = T::duster});
    t.add("Dirt*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A4;A5", .SCALE = {40, 30}, .TOOL = T::brush});
    t.add("Dirt*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A6", .SCALE = {36, 28}, .START_ROT = -8, .TOOL = T::brush});
    t.add("Stain*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A8;A9", .SCALE = {35, 35}, .START_ROT = 60, .TOOL = T::sponge});
    t.add("Stain*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A10", .SCALE = {30, 30}, .START_ROT = -45, .TOOL = T::sponge});
    // A third stain simply takes the next number. The number only has to make the key unique, and
    // itemNameOfKey gives Stain for all three.
    t.add("Stain*3", {.ACTION = A::clean, .START_POS_ANCHORS = "A11", .SCALE = {28, 28}, .START_ROT = 120, .TOOL = T::sponge});
    // Dispose rows have neither a tool nor an end anchor, only a start place, a size and perhaps a
    // rotation. The room has six of them, spread through the table.
    t.add("AppleBad*1", {.ACTION = A::dispose, .START_POS_ANCHORS = "A7", .SCALE = {42, 42}});
    t.add("AppleBad*2", {.ACTION = A::dispose, .START_POS_ANCHORS = "A32", .SCALE = {40, 40}, .START_ROT = -35});
    // The list writes Cup2_B and Plate_B although the keys below are Cup2_A and Plate_A: these are
    // the names tidyName makes of them. Looking up a listed name directly with find would give
    // nullptr for those two. ITEM_HOLDER in the contents keeps the _A form, "Door_A", so the two
    // directions of the link are spelled differently.
    t.add("Door_A", {.ACTION = A::changeSprite,
                     .START_POS_ANCHORS = "A19",
                     .SCALE = {35, 35},
                     .START_ROT = 90,
                     .END_ROT = 0.01f,
                     .END_POS_ANCHOR = "E6",
                     .ITEMS_LIST = "Cup;Cup2_B;Plate_B"});
    // Only moved, with no change of sprite, so the key has no _A and stands in the holder's list
    // unchanged.
    t.add("Cup", {.ACTION = A::move,
                  .START_POS_ANCHORS = "A35",
                  .SCALE = {36, 36},
                  .START_ROT = -20,
                  .END_ROT = 0.01f,
                  .END_SCALE_FACTOR = 0.8f,
                  .END_POS_ANCHOR = "E7",
                  .ITEM_HOLDER = "Door_A",
                  .DESTROY_WITH_I_H = true});
    // END_ROT is written as -1, which is a value of its own and not the default of -999. The end
    // factor is left at 1, while the cup and plate beside it use 0.8.
    t.add("Cup2_A", {.ACTION = A::moveAndChangeSprite,
                     .START_POS_ANCHORS = "A21",
                     .SCALE = {35, 35},
                     .START_ROT = 90,
                     .END_ROT = -1,
                     .END_POS_ANCHOR = "E8",
                     .ITEM_HOLDER = "Door_A",
                     .DESTROY_WITH_I_H = true});
    t.add("Plate_A", {.ACTION = A::moveAndChangeSprite,
                      .START_POS_ANCHORS = "A39",
                      .SCALE = {36, 36},
                      .START_ROT = 10,
                      .END_ROT = 0.01f,
                      .END_SCALE_FACTOR = 0.8f,
                      .END_POS_ANCHOR = "E9",
                      .ITEM_HOLDER = "Door_A",
                      .DESTROY_WITH_I_H = true});
    t.add("CrumpledPaper*1", {.ACTION = A::dispose, .START_POS_ANCHORS = "A22", .SCALE = {36, 36}, .START_ROT = 30});
    // The two cacti mirror each other: this one has E2 first and E3 as the alternative, the next
    // has E3 first and E2 second. PREFAB2 is "Cactus", the name itemNameOfKey gives for both keys.
    // A changed anchor has to be changed in both rows, or the pair no longer covers the same two
    // places.
    t.add("Cactus*1", {.ACTION = A::move,
                       .START_POS_ANCHORS = "A14",
                       .SCALE = {36, 36},
                       .END_POS_ANCHOR = "E2",
                       .END_POS_ANCHOR2 = "E3",
                       .PREFAB2 = "Cactus"});
    t.add("Cactus*2", {.ACTION = A::move,
                       .START_POS_ANCHORS = "A15",
                       .SCALE = {36, 36},
                       .END_POS_ANCHOR = "E3",
                       .END_POS_ANCHOR2 = "E2",
                       .PREFAB2 = "Cactus"});
    t.add("Vinegar", {.ACTION = A::move,
                      .START_POS_ANCHORS = "A34",
                      .SCALE = {36, 36},
                      .START_ROT = -90,
                      .END_ROT = 0.01f,
                      .END_POS_ANCHOR = "E17"});
    // Numbered copies need not stand together: add compares a key with every row so far, and this
    // one is new even with other rows in between.
    t.add("CrumpledPaper*2", {.ACTION = A::dispose, .START_POS_ANCHORS = "A33", .SCALE = {36, 36}, .START_ROT = -60});
    // A holder with a single item. Without a separator splitList returns one part, "Bread", which
    // is the whole key of the next row.
    t.add("BreadBoxLid_A", {.ACTION = A::changeSprite,
                            .START_POS_ANCHORS = "A20",
                            .SCALE = {36, 36},
                            .START_ROT = -8,
                            .END_ROT = 0.01f,
                            .END_POS_ANCHOR = "E19",
                            .ITEMS_LIST = "Bread"});
    // Points back to the lid by its _A key and sets DESTROY_WITH_I_H, as the contents of Door_A
    // do.
    t.add("Bread", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A37",
                    .SCALE = {36, 36},
                    .START_ROT = 15,
                    .END_ROT = 0.01f,
                    .END_SCALE_FACTOR = 0.7f,
                    .END_POS_ANCHOR = "E20",
                    .ITEM_HOLDER = "BreadBoxLid_A",
                    .DESTROY_WITH_I_H = true});
    t.add("BrokenPlate", {.ACTION = A::dispose, .START_POS_ANCHORS = "A30", .SCALE = {36, 36}, .START_ROT = 20});
    // Starts at 95, slightly past a quarter turn, and ends at 0.01.
    t.add("Salt_A", {.ACTION = A::moveAndChangeSprite,
                     .START_POS_ANCHORS = "A23",
                     .SCALE = {36, 36},
                     .START_ROT = 95,
                     .END_ROT = 0.01f,
                     .END_POS_ANCHOR = "E16"});
    t.add("Heart_A", {.ACTION = A::moveAndChangeSprite,
                      .START_POS_ANCHORS = "A31",
                      .SCALE = {36, 36},
                      .START_ROT = -35,
                      .END_ROT = 0.01f,
                      .END_POS_ANCHOR = "E15"});
    t.add("CuttingBoard_A", {.ACTION = A::moveAndChangeSprite,
                             .START_POS_ANCHORS = "A36",
                             .SCALE = {36, 36},
                             .START_ROT = -15,
                             .END_ROT = 0.01f,
                             .END_POS_ANCHOR = "E18"});
    t.add("BananaBad", {.ACTION = A::dispose, .START_POS_ANCHORS = "A28", .SCALE = {36, 36}, .START_ROT = -70});
    t.add("Fork_A", {.ACTION = A::moveAndChangeSprite,
                     .START_POS_ANCHORS = "A26",
                     .SCALE = {36, 36},
                     .START_ROT = -75,
                     .END_ROT = 0.01f,
                     .END_POS_ANCHOR = "E10"});
    // Ends at -45, not at 0.01 like most sprite-changing rows here. Knife_A has the same end
    // rotation but starts at 45 instead of 40, so the spoon turns through 85 and the knife through
    // 90.
    t.add("Spoon_A", {.ACTION = A::moveAndChangeSprite,
                      .START_POS_ANCHORS = "A24",
                      .SCALE = {36, 36},
                      .START_ROT = 40,
                      .END_ROT = -45,
                      .END_POS_ANCHOR = "E11"});
    t.add("Knife_A", {.ACTION = A::moveAndChangeSprite,
                      .START_POS_ANCHORS = "A38",
                      .SCALE = {36, 36},
                      .START_ROT = 45,
                      .END_ROT = -45,
                      .END_POS_ANCHOR = "E12"});
    t.add("Glowe_A", {.ACTION = A::moveAndChangeSprite,
                      .START_POS_ANCHORS = "A27",
                      .SCALE = {36, 36},
                      .START_ROT = -40,
                      .END_ROT = 0.01f,
                      .END_POS_ANCHOR = "E13"});
    // The last row, and so the last one met when walking the table. A row added after it changes
    // no other row's position, while one inserted higher up shifts all that follow.
    t.add("TeaTowel_A", {.ACTION = A::moveAndChangeSprite,
                         .START_POS_ANCHORS = "A29",
                         .SCALE = {36, 36},
                         .START_ROT = 10,
                         .END_ROT = 0.01f,
                         .END_POS_ANCHOR = "E14"});
}

}  // namespace tr
