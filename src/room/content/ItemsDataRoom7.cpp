// Room 7: the wardrobe room.
#include "room/content/ItemsData.h"

namespace tr {

// Fills the table for a room built around one container: the shorts and four socks name the drawer
// as their holder, and the drawer lists those five keys. Other items stand alone, each with its
// own anchors and, where it is placed, a single end anchor. Because the two sides of the drawer
// link are separate strings, nothing in this function checks that they agree. Entries are grouped
// by action, with the drawer's contents added well before the drawer itself.
void FillRoom7(ItemTable& t) {
    using A = ItemActionType;
    using T = ToolType;
    // Most cleaning entries here offer two start anchors, and together the nine of them take up A1
    // to A17. Only the third cobweb has a single one.
    t.add("Cobweb*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A1;A2", .SCALE = {40, 40}, .TOOL = T::duster});
    t.add("Cobweb*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A3;A4", .SCALE = {35, 35}, .START_ROT = 90, .TOOL = T::duster});
    t.add("Cobweb*3", {.ACTION = A::clean, .START_POS_ANCHORS = "A5", .SCALE = {30, 30}, .START_ROT = -45, .TOOL = T::duster});
    t.add("Stain*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A6;A7", .SCALE = {32, 32}, .START_ROT = 15, .TOOL = T::sponge});
    t.add("Stain*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A8;A9", .SCALE = {30, 30}, .START_ROT = -30, .TOOL = T::sponge});
    t.add("Stain*3", {.ACTION = A::clean, .START_POS_ANCHORS = "A10;A11", .SCALE = {30, 30}, .START_ROT = 60, .TOOL = T::sponge});
    t.add("Dirt*1", {.ACTION = A::clean, .START_POS_ANCHORS = "A12;A13", .SCALE = {40, 30}, .TOOL = T::brush});
    t.add("Dirt*2", {.ACTION = A::clean, .START_POS_ANCHORS = "A14;A15", .SCALE = {40, 30}, .TOOL = T::brush});
    t.add("Dirt*3", {.ACTION = A::clean, .START_POS_ANCHORS = "A16;A17", .SCALE = {40, 30}, .START_ROT = 10, .TOOL = T::brush});
    t.add("BrokenPlate", {.ACTION = A::dispose, .START_POS_ANCHORS = "A18", .SCALE = {35, 35}, .START_ROT = 15});
    // Three copies share one name, so the number runs to 3. A further copy would need the next
    // number and a start anchor of its own.
    t.add("CrumpledPaper*1", {.ACTION = A::dispose, .START_POS_ANCHORS = "A19", .SCALE = {30, 30}});
    t.add("CrumpledPaper*2", {.ACTION = A::dispose, .START_POS_ANCHORS = "A20", .SCALE = {28, 28}, .START_ROT = 45});
    t.add("CrumpledPaper*3", {.ACTION = A::dispose, .START_POS_ANCHORS = "A21", .SCALE = {30, 30}, .START_ROT = -60});
    t.add("AppleBad*1", {.ACTION = A::dispose, .START_POS_ANCHORS = "A22", .SCALE = {30, 30}, .START_ROT = -15});
    t.add("AppleBad*2", {.ACTION = A::dispose, .START_POS_ANCHORS = "A23", .SCALE = {31, 31}, .START_ROT = 70});
    t.add("BananaBad", {.ACTION = A::dispose, .START_POS_ANCHORS = "A24", .SCALE = {32, 32}, .START_ROT = 20});
    // The one shoe entry with two start anchors, A25 and A26. Its key is "Shoes1" while the rest
    // begin with "Shoe", so a search or loop built on the text "Shoe" plus a number would miss it.
    t.add("Shoes1", {.ACTION = A::move,
                     .START_POS_ANCHORS = "A25;A26",
                     .SCALE = {30, 30},
                     .START_ROT = 30,
                     .END_ROT = 0.01f,
                     .END_POS_ANCHOR = "E1"});
    // The numbered shoes are separate keys without a star, and none uses END_POS_ANCHOR2 or
    // PREFAB2. Each has one fixed spot, E2 for this one, so they are not set up as interchangeable
    // the way starred copies with crossed anchors can be.
    t.add("Shoe2", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A27",
                    .SCALE = {30, 30},
                    .START_ROT = -45,
                    .END_ROT = 0.01f,
                    .END_POS_ANCHOR = "E2"});
    t.add("Shoe3", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A28",
                    .SCALE = {30, 30},
                    .START_ROT = 90,
                    .END_ROT = 0.01f,
                    .END_POS_ANCHOR = "E3"});
    t.add("Shoe4", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A29",
                    .SCALE = {30, 30},
                    .START_ROT = -70,
                    .END_ROT = 0.01f,
                    .END_POS_ANCHOR = "E4"});
    t.add("Shoe5", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A30",
                    .SCALE = {30, 30},
                    .START_ROT = 60,
                    .END_ROT = 0.01f,
                    .END_POS_ANCHOR = "E5"});
    // ITEM_HOLDER has to match the drawer's key, and this key has to appear in the drawer's list.
    // The item ends at E6 with a factor of 0.55, slightly below the 0.6 of the socks, and has no
    // END_ROT, so the default applies.
    t.add("Shorts", {.ACTION = A::move,
                     .START_POS_ANCHORS = "A31",
                     .SCALE = {35, 35},
                     .START_ROT = -20,
                     .END_SCALE_FACTOR = 0.55f,
                     .END_POS_ANCHOR = "E6",
                     .ITEM_HOLDER = "Drawer",
                     .DESTROY_WITH_I_H = true});
    // The four socks differ in anchors and start rotation but share scale, factor and holder.
    // Their numbers are part of the key, so each is listed by its full name in the drawer.
    t.add("Sock1", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A32",
                    .SCALE = {30, 30},
                    .START_ROT = 40,
                    .END_SCALE_FACTOR = 0.6f,
                    .END_POS_ANCHOR = "E7",
                    .ITEM_HOLDER = "Drawer",
                    .DESTROY_WITH_I_H = true});
    t.add("Sock2", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A33",
                    .SCALE = {30, 30},
                    .START_ROT = -35,
                    .END_SCALE_FACTOR = 0.6f,
                    .END_POS_ANCHOR = "E8",
                    .ITEM_HOLDER = "Drawer",
                    .DESTROY_WITH_I_H = true});
    t.add("Sock3", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A34",
                    .SCALE = {30, 30},
                    .START_ROT = 110,
                    .END_SCALE_FACTOR = 0.6f,
                    .END_POS_ANCHOR = "E9",
                    .ITEM_HOLDER = "Drawer",
                    .DESTROY_WITH_I_H = true});
    t.add("Sock4", {.ACTION = A::move,
                    .START_POS_ANCHORS = "A35",
                    .SCALE = {30, 30},
                    .START_ROT = -80,
                    .END_SCALE_FACTOR = 0.6f,
                    .END_POS_ANCHOR = "E10",
                    .ITEM_HOLDER = "Drawer",
                    .DESTROY_WITH_I_H = true});
    // No start rotation is set, so only the end value is explicit. The knob has no holder and is
    // not in the drawer's list, which keeps it independent of the socks and shorts.
    t.add("Knob_A", {.ACTION = A::moveAndChangeSprite,
                     .START_POS_ANCHORS = "A36",
                     .SCALE = {30, 30},
                     .END_ROT = 0.01f,
                     .END_POS_ANCHOR = "E11"});
    t.add("Vest_A", {.ACTION = A::moveAndChangeSprite,
                     .START_POS_ANCHORS = "A37",
                     .SCALE = {35, 35},
                     .START_ROT = 35,
                     .END_ROT = 0.01f,
                     .END_POS_ANCHOR = "E12"});
    t.add("Sweater_A", {.ACTION = A::moveAndChangeSprite,
                        .START_POS_ANCHORS = "A38",
                        .SCALE = {35, 35},
                        .START_ROT = -50,
                        .END_ROT = 0.01f,
                        .END_POS_ANCHOR = "E13"});
    t.add("Benka_A", {.ACTION = A::moveAndChangeSprite,
                      .START_POS_ANCHORS = "A39",
                      .SCALE = {35, 35},
                      .START_ROT = 80,
                      .END_ROT = 0.01f,
                      .END_POS_ANCHOR = "E14"});
    // The jacket has two start anchors, where the other clothes that change sprite have one. A40
    // and A41 are both reserved for it, which is why the shirt continues at A42.
    t.add("Jacket_A", {.ACTION = A::moveAndChangeSprite,
                       .START_POS_ANCHORS = "A40;A41",
                       .SCALE = {35, 35},
                       .START_ROT = -25,
                       .END_ROT = 0.01f,
                       .END_POS_ANCHOR = "E15"});
    t.add("Shirt_A", {.ACTION = A::moveAndChangeSprite,
                      .START_POS_ANCHORS = "A42",
                      .SCALE = {35, 35},
                      .START_ROT = 60,
                      .END_ROT = 0.01f,
                      .END_POS_ANCHOR = "E16"});
    // The stool and vase change sprite without moving, but they still take E17 and E18. Those are
    // the last end labels in use, so E1 to E18 each belong to one item.
    t.add("Stool_A",
          {.ACTION = A::changeSprite, .START_POS_ANCHORS = "A43", .SCALE = {30, 30}, .END_ROT = 0.01f, .END_POS_ANCHOR = "E17"});
    t.add("Vase_A",
          {.ACTION = A::changeSprite, .START_POS_ANCHORS = "A44", .SCALE = {35, 35}, .END_ROT = 0.01f, .END_POS_ANCHOR = "E18"});
    // Erased rather than given a new sprite, so there is no end anchor or end rotation. ITEMS_LIST
    // repeats the five keys that name "Drawer" as their holder, in the order they were added. A
    // sixth item would need its key appended here after a semicolon as well as its own
    // ITEM_HOLDER.
    t.add("Drawer", {.ACTION = A::eraseSprite,
                     .START_POS_ANCHORS = "A45",
                     .SCALE = {40, 40},
                     .ITEMS_LIST = "Shorts;Sock1;Sock2;Sock3;Sock4"});
    // The three pictures start at -18, 14 and -25 and share the end value 0.01f. They occupy A46
    // to A48, the last start labels used in the room.
    t.add("Picture1", {.ACTION = A::rotate, .START_POS_ANCHORS = "A46", .SCALE = {40, 40}, .START_ROT = -18, .END_ROT = 0.01f});
    t.add("Picture2", {.ACTION = A::rotate, .START_POS_ANCHORS = "A47", .SCALE = {40, 40}, .START_ROT = 14, .END_ROT = 0.01f});
    t.add("Picture3", {.ACTION = A::rotate, .START_POS_ANCHORS = "A48", .SCALE = {40, 40}, .START_ROT = -25, .END_ROT = 0.01f});
}

}  // namespace tr
