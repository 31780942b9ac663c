// Room 8: the vanity room.
#include "room/content/ItemsData.h"

namespace tr {

// Adds the room's 39 rows, each worth one task in RoomBuilder::CreateItems. No start anchor and no
// end anchor is named by two rows: the builder draws a start at random without looking whether
// another item already sits there, so a shared name could stack two items on one spot. The fields
// inside the braces keep the order in which ItemData declares them, as C++20 asks of designated
// initializers; a field added to a row has to go in at its declared place.
void FillRoom8(ItemTable& t) {
    using A = ItemActionType;
    using T = ToolType;
    // A clean row needs no end anchor, and the builder makes no hint picture for it. Its TOOL is
    // matched with the room's three tool slots: the slot found gives the item its layer and gets
    // one more action to do. Two names in START_POS_ANCHORS are alternatives, so this cobweb hangs
    // at A1 or at A2, not at both.
    t.add("Cobweb*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A1;A2", .SCALE = {40, 40}, .TOOL = T::duster});
    t.add("Cobweb*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A3;A4", .SCALE = {35, 35}, .START_ROT = 90, .TOOL = T::duster});
    // With one name in the list the draw has one outcome, so this cobweb always starts at A5.
    t.add("Cobweb*3", {.ACTION = A::clean, .START_POS_ANCHORS = "A5", .SCALE = {30, 30}, .START_ROT = -45, .TOOL = T::duster});
    // The three stains together add 3 to the actions left for the sponge's slot. A TOOL that is in
    // none of the room's slots would get neither the layer nor the count, yet the row would still
    // be a task.
    t.add("Stain*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A6;A7", .SCALE = {32, 32}, .START_ROT = 20, .TOOL = T::sponge});
    t.add("Stain*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A8;A9", .SCALE = {30, 30}, .START_ROT = -35, .TOOL = T::sponge});
    t.add("Stain*3", {.ACTION = A::clean, .START_POS_ANCHORS = "A10;A11", .SCALE = {32, 32}, .START_ROT = 70, .TOOL = T::sponge});
    // SCALE becomes the local x and y scale, so 40 by 30 stretches the picture a third more
    // sideways than upwards.
    t.add("Dirt*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A12;A13", .SCALE = {40, 30}, .TOOL = T::brush});
    t.add("Dirt*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A14;A15", .SCALE = {40, 30}, .TOOL = T::brush});
    t.add("Dirt*3", {.ACTION = A::clean, .START_POS_ANCHORS = "A16;A17", .SCALE = {40, 30}, .START_ROT = -10, .TOOL = T::brush});
    // The candle starts tilted by 80 degrees and ends at 0.01, upright to the eye. The builder
    // takes only an END_ROT of exactly -999 to mean that the start angle is kept.
    t.add("CandlePink", {.ACTION = A::move,
                         .START_POS_ANCHORS = "A18",
                         .SCALE = {30, 30},
                         .START_ROT = 80,
                         .END_ROT = 0.01f,
                         .END_POS_ANCHOR = "E1"});
    t.add("CandleWhite", {.ACTION = A::move,
                          .START_POS_ANCHORS = "A19",
                          .SCALE = {30, 30},
                          .START_ROT = -75,
                          .END_ROT = 0.01f,
                          .END_POS_ANCHOR = "E2"});
    // ITEM_HOLDER and the holder's ITEMS_LIST are two sides of one link: this row names Door_A,
    // and the Door_A row further down lists Powder. Change both together. DESTROY_WITH_I_H also
    // makes the builder leave out the hint picture for a move row.
    t.add("Powder", {.ACTION = A::move,
                     .START_POS_ANCHORS = "A21",
                     .SCALE = {30, 30},
                     .START_ROT = 20,
                     .END_SCALE_FACTOR = 0.65f,
                     .END_POS_ANCHOR = "E4",
                     .ITEM_HOLDER = "Door_A",
                     .DESTROY_WITH_I_H = true});
    // This row has no holder, so unlike the rows around it that belong to Door_A it gets a hint
    // picture, at E3. Perfume_A further down is a separate task with its own template and anchors.
    t.add("Perfume2", {.ACTION = A::move,
                       .START_POS_ANCHORS = "A20",
                       .SCALE = {30, 30},
                       .START_ROT = 90,
                       .END_ROT = 0.01f,
                       .END_POS_ANCHOR = "E3"});
    // SCALE times END_SCALE_FACTOR, as createHint reckons a finished size, gives 32 x 0.6 = 19.2
    // here and 30 x 0.65 = 19.5 for the Door_A rows with scale 30. Keep the product in mind when
    // changing either number, so that these things stay alike in size.
    t.add("HairBrushRound", {.ACTION = A::move,
                             .START_POS_ANCHORS = "A22",
                             .SCALE = {32, 32},
                             .START_ROT = -30,
                             .END_SCALE_FACTOR = 0.6f,
                             .END_POS_ANCHOR = "E5",
                             .ITEM_HOLDER = "Door_A",
                             .DESTROY_WITH_I_H = true});
    t.add("HairBrushFlat", {.ACTION = A::move,
                            .START_POS_ANCHORS = "A23",
                            .SCALE = {32, 32},
                            .START_ROT = 45,
                            .END_SCALE_FACTOR = 0.6f,
                            .END_POS_ANCHOR = "E6",
                            .ITEM_HOLDER = "Door_A",
                            .DESTROY_WITH_I_H = true});
    // The start is drawn from two anchors but the end is fixed: from A24 or A25, the place to
    // reach is E7.
    t.add("HairDryer", {.ACTION = A::move,
                        .START_POS_ANCHORS = "A24;A25",
                        .SCALE = {32, 32},
                        .START_ROT = -60,
                        .END_SCALE_FACTOR = 0.6f,
                        .END_POS_ANCHOR = "E7",
                        .ITEM_HOLDER = "Door_A",
                        .DESTROY_WITH_I_H = true});
    t.add("HairCurlers", {.ACTION = A::move,
                          .START_POS_ANCHORS = "A26",
                          .SCALE = {30, 30},
                          .START_ROT = 15,
                          .END_SCALE_FACTOR = 0.65f,
                          .END_POS_ANCHOR = "E8",
                          .ITEM_HOLDER = "Door_A",
                          .DESTROY_WITH_I_H = true});
    t.add("HairStraightener", {.ACTION = A::move,
                               .START_POS_ANCHORS = "A27",
                               .SCALE = {32, 32},
                               .START_ROT = 70,
                               .END_SCALE_FACTOR = 0.6f,
                               .END_POS_ANCHOR = "E9",
                               .ITEM_HOLDER = "Door_A",
                               .DESTROY_WITH_I_H = true});
    t.add("Wig1", {.ACTION = A::move,
                   .START_POS_ANCHORS = "A28;A29",
                   .SCALE = {32, 32},
                   .START_ROT = -20,
                   .END_SCALE_FACTOR = 0.6f,
                   .END_POS_ANCHOR = "E10",
                   .ITEM_HOLDER = "Door_A",
                   .DESTROY_WITH_I_H = true});
    t.add("Wig2", {.ACTION = A::move,
                   .START_POS_ANCHORS = "A30",
                   .SCALE = {32, 32},
                   .START_ROT = 25,
                   .END_SCALE_FACTOR = 0.6f,
                   .END_POS_ANCHOR = "E11",
                   .ITEM_HOLDER = "Door_A",
                   .DESTROY_WITH_I_H = true});
    // The last of the nine rows held by Door_A. One more would also have to be named in that row's
    // ITEMS_LIST to keep the two sides in agreement.
    t.add("Comb", {.ACTION = A::move,
                   .START_POS_ANCHORS = "A31",
                   .SCALE = {30, 30},
                   .START_ROT = -45,
                   .END_SCALE_FACTOR = 0.65f,
                   .END_POS_ANCHOR = "E12",
                   .ITEM_HOLDER = "Door_A",
                   .DESTROY_WITH_I_H = true});
    // The spelling of this key is data: the template is looked up by the name taken from it, and
    // the Drawer row lists the same word. Changed in one place only, the template would not be
    // found and the task would be left out, or the link to the drawer would break.
    t.add("Bracelete", {.ACTION = A::move,
                        .START_POS_ANCHORS = "A32",
                        .SCALE = {30, 30},
                        .START_ROT = 30,
                        .END_SCALE_FACTOR = 0.6f,
                        .END_POS_ANCHOR = "E13",
                        .ITEM_HOLDER = "Drawer",
                        .DESTROY_WITH_I_H = true});
    t.add("Necklace", {.ACTION = A::move,
                       .START_POS_ANCHORS = "A33",
                       .SCALE = {30, 30},
                       .START_ROT = -40,
                       .END_SCALE_FACTOR = 0.6f,
                       .END_POS_ANCHOR = "E14",
                       .ITEM_HOLDER = "Drawer",
                       .DESTROY_WITH_I_H = true});
    t.add("Tiara", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A34",
                    .SCALE = {30, 30},
                    .START_ROT = 15,
                    .END_SCALE_FACTOR = 0.6f,
                    .END_POS_ANCHOR = "E15",
                    .ITEM_HOLDER = "Drawer",
                    .DESTROY_WITH_I_H = true});
    // A row that moves and changes its sprite gets an end anchor and a hint just as a plain move
    // does. The hint shows the finished size: 35 x 0.85 = 29.75.
    t.add("GreenBook_A", {.ACTION = A::moveAndChangeSprite,
                          .START_POS_ANCHORS = "A35",
                          .SCALE = {35, 35},
                          .START_ROT = 20,
                          .END_ROT = 0.01f,
                          .END_SCALE_FACTOR = 0.85f,
                          .END_POS_ANCHOR = "E16"});
    t.add("PinkBook_A", {.ACTION = A::moveAndChangeSprite,
                         .START_POS_ANCHORS = "A36",
                         .SCALE = {35, 35},
                         .START_ROT = -15,
                         .END_ROT = 0.01f,
                         .END_SCALE_FACTOR = 0.85f,
                         .END_POS_ANCHOR = "E17"});
    // Without END_SCALE_FACTOR the row takes the default from ItemData, as do the four rows after
    // it.
    t.add("Shoe_A", {.ACTION = A::moveAndChangeSprite,
                     .START_POS_ANCHORS = "A37",
                     .SCALE = {30, 30},
                     .START_ROT = 75,
                     .END_ROT = 0.01f,
                     .END_POS_ANCHOR = "E18"});
    t.add("Brush_A", {.ACTION = A::moveAndChangeSprite,
                      .START_POS_ANCHORS = "A38",
                      .SCALE = {35, 35},
                      .START_ROT = 60,
                      .END_ROT = 0.01f,
                      .END_POS_ANCHOR = "E19"});
    t.add("Flower_A", {.ACTION = A::moveAndChangeSprite,
                       .START_POS_ANCHORS = "A39",
                       .SCALE = {35, 35},
                       .START_ROT = 80,
                       .END_ROT = 0.01f,
                       .END_POS_ANCHOR = "E20"});
    t.add("EyeShadow_A", {.ACTION = A::moveAndChangeSprite,
                          .START_POS_ANCHORS = "A40",
                          .SCALE = {35, 35},
                          .START_ROT = -25,
                          .END_ROT = 0.01f,
                          .END_POS_ANCHOR = "E21"});
    t.add("Brush2_A", {.ACTION = A::moveAndChangeSprite,
                       .START_POS_ANCHORS = "A41",
                       .SCALE = {35, 35},
                       .START_ROT = -55,
                       .END_ROT = 0.01f,
                       .END_POS_ANCHOR = "E22"});
    // The end anchor matters even for a row that only changes its sprite: the builder hangs the
    // hint picture there, at E23. ITEMS_LIST holds the names of the nine rows whose ITEM_HOLDER is
    // Door_A.
    t.add("Door_A", {.ACTION = A::changeSprite,
                     .START_POS_ANCHORS = "A42",
                     .SCALE = {40, 40},
                     .END_ROT = 0.01f,
                     .END_POS_ANCHOR = "E23",
                     .ITEMS_LIST = "Comb;Wig2;Wig1;HairStraightener;HairCurlers;HairDryer;HairBrushFlat;HairBrushRound;Powder"});
    t.add("Perfume_A",
          {.ACTION = A::changeSprite, .START_POS_ANCHORS = "A43", .SCALE = {30, 30}, .END_ROT = 0.01f, .END_POS_ANCHOR = "E24"});
    t.add("Poster_A",
          {.ACTION = A::changeSprite, .START_POS_ANCHORS = "A44", .SCALE = {40, 40}, .END_ROT = 0.01f, .END_POS_ANCHOR = "E25"});
    // An eraseSprite row gets neither an end place nor a hint from the builder, so it has no END
    // fields. Its list matches the three rows that name Drawer as their holder.
    t.add("Drawer",
          {.ACTION = A::eraseSprite, .START_POS_ANCHORS = "A45", .SCALE = {40, 40}, .ITEMS_LIST = "Bracelete;Necklace;Tiara"});
    // A rotate row stays where it starts, so it has no end anchor; its hint hangs on the start
    // anchor, turned by END_ROT. The builder also looks for the name Chandelier when it collects
    // hint sprites, so renaming this key means changing that check too.
    t.add("Chandelier", {.ACTION = A::rotate, .START_POS_ANCHORS = "A46", .SCALE = {40, 40}, .START_ROT = 18, .END_ROT = 0.01f});
    t.add("Lamp", {.ACTION = A::rotate, .START_POS_ANCHORS = "A47", .SCALE = {40, 40}, .START_ROT = -14, .END_ROT = 0.01f});
    // START_ROT has to differ visibly from END_ROT, or the picture would look straight from the
    // beginning: here it goes from 20 to 0.01.
    t.add("Picture1", {.ACTION = A::rotate, .START_POS_ANCHORS = "A48", .SCALE = {35, 35}, .START_ROT = 20, .END_ROT = 0.01f});
    t.add("Picture2", {.ACTION = A::rotate, .START_POS_ANCHORS = "A49", .SCALE = {35, 35}, .START_ROT = -22, .END_ROT = 0.01f});
}

}  // namespace tr
