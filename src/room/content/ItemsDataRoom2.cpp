// Room 2: the bathroom with the washing machine.
#include "room/content/ItemsData.h"

namespace tr {

// Adds 27 rows. The 20 rows with an end anchor use E1 to E20 once each, so one more placed item
// needs a further anchor to keep them distinct. The six cleaning rows and Door have no end anchor.
void FillRoom2(ItemTable& t) {
    using A = ItemActionType;
    using T = ToolType;
    // START_ROT is left out, which gives the same 0 that room 1 writes out for some of its
    // cleaning rows.
    t.add("Cobweb*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A1;A2", .SCALE = {40, 40}, .TOOL = T::duster});
    t.add("Cobweb*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A3", .SCALE = {32, 32}, .START_ROT = -30, .TOOL = T::duster});
    // Cleaning rows pair cobwebs with the duster, stains with the sponge and dirt with the brush,
    // as in room 1. The other rows of this table keep TOOL at none.
    t.add("Stain*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A4;A5", .SCALE = {35, 35}, .START_ROT = 40, .TOOL = T::sponge});
    t.add("Stain*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A6", .SCALE = {30, 30}, .START_ROT = -70, .TOOL = T::sponge});
    t.add("Dirt*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A7;A8", .SCALE = {40, 30}, .TOOL = T::brush});
    t.add("Dirt*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A9", .SCALE = {36, 28}, .START_ROT = 12, .TOOL = T::brush});
    // The first of two holders in this room. Its five names match the five hair rows below, which
    // point back with ITEM_HOLDER "Door". Lookup compares whole keys, so "Door" is not mistaken
    // for DoorWashingMachine_A.
    t.add("Door", {.ACTION = A::eraseSprite,
                   .START_POS_ANCHORS = "A10",
                   .SCALE = {40, 40},
                   .ITEMS_LIST = "HairCurlers;HairBrushRound;HairGel;HairDryer;HairBrushFlat"});
    // The second holder, named by its contents with the full key, _A included. Unlike Door it has
    // an end anchor, and its rotation goes from 0 to 90. Its list and the ITEM_HOLDER of the five
    // clothes rows have to be changed together.
    t.add("DoorWashingMachine_A", {.ACTION = A::changeSprite,
                                   .START_POS_ANCHORS = "A34",
                                   .SCALE = {40, 40},
                                   .END_ROT = 90,
                                   .END_POS_ANCHOR = "E11",
                                   .ITEMS_LIST = "Shorts;Sweater;Benkica;Sock1;Sock2"});
    // The end factor of 0.001 is far below the others in this table, which run from 0.5 to 1, but
    // it is still not zero.
    t.add("HairCurlers", {.ACTION = A::move,
                          .START_POS_ANCHORS = "A22;A36",
                          .SCALE = {36, 36},
                          .END_SCALE_FACTOR = 0.001f,
                          .END_POS_ANCHOR = "E12",
                          .ITEM_HOLDER = "Door",
                          .DESTROY_WITH_I_H = true});
    // Starts at 35 and leaves END_ROT out, so the row holds -999; the three hair rows after it
    // write 0.01 instead.
    t.add("HairBrushRound", {.ACTION = A::move,
                             .START_POS_ANCHORS = "A23",
                             .SCALE = {36, 36},
                             .START_ROT = 35,
                             .END_SCALE_FACTOR = 0.5f,
                             .END_POS_ANCHOR = "E13",
                             .ITEM_HOLDER = "Door",
                             .DESTROY_WITH_I_H = true});
    // START_ROT is an integer and END_ROT a float. The 0.01f is therefore possible only for the
    // end; in START_ROT the braces would reject it as a narrowing conversion.
    t.add("HairGel", {.ACTION = A::move,
                      .START_POS_ANCHORS = "A24",
                      .SCALE = {36, 36},
                      .START_ROT = -20,
                      .END_ROT = 0.01f,
                      .END_SCALE_FACTOR = 0.7f,
                      .END_POS_ANCHOR = "E14",
                      .ITEM_HOLDER = "Door",
                      .DESTROY_WITH_I_H = true});
    t.add("HairDryer", {.ACTION = A::move,
                        .START_POS_ANCHORS = "A25",
                        .SCALE = {36, 36},
                        .START_ROT = -40,
                        .END_ROT = 0.01f,
                        .END_SCALE_FACTOR = 0.6f,
                        .END_POS_ANCHOR = "E15",
                        .ITEM_HOLDER = "Door",
                        .DESTROY_WITH_I_H = true});
    t.add("HairBrushFlat", {.ACTION = A::move,
                            .START_POS_ANCHORS = "A26",
                            .SCALE = {36, 36},
                            .START_ROT = 60,
                            .END_ROT = 0.01f,
                            .END_SCALE_FACTOR = 0.55f,
                            .END_POS_ANCHOR = "E16",
                            .ITEM_HOLDER = "Door",
                            .DESTROY_WITH_I_H = true});
    // The clothes use keys that room 1 has too. Each room has its own table, so the rows do not
    // replace each other, and here they name another holder. DESTROY_WITH_I_H is left out for all
    // five, which makes it false, while the contents of Door set it to true.
    t.add("Shorts", {.ACTION = A::move,
                     .START_POS_ANCHORS = "A11",
                     .SCALE = {36, 36},
                     .END_SCALE_FACTOR = 0.701f,
                     .END_POS_ANCHOR = "E1",
                     .ITEM_HOLDER = "DoorWashingMachine_A"});
    t.add("Sweater", {.ACTION = A::move,
                      .START_POS_ANCHORS = "A12",
                      .SCALE = {36, 36},
                      .START_ROT = -25,
                      .END_SCALE_FACTOR = 0.65f,
                      .END_POS_ANCHOR = "E2",
                      .ITEM_HOLDER = "DoorWashingMachine_A"});
    t.add("Benkica", {.ACTION = A::move,
                      .START_POS_ANCHORS = "A14",
                      .SCALE = {36, 36},
                      .START_ROT = 30,
                      .END_SCALE_FACTOR = 0.7f,
                      .END_POS_ANCHOR = "E3",
                      .ITEM_HOLDER = "DoorWashingMachine_A"});
    // The only one of the five clothes rows with two start anchors, A15 and A16. Sock1 and Sock2
    // are separate names, not numbered copies of one, because their keys have no star.
    t.add("Sock1", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A15;A16",
                    .SCALE = {36, 36},
                    .START_ROT = -60,
                    .END_SCALE_FACTOR = 0.75f,
                    .END_POS_ANCHOR = "E4",
                    .ITEM_HOLDER = "DoorWashingMachine_A"});
    t.add("Sock2", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A17",
                    .SCALE = {36, 36},
                    .START_ROT = 45,
                    .END_SCALE_FACTOR = 0.75f,
                    .END_POS_ANCHOR = "E5",
                    .ITEM_HOLDER = "DoorWashingMachine_A"});
    // From here on the rows have no ITEM_HOLDER, and none of the lists above names them. Each has
    // one start anchor, one end anchor and the default end factor of 1.
    t.add("Towel_A", {.ACTION = A::moveAndChangeSprite,
                      .START_POS_ANCHORS = "A28",
                      .SCALE = {36, 36},
                      .END_ROT = 0.01f,
                      .END_POS_ANCHOR = "E6"});
    // Two apples with keys of their own and fixed places: this one ends at E19, the next at E20,
    // and neither row gives an alternative in END_POS_ANCHOR2.
    t.add("Apple1", {.ACTION = A::move,
                     .START_POS_ANCHORS = "A18",
                     .SCALE = {36, 36},
                     .START_ROT = -30,
                     .END_ROT = 0.01f,
                     .END_POS_ANCHOR = "E19"});
    t.add("Apple2", {.ACTION = A::move,
                     .START_POS_ANCHORS = "A19",
                     .SCALE = {36, 36},
                     .START_ROT = 20,
                     .END_ROT = 0.01f,
                     .END_POS_ANCHOR = "E20"});
    // A plain move keeps its name, but this action goes with the _A ending, as for the towel,
    // toothbrush and toothpaste; tidyName gives HeartBottle_B.
    t.add("HeartBottle_A", {.ACTION = A::moveAndChangeSprite,
                            .START_POS_ANCHORS = "A29",
                            .SCALE = {36, 36},
                            .END_ROT = 0.01f,
                            .END_POS_ANCHOR = "E7"});
    // The largest turn among the loose items here, from -90 to 0.01. The sign gives the direction:
    // SoapBotle below starts at 70 and comes back the other way.
    t.add("ShampooPurple", {.ACTION = A::move,
                            .START_POS_ANCHORS = "A20",
                            .SCALE = {36, 36},
                            .START_ROT = -90,
                            .END_ROT = 0.01f,
                            .END_POS_ANCHOR = "E10"});
    t.add("ToothBrush_A", {.ACTION = A::moveAndChangeSprite,
                           .START_POS_ANCHORS = "A30",
                           .SCALE = {36, 36},
                           .START_ROT = 15,
                           .END_ROT = 0.01f,
                           .END_POS_ANCHOR = "E8"});
    t.add("Sponge", {.ACTION = A::move,
                     .START_POS_ANCHORS = "A21",
                     .SCALE = {36, 36},
                     .START_ROT = 25,
                     .END_ROT = 0.01f,
                     .END_POS_ANCHOR = "E18"});
    t.add("ToothPaste_A", {.ACTION = A::moveAndChangeSprite,
                           .START_POS_ANCHORS = "A31",
                           .SCALE = {36, 36},
                           .START_ROT = -10,
                           .END_ROT = 0.01f,
                           .END_POS_ANCHOR = "E9"});
    // Keys are matched letter for letter, so this spelling is part of the row's identity, and
    // whatever looks it up has to use the same one.
    t.add("SoapBotle", {.ACTION = A::move,
                        .START_POS_ANCHORS = "A27",
                        .SCALE = {36, 36},
                        .START_ROT = 70,
                        .END_ROT = 0.01f,
                        .END_POS_ANCHOR = "E17"});
}

}  // namespace tr
