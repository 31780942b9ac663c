// Room 5: the study.
#include "room/content/ItemsData.h"

namespace tr {

// Fills the table for a room in which no item has an alternative end position: a placed item names
// one end anchor, and PREFAB2 is not used. Items to clean and throw away come first, then those
// that move or change sprite, then one that is erased and four that are rotated. The add calls do
// not depend on one another, and the only thing carried between them is the table passed in by
// reference. Start labels are not reused within the room, so an item can be repositioned by
// editing its own entry, provided the new label is free.
void FillRoom5(ItemTable& t) {
    using A = ItemActionType;
    using T = ToolType;
    // Anchor labels start again from A1 in each room, so "A1" means something only together with
    // the room it belongs to. Copying an entry from another room means choosing its anchors
    // afresh.
    t.add("Cobweb*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A1;A2", .SCALE = {40, 40}, .TOOL = T::duster});
    t.add("Cobweb*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A3", .SCALE = {32, 32}, .START_ROT = -90, .TOOL = T::duster});
    t.add("Cobweb*3", {.ACTION = A::clean, .START_POS_ANCHORS = "A4", .SCALE = {30, 30}, .START_ROT = 90, .TOOL = T::duster});
    t.add("Stain*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A6;A7", .SCALE = {35, 35}, .START_ROT = 15, .TOOL = T::sponge});
    t.add("Stain*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A8", .SCALE = {30, 30}, .START_ROT = -60, .TOOL = T::sponge});
    t.add("Stain*3", {.ACTION = A::clean, .START_POS_ANCHORS = "A9", .SCALE = {28, 28}, .START_ROT = 100, .TOOL = T::sponge});
    // SCALE takes two numbers that need not match: dirt is wider in the first than in the second,
    // 40 by 30 here, while cobwebs and stains use equal pairs.
    t.add("Dirt*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A10;A11", .SCALE = {40, 30}, .TOOL = T::brush});
    t.add("Dirt*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A12", .SCALE = {36, 28}, .START_ROT = 10, .TOOL = T::brush});
    t.add("Dirt*3", {.ACTION = A::clean, .START_POS_ANCHORS = "A13", .SCALE = {34, 26}, .START_ROT = -12, .TOOL = T::brush});
    t.add("Paper", {.ACTION = A::dispose, .START_POS_ANCHORS = "A30", .SCALE = {36, 36}, .START_ROT = 25});
    t.add("BrokenPlate", {.ACTION = A::dispose, .START_POS_ANCHORS = "A32", .SCALE = {36, 36}, .START_ROT = -20});
    // The digit before the star belongs to the shared name, and only the part after it numbers the
    // copies. Both keys reduce to "CrumpledPaper1", not "CrumpledPaper".
    t.add("CrumpledPaper1*1", {.ACTION = A::dispose, .START_POS_ANCHORS = "A23", .SCALE = {36, 36}});
    t.add("CrumpledPaper1*2", {.ACTION = A::dispose, .START_POS_ANCHORS = "A34", .SCALE = {34, 34}, .START_ROT = 70});
    t.add("Apple", {.ACTION = A::dispose, .START_POS_ANCHORS = "A20", .SCALE = {36, 36}, .START_ROT = -80});
    t.add("Banana", {.ACTION = A::dispose, .START_POS_ANCHORS = "A26", .SCALE = {36, 36}, .START_ROT = 20});
    // No start rotation is given, so the scissors begin at the struct's default and end at 91.
    // That end value is specific to this item, unlike the 0.01f found on many of the others.
    t.add(
        "Scissors_A",
        {.ACTION = A::moveAndChangeSprite, .START_POS_ANCHORS = "A5", .SCALE = {45, 45}, .END_ROT = 91, .END_POS_ANCHOR = "E1"});
    t.add("Box", {.ACTION = A::move,
                  .START_POS_ANCHORS = "A24",
                  .SCALE = {36, 36},
                  .START_ROT = -15,
                  .END_ROT = 0.01f,
                  .END_POS_ANCHOR = "E16"});
    // The pen and the pencil finish at opposite angles, 45 at E2 and -45 at E3. Swapping only
    // their anchors would leave each with the other's neighbouring spot but its own slant, so
    // anchor and END_ROT belong together.
    t.add("Pen_A", {.ACTION = A::moveAndChangeSprite,
                    .START_POS_ANCHORS = "A22",
                    .SCALE = {36, 36},
                    .START_ROT = -30,
                    .END_ROT = 45,
                    .END_POS_ANCHOR = "E2"});
    t.add("Quill", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A27",
                    .SCALE = {36, 36},
                    .START_ROT = 60,
                    .END_ROT = 0.01f,
                    .END_POS_ANCHOR = "E4"});
    // Starts at 50 and ends at -45, a difference of 95, so the sign of the rotation changes
    // between the start and the end.
    t.add("Pencil_A", {.ACTION = A::moveAndChangeSprite,
                       .START_POS_ANCHORS = "A31",
                       .SCALE = {36, 36},
                       .START_ROT = 50,
                       .END_ROT = -45,
                       .END_POS_ANCHOR = "E3"});
    t.add("PinkCandle", {.ACTION = A::move,
                         .START_POS_ANCHORS = "A33",
                         .SCALE = {36, 36},
                         .START_ROT = -90,
                         .END_ROT = 0.01f,
                         .END_POS_ANCHOR = "E6"});
    t.add("PinkBook_A", {.ACTION = A::moveAndChangeSprite,
                         .START_POS_ANCHORS = "A21",
                         .SCALE = {36, 36},
                         .START_ROT = 15,
                         .END_ROT = 0.01f,
                         .END_POS_ANCHOR = "E12"});
    t.add("PalmTree", {.ACTION = A::move,
                       .START_POS_ANCHORS = "A36",
                       .SCALE = {36, 36},
                       .START_ROT = 80,
                       .END_ROT = 0.01f,
                       .END_POS_ANCHOR = "E8"});
    // END_SCALE_FACTOR is separate from SCALE and belongs to the end state. Three of the four
    // books set it, to 0.9, 1.1 and 1.2, while the pink one leaves it at the default, so the books
    // can share an action and still differ in final size.
    t.add("GreenBook_A", {.ACTION = A::moveAndChangeSprite,
                          .START_POS_ANCHORS = "A25",
                          .SCALE = {36, 36},
                          .START_ROT = -25,
                          .END_ROT = 0.01f,
                          .END_SCALE_FACTOR = 0.9f,
                          .END_POS_ANCHOR = "E13"});
    t.add("BlueCandle", {.ACTION = A::move,
                         .START_POS_ANCHORS = "A29",
                         .SCALE = {36, 36},
                         .START_ROT = 85,
                         .END_ROT = 0.01f,
                         .END_POS_ANCHOR = "E7"});
    t.add("BlueBook_A", {.ACTION = A::moveAndChangeSprite,
                         .START_POS_ANCHORS = "A35",
                         .SCALE = {36, 36},
                         .START_ROT = 30,
                         .END_ROT = 0.01f,
                         .END_SCALE_FACTOR = 1.1f,
                         .END_POS_ANCHOR = "E14"});
    // The start scale is 45 rather than the 36 of the other books, so the 1.2 factor here should
    // not be compared with theirs without also looking at SCALE.
    t.add("BrownBook_A", {.ACTION = A::moveAndChangeSprite,
                          .START_POS_ANCHORS = "A42",
                          .SCALE = {45, 45},
                          .END_ROT = 0.01f,
                          .END_SCALE_FACTOR = 1.2f,
                          .END_POS_ANCHOR = "E15"});
    t.add("CoffeeCup",
          {.ACTION = A::move, .START_POS_ANCHORS = "A28", .SCALE = {36, 36}, .END_ROT = 0.01f, .END_POS_ANCHOR = "E5"});
    // The two sprite changes without a move, this one and the vase, still give an end anchor and
    // an end rotation, as the moved items do.
    t.add("LampSpring_A",
          {.ACTION = A::changeSprite, .START_POS_ANCHORS = "A18", .SCALE = {36, 36}, .END_ROT = 0.01f, .END_POS_ANCHOR = "E10"});
    t.add("Vase_A",
          {.ACTION = A::changeSprite, .START_POS_ANCHORS = "A19", .SCALE = {36, 36}, .END_ROT = 0.01f, .END_POS_ANCHOR = "E9"});
    // Erasing needs no end state, so the entry stops after the start anchor and scale. The key
    // also lacks the _A ending that this room's sprite-changing items carry.
    t.add("Curtain", {.ACTION = A::eraseSprite, .START_POS_ANCHORS = "A40", .SCALE = {110, 110}});
    // The rotated items differ in start angle, here -20, but share the end value 0.01f. None has
    // an end anchor, since only the angle changes.
    t.add("Painting3", {.ACTION = A::rotate, .START_POS_ANCHORS = "A14", .SCALE = {36, 36}, .START_ROT = -20, .END_ROT = 0.01f});
    t.add("Painting2", {.ACTION = A::rotate, .START_POS_ANCHORS = "A15", .SCALE = {36, 36}, .START_ROT = 25, .END_ROT = 0.01f});
    t.add("Chandelier", {.ACTION = A::rotate, .START_POS_ANCHORS = "A16", .SCALE = {40, 40}, .START_ROT = -18, .END_ROT = 0.01f});
    t.add("Clock", {.ACTION = A::rotate, .START_POS_ANCHORS = "A17", .SCALE = {36, 36}, .START_ROT = 30, .END_ROT = 0.01f});
}

}  // namespace tr
