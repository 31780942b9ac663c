// Room 6: the playroom.
#include "room/content/ItemsData.h"

namespace tr {

// Fills the table for a room where some items depend on others through strings. Flower pots,
// bricks and cups form pairs that name each other and each other's end anchor, and seven toys name
// the chest lid as their holder while the lid lists the same seven in return. These links are
// written out by hand on both sides, so renaming or removing an item means updating its partner or
// the list as well. The toys are added before the lid, so at that moment their holder key is not
// yet among the entries added here.
void FillRoom6(ItemTable& t) {
    using A = ItemActionType;
    using T = ToolType;
    // The start anchors A1 to A47 are all taken in this room, each by one item. A new item, or a
    // second anchor for an existing one, therefore needs a label beyond A47 or one freed from
    // another entry.
    t.add("Cobweb*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A1;A2", .SCALE = {40, 40}, .TOOL = T::duster});
    t.add("Cobweb*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A3;A4", .SCALE = {35, 35}, .START_ROT = 90, .TOOL = T::duster});
    t.add("Cobweb*3", {.ACTION = A::clean, .START_POS_ANCHORS = "A5", .SCALE = {30, 30}, .START_ROT = -45, .TOOL = T::duster});
    t.add("Stain*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A6;A7", .SCALE = {35, 35}, .START_ROT = 20, .TOOL = T::sponge});
    t.add("Stain*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A8;A9", .SCALE = {30, 30}, .START_ROT = -40, .TOOL = T::sponge});
    t.add("Dirt*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A10;A11", .SCALE = {40, 30}, .TOOL = T::brush});
    t.add("Dirt*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A12;A13", .SCALE = {40, 30}, .TOOL = T::brush});
    // The thrown-away items have no end fields and no tool. The two apples share a scale and
    // differ only in anchor and rotation, so the starred number is what separates their keys.
    t.add("Apple*1", {.ACTION = A::dispose, .START_POS_ANCHORS = "A14", .SCALE = {30, 30}, .START_ROT = -20});
    t.add("Apple*2", {.ACTION = A::dispose, .START_POS_ANCHORS = "A15", .SCALE = {30, 30}, .START_ROT = 35});
    t.add("Banana", {.ACTION = A::dispose, .START_POS_ANCHORS = "A16", .SCALE = {32, 32}, .START_ROT = 30});
    t.add("CrumpledPaper*1", {.ACTION = A::dispose, .START_POS_ANCHORS = "A17", .SCALE = {30, 30}});
    t.add("CrumpledPaper*2", {.ACTION = A::dispose, .START_POS_ANCHORS = "A18", .SCALE = {28, 28}, .START_ROT = 60});
    t.add("BrokenPlate", {.ACTION = A::dispose, .START_POS_ANCHORS = "A19", .SCALE = {35, 35}, .START_ROT = -10});
    // A plain move with a single destination: from A20 at rotation 40 to E1 at 0.01f. The size
    // factor is left at its default, unlike on the toys further down.
    t.add("TeaPot", {.ACTION = A::move,
                     .START_POS_ANCHORS = "A20",
                     .SCALE = {35, 35},
                     .START_ROT = 40,
                     .END_ROT = 0.01f,
                     .END_POS_ANCHOR = "E1"});
    t.add("LavaLamp", {.ACTION = A::move,
                       .START_POS_ANCHORS = "A21",
                       .SCALE = {35, 35},
                       .START_ROT = 80,
                       .END_ROT = 0.01f,
                       .END_POS_ANCHOR = "E2"});
    // Here the partner is a different key, so PREFAB2 names "FlowerPot2" in full, and that entry
    // names "FlowerPot1" back. The second anchor is the partner's first: E3 then E4 here, E4 then
    // E3 there. Start and end rotation are both -90, so the move changes the position but not the
    // angle.
    t.add("FlowerPot1", {.ACTION = A::move,
                         .START_POS_ANCHORS = "A24;A25",
                         .SCALE = {35, 35},
                         .START_ROT = -90,
                         .END_ROT = -90,
                         .END_POS_ANCHOR = "E3",
                         .END_POS_ANCHOR2 = "E4",
                         .PREFAB2 = "FlowerPot2"});
    // Its two start anchors, A26 and A27, are separate from A24 and A25 of the other pot, so the
    // pots cannot be given the same starting label. Only the end anchors are shared.
    t.add("FlowerPot2", {.ACTION = A::move,
                         .START_POS_ANCHORS = "A26;A27",
                         .SCALE = {35, 35},
                         .START_ROT = -90,
                         .END_ROT = -90,
                         .END_POS_ANCHOR = "E4",
                         .END_POS_ANCHOR2 = "E3",
                         .PREFAB2 = "FlowerPot1"});
    // The same crossed pairing over E5 and E6, but with different start rotations, 35 and -25,
    // that both end at 0.01f. As the end rotations match, the final angle is the same whichever
    // brick is considered.
    t.add("Lego1", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A22",
                    .SCALE = {32, 32},
                    .START_ROT = 35,
                    .END_ROT = 0.01f,
                    .END_POS_ANCHOR = "E5",
                    .END_POS_ANCHOR2 = "E6",
                    .PREFAB2 = "Lego2"});
    t.add("Lego2", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A23",
                    .SCALE = {32, 32},
                    .START_ROT = -25,
                    .END_ROT = 0.01f,
                    .END_POS_ANCHOR = "E6",
                    .END_POS_ANCHOR2 = "E5",
                    .PREFAB2 = "Lego1"});
    t.add("Puppy", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A28",
                    .SCALE = {30, 30},
                    .START_ROT = 75,
                    .END_ROT = 0.01f,
                    .END_POS_ANCHOR = "E7"});
    t.add("Kitty", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A29",
                    .SCALE = {30, 30},
                    .START_ROT = -60,
                    .END_ROT = 0.01f,
                    .END_POS_ANCHOR = "E8"});
    t.add("TeddyBear", {.ACTION = A::move,
                        .START_POS_ANCHORS = "A30",
                        .SCALE = {32, 32},
                        .START_ROT = -80,
                        .END_ROT = 0.01f,
                        .END_POS_ANCHOR = "E9"});
    // The cups cross over E11 and E12. E10 is skipped because the first of the chest toys uses it,
    // so the end labels do not follow the order of the entries.
    t.add("TeaCup1", {.ACTION = A::move,
                      .START_POS_ANCHORS = "A31",
                      .SCALE = {30, 30},
                      .START_ROT = 90,
                      .END_ROT = 0.01f,
                      .END_POS_ANCHOR = "E11",
                      .END_POS_ANCHOR2 = "E12",
                      .PREFAB2 = "TeaCup2"});
    t.add("TeaCup2", {.ACTION = A::move,
                      .START_POS_ANCHORS = "A32",
                      .SCALE = {30, 30},
                      .START_ROT = -70,
                      .END_ROT = 0.01f,
                      .END_POS_ANCHOR = "E12",
                      .END_POS_ANCHOR2 = "E11",
                      .PREFAB2 = "TeaCup1"});
    // First of the seven toys tied to the chest. ITEM_HOLDER must repeat the lid's key exactly,
    // including the _A ending, and the lid's ITEMS_LIST must contain this key. The toys set no
    // END_ROT, so they keep the struct's default, and they set a size factor below 1.
    t.add("LetterBricks", {.ACTION = A::move,
                           .START_POS_ANCHORS = "A33",
                           .SCALE = {30, 30},
                           .START_ROT = 25,
                           .END_SCALE_FACTOR = 0.6f,
                           .END_POS_ANCHOR = "E10",
                           .ITEM_HOLDER = "ToyChestLid_A",
                           .DESTROY_WITH_I_H = true});
    t.add("Ball", {.ACTION = A::move,
                   .START_POS_ANCHORS = "A34",
                   .SCALE = {30, 30},
                   .END_SCALE_FACTOR = 0.6f,
                   .END_POS_ANCHOR = "E13",
                   .ITEM_HOLDER = "ToyChestLid_A",
                   .DESTROY_WITH_I_H = true});
    t.add("RubberDucky", {.ACTION = A::move,
                          .START_POS_ANCHORS = "A35",
                          .SCALE = {30, 30},
                          .START_ROT = -30,
                          .END_SCALE_FACTOR = 0.6f,
                          .END_POS_ANCHOR = "E14",
                          .ITEM_HOLDER = "ToyChestLid_A",
                          .DESTROY_WITH_I_H = true});
    // The factor is 0.55 for the airplane, car and elephant and 0.6 for the other four toys. It is
    // set per item, so a toy can be resized for its end position without touching the rest.
    t.add("Airplane", {.ACTION = A::move,
                       .START_POS_ANCHORS = "A36",
                       .SCALE = {30, 30},
                       .START_ROT = 45,
                       .END_SCALE_FACTOR = 0.55f,
                       .END_POS_ANCHOR = "E15",
                       .ITEM_HOLDER = "ToyChestLid_A",
                       .DESTROY_WITH_I_H = true});
    t.add("Car", {.ACTION = A::move,
                  .START_POS_ANCHORS = "A37",
                  .SCALE = {30, 30},
                  .START_ROT = -15,
                  .END_SCALE_FACTOR = 0.55f,
                  .END_POS_ANCHOR = "E16",
                  .ITEM_HOLDER = "ToyChestLid_A",
                  .DESTROY_WITH_I_H = true});
    t.add("Elephant", {.ACTION = A::move,
                       .START_POS_ANCHORS = "A38",
                       .SCALE = {30, 30},
                       .START_ROT = 20,
                       .END_SCALE_FACTOR = 0.55f,
                       .END_POS_ANCHOR = "E17",
                       .ITEM_HOLDER = "ToyChestLid_A",
                       .DESTROY_WITH_I_H = true});
    // This spelling of the key is repeated in the lid's ITEMS_LIST. Correcting it in one place
    // alone would break the match between the two strings.
    t.add("Octopuss", {.ACTION = A::move,
                       .START_POS_ANCHORS = "A39",
                       .SCALE = {30, 30},
                       .START_ROT = -35,
                       .END_SCALE_FACTOR = 0.6f,
                       .END_POS_ANCHOR = "E18",
                       .ITEM_HOLDER = "ToyChestLid_A",
                       .DESTROY_WITH_I_H = true});
    t.add(
        "Book_A",
        {.ACTION = A::moveAndChangeSprite, .START_POS_ANCHORS = "A47", .SCALE = {35, 35}, .END_ROT = 0, .END_POS_ANCHOR = "E20"});
    // Changes its sprite and moves to E19, with no holder, so it is independent of the chest and
    // does not belong in the lid's list.
    t.add("Book2_A", {.ACTION = A::moveAndChangeSprite,
                      .START_POS_ANCHORS = "A40",
                      .SCALE = {35, 35},
                      .START_ROT = 25,
                      .END_ROT = 0.01f,
                      .END_POS_ANCHOR = "E19"});
    // The other half of the toy links: the list holds the seven keys whose ITEM_HOLDER names this
    // lid, joined by semicolons without spaces. Its order differs from the order of the entries,
    // as LetterBricks is added first but listed fourth. When a toy is added or dropped, this
    // string and the toy's own ITEM_HOLDER have to change together.
    t.add("ToyChestLid_A", {.ACTION = A::changeSprite,
                            .START_POS_ANCHORS = "A41",
                            .SCALE = {40, 40},
                            .END_ROT = 0.01f,
                            .END_POS_ANCHOR = "E21",
                            .ITEMS_LIST = "Ball;RubberDucky;Airplane;LetterBricks;Car;Elephant;Octopuss"});
    // The last group only turns in place, for example from -20 to 0.01f at A42. These entries use
    // neither the end anchors nor the holder fields.
    t.add("Poster", {.ACTION = A::rotate, .START_POS_ANCHORS = "A42", .SCALE = {40, 40}, .START_ROT = -20, .END_ROT = 0.01f});
    t.add("MushrumShade",
          {.ACTION = A::rotate, .START_POS_ANCHORS = "A43", .SCALE = {40, 40}, .START_ROT = 25, .END_ROT = 0.01f});
    t.add("O", {.ACTION = A::rotate, .START_POS_ANCHORS = "A44", .SCALE = {35, 35}, .START_ROT = 35, .END_ROT = 0.01f});
    t.add("Note", {.ACTION = A::rotate, .START_POS_ANCHORS = "A45", .SCALE = {35, 35}, .START_ROT = -30, .END_ROT = 0.01f});
    t.add("Painting", {.ACTION = A::rotate, .START_POS_ANCHORS = "A46", .SCALE = {40, 40}, .START_ROT = 15, .END_ROT = 0.01f});
}

}  // namespace tr
