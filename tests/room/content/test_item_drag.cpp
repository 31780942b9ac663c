// Dragging items: the drop test against end anchors, alternatives and the bin, the placing and the return,
// the holders' bookkeeping, the borders and the time-out.
#include <gtest/gtest.h>

#include <functional>

#include "TestGame.h"
#include "platform/Components.h"
#include "platform/World.h"
#include "room/content/CleaningTool.h"
#include "room/content/ItemsData.h"
#include "room/content/ParticlesController.h"
#include "room/play/RoomScene.h"
#include "room/play/Tutorial.h"
#include "state/GameData.h"
#include "ui/MenuManager.h"

using namespace tr;
using tr::test::itemOf;
using tr::test::TestGame;

namespace {

// Builds the scene path, so room 1 and "E1" look up ImageBG/Room1/E1. Only `place` and a few tests
// check the result before using it.
GameObject* anchor(TestGame& g, int room, const std::string& name) {
    return g.find("ImageBG/Room" + std::to_string(room) + "/" + name);
}

// Finds who would get a pointer event of this kind at a screen point: it starts at the hit object
// and climbs the parents until one has an active, enabled component that handles it. Disabled
// components are passed over, so a switched-off Item does not count. Null means that nobody takes
// the event.
GameObject* receiverAt(TestGame& g, Vec2 s, PointerKind k) {
    for (GameObject* o = g.world().hitTest(s.x, s.y); o; o = o->parent())
        for (const auto& c : o->components())
            if (c->isActiveAndEnabled() && c->handlesPointer(k)) return o;
    return nullptr;
}

// A screen point where a press reaches `o`: its centre, or the nearest spot on it that nothing covers.
Vec2 grabPoint(TestGame& g, GameObject& o, PointerKind k = PointerKind::BeginDrag) {
    const Vec2 c = g.screenOf(o);
    // Searches square rings of growing radius, so the first hit lies on the innermost ring that
    // has one. Radius 0 tries the centre alone, 6 the eight points around it, and so on up to 120
    // pixels.
    for (int r = 0; r <= 120; r += 6)
        for (int dx = -r; dx <= r; dx += 6)
            for (int dy = -r; dy <= r; dy += 6) {
                // Keeps only the rim of the square, as the inside was tried at smaller radii. At r
                // = 12 the loops visit 25 points and 16 of them pass.
                if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
                const Vec2 p{c.x + static_cast<float>(dx), c.y + static_cast<float>(dy)};
                // The receiver must be `o` itself: where another object lies on top, the press
                // would go to that one and the test would drag the wrong thing.
                if (receiverAt(g, p, k) == &o) return p;
            }
    // This marks the test as failed but does not stop it, so the caller still gets a usable point.
    ADD_FAILURE() << "no free spot on " << o.path();
    return c;
}

// Presses on `o` and moves past the drag threshold; what is dragged follows the pointer from there on.
// Returns the screen point that would put the centre of `o` on `target`.
Vec2 pressAndLift(TestGame& g, GameObject& o, const Vec3& target) {
    // Both points are taken before the press. The grab point may lie off the centre when something
    // covers the centre, and the returned point has to make up for that.
    const Vec2 from = grabPoint(g, o), centre = g.screenOf(o);
    // These 12 pixels carry the pointer past the drag threshold. The item does not move with them,
    // so its centre still stands at `centre` when the pointer is at `kick`.
    const Vec2 kick{from.x + 12, from.y};
    g.cmd("down " + g.at(from));
    g.cmd("move " + g.at(kick));
    const Vec2 to = g.world().WorldToScreenPoint(target);
    // Keeps the gap between pointer and centre that existed at the kick. With the centre at x =
    // 500, a grab at 506 and a target at 800, the kick is at 518 and the result is 818.
    return {to.x + kick.x - centre.x, to.y + kick.y - centre.y};
}

void moveTo(TestGame& g, Vec2 p) { g.cmd("move " + g.at(p)); }

// A whole drag that lets `o` go with its centre on `target`.
void dragTo(TestGame& g, GameObject& o, const Vec3& target, int steps = 6) {
    const Vec2 end = pressAndLift(g, o, target);
    // The path starts where the kick left the pointer, not at the point of the press.
    const Vec2 p0 = g.world().pointerPosition();
    // The steps run from 1/steps to exactly 1, so the last move lands on the end point before the
    // release. With the default of six the first move covers a sixth of the way.
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        moveTo(g, {p0.x + (end.x - p0.x) * t, p0.y + (end.y - p0.y) * t});
    }
    g.cmd("up");
}

// Searches with the Click kind, since the object that takes a click at a point need not be the one
// that takes a drag there.
void tap(TestGame& g, GameObject& o) { g.cmd("tap " + g.at(grabPoint(g, o, PointerKind::Click))); }

// Drags a row's item onto its own end anchor and lets the placing finish.
void place(TestGame& g, int room, const std::string& key) {
    // A failed ASSERT in this helper leaves only the helper; the calling test runs on and meets
    // the item unplaced.
    GameObject* o = itemOf(g, room, key);
    ASSERT_NE(o, nullptr) << key;
    // The target comes from the room's own item table, so callers need to name just the key. The
    // key must be in that table, as the lookup is used directly.
    GameObject* end = anchor(g, room, ItemsData::tableOf(room)->find(key)->END_POS_ANCHOR);
    ASSERT_NE(end, nullptr) << key;
    dragTo(g, *o, end->position());
    // The glide takes about 0.2 s, so 0.6 s leaves room for the report and the clean-up after it.
    g.advance(0.6);
}

}  // namespace

// The offset is purely along x, so it equals the distance to the anchor. The cases close in on the
// limit from both sides: 1.12 is still placed, 1.1302 is sent back.
TEST(ItemDrag, DropDistanceFromTheEndAnchor) {
    struct Case {
        float offset;
        bool placed;
    } cases[] = {{1.0f, true}, {1.12f, true}, {1.1302f, false}, {2.5f, false}};  // 1.13 and a hair over the pointer path's noise
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // Each case needs a fresh game, because the checks below expect the task count to start
        // from 0 and the sweater to lie at its start.
        TestGame g;
        g.room(1);
        GameObject* sweater = itemOf(g, 1, "Sweater");
        Item* it = sweater->GetComponent<Item>();
        GameObject* e1 = anchor(g, 1, "E1");
        GameObject* drawer = itemOf(g, 1, "Drawer");
        const Vec3 start = it->StartPosition;
        // Reading the sounds also empties the record, so this drops what came before and the next
        // reading covers the drag alone.
        g.sounds();
        dragTo(g, *sweater, e1->position() + Vec3(c.offset, 0, 0));
        const auto s = g.sounds();
        EXPECT_EQ(TestGame::count(s, "toolClick"), 1);
        EXPECT_EQ(TestGame::count(s, "error"), c.placed ? 0 : 1);
        // The outcome is settled at the release: one of the two flags is already set before any
        // time passes, while the movement itself is still to come.
        EXPECT_EQ(it->bTaskCompleted, c.placed);
        EXPECT_EQ(it->bMovingBack, !c.placed);
        g.advance(0.6);
        auto* sr = sweater->GetComponent<SpriteRenderer>();
        // Placed or returned, the sweater must end in the same layer and order, so nothing of the
        // drag's drawing state may stay behind.
        EXPECT_EQ(sr->sortingLayerName, "Default");
        EXPECT_EQ(sr->sortingOrder, 6);
        if (c.placed) {
            EXPECT_EQ(sweater->parent(), drawer);  // into its holder, which frees the anchor
            EXPECT_EQ(e1->childCount(), 0u);
            EXPECT_NEAR(distance(sweater->position(), e1->position()), 0, 1e-4);
            // The sweater is now a child of the drawer, so its size in the room is the product of
            // both scales. It must come to 35 x 0.6 = 21 whatever the drawer's own scale is.
            EXPECT_FLOAT_EQ(sweater->localScale().x * drawer->localScale().x, 35 * 0.6f);
            EXPECT_FLOAT_EQ(sweater->rotation(), 0);
            // With the collider and the Item both off, a placed thing can no longer be pressed or
            // dragged.
            EXPECT_FALSE(sweater->GetComponent<Collider2D>()->enabled());
            EXPECT_FALSE(it->enabled());
            // Every entry in the holder's list ends with a semicolon, the last one too.
            EXPECT_EQ(drawer->GetComponent<Item>()->ContainingItemsList, "Sweater;");
            EXPECT_EQ(GameData::CompletedTasks, 1);
        } else {
            // Compared exactly: the return has to finish on the stored start position, not merely
            // near it.
            EXPECT_EQ(sweater->position(), start);
            EXPECT_FALSE(it->bMovingBack);
            EXPECT_FALSE(it->bTaskCompleted);
            EXPECT_TRUE(sweater->GetComponent<Collider2D>()->enabled());
            EXPECT_EQ(drawer->GetComponent<Item>()->ContainingItemsList, "");
            EXPECT_EQ(GameData::CompletedTasks, 0);
        }
        EXPECT_EQ(TestGame::count(g.sounds(), "taskCompleted"), c.placed ? 1 : 0);
    }
}

// The placing glides in ten steps (about 0.2 s of waits), reports once at the end, and takes no new drag.
TEST(ItemDrag, PlacingGlidesThenReportsOnce) {
    TestGame g;
    g.room(1);
    GameObject* candle = itemOf(g, 1, "Candle");
    Item* it = candle->GetComponent<Item>();
    GameObject* e8 = anchor(g, 1, "E8");
    // The offset is about 0.78 long (the root of 0.36 + 0.25): inside the drop limit, yet far
    // enough away for the glide to be seen.
    dragTo(g, *candle, e8->position() + Vec3(0.6f, -0.5f, 0));
    // The item counts as completed from the release on, but the room's task count rises only at
    // the end of the glide. The two shared flags are up in between.
    EXPECT_TRUE(it->bTaskCompleted);
    EXPECT_TRUE(Item::bCleaning);
    EXPECT_TRUE(RoomScene::bTaskAnim);
    float last = distance(candle->position(), e8->position());
    EXPECT_GT(last, 0.7f);
    int frames = 0;
    // The limit of 60 frames ends the loop if the report never comes; the frame checks below then
    // fail.
    while (GameData::CompletedTasks == 0 && frames < 60) {
        g.frames(1);
        ++frames;
        const float d = distance(candle->position(), e8->position());
        // Equal distances are allowed, because the glide moves in steps and some frames fall
        // between two of them.
        EXPECT_LE(d, last);
        last = d;
    }
    EXPECT_GE(frames, 12);  // ten waits of 0.02 s, after the end of the drop frame
    // At 60 frames a second a wait of 0.02 s is 1.2 frames. Rounded up to two each, ten waits take
    // 20 frames, which leaves a little slack below 24.
    EXPECT_LE(frames, 24);
    // Unlike the sweater, which moves on into its drawer, the candle stays a child of its anchor.
    EXPECT_EQ(candle->parent(), e8);
    EXPECT_EQ(candle->localPosition(), Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(candle->rotation(), 0.01f);
    EXPECT_EQ(e8->localScale().x, 1.0f);
    // Placed: a new drag does not take it.
    const Vec2 p = g.screenOf(*candle);
    g.sounds();
    // Sends the raw command instead of `dragTo`, whose search for a grab point would itself report
    // a failure on an item that no longer takes a drag.
    g.cmd("drag " + g.at(p) + " " + g.at(Vec2{p.x + 300, p.y}) + " 0.2");
    g.advance(0.6);
    EXPECT_EQ(candle->parent(), e8);
    EXPECT_EQ(GameData::CompletedTasks, 1);
    EXPECT_FALSE(Item::bCleaning);
}

TEST(ItemDrag, MoveAndSwapLeavesTheTidyLookOnTheAnchor) {
    TestGame g;
    g.room(1);
    GameObject* pillow = itemOf(g, 1, "Pillow_A");
    // The swap destroys the original, so its end is read from this reference; the raw pointer must
    // not be followed after that.
    ObjRef ref(pillow);
    GameObject* e2 = anchor(g, 1, "E2");
    dragTo(g, *pillow, e2->position() + Vec3(-0.3f, 0.2f, 0));
    // The glow holds on to the pillow while it is being placed, and has to let go of it by the
    // time the pillow is destroyed.
    EXPECT_EQ(g.comp<Glow>("GLOW")->ActiveItem.get(), pillow);
    g.advance(0.6);
    EXPECT_FALSE(ref);
    GameObject* tidy = e2->FindChild("Pillow_B");
    ASSERT_NE(tidy, nullptr);
    EXPECT_EQ(e2->childCount(), 1u);
    EXPECT_EQ(tidy->localPosition(), Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(tidy->localScale().x, 35);
    EXPECT_FLOAT_EQ(tidy->localRotation(), 0.01f);
    // The tidy look has an Item and a collider of its own. Both must be off, or it could be picked
    // up as a new task.
    EXPECT_FALSE(tidy->GetComponent<Collider2D>()->enabled());
    EXPECT_FALSE(tidy->GetComponent<Item>()->enabled());
    EXPECT_FALSE(g.comp<Glow>("GLOW")->ActiveItem);
    EXPECT_EQ(GameData::CompletedTasks, 1);
    EXPECT_EQ(TestGame::count(g.sounds(), "taskCompleted"), 1);
}

// Placing scales the tidy look by the factor once (room 5 "BrownBook_A": 45 x 1.2).
TEST(ItemDrag, PlacedTidyLookIsScaledByTheFactor) {
    TestGame g;
    g.room(5);
    place(g, 5, "BrownBook_A");
    GameObject* tidy = anchor(g, 5, "E15")->FindChild("BrownBook_B");
    ASSERT_NE(tidy, nullptr);
    // Applied once the factor gives 54; applied a second time it would give 64.8.
    EXPECT_FLOAT_EQ(tidy->localScale().x, 45 * 1.2f);
    EXPECT_FLOAT_EQ(tidy->localRotation(), 0.01f);
    EXPECT_EQ(GameData::CompletedTasks, 1);
}

TEST(ItemDrag, AlternativeEndAnchors) {
    {
        TestGame g;  // Cactus*1 on its free alternative E3; Cactus*2 then only fits E2
        g.room(3);
        GameObject* c1 = itemOf(g, 3, "Cactus*1");
        GameObject* c2 = itemOf(g, 3, "Cactus*2");
        GameObject* e2 = anchor(g, 3, "E2");
        GameObject* e3 = anchor(g, 3, "E3");
        dragTo(g, *c1, e3->position());
        g.advance(0.6);
        EXPECT_EQ(c1->parent(), e3);
        // Choosing the alternative rewrites the item's end position, so later steps work with the
        // anchor actually taken.
        EXPECT_EQ(c1->GetComponent<Item>()->EndPosition.get(), e3);
        EXPECT_EQ(c1->GetComponent<Item>()->selectedAltPrefabName, "Cactus");
        EXPECT_EQ(GameData::CompletedTasks, 1);

        g.sounds();
        dragTo(g, *c2, e3->position());  // its main anchor, taken
        EXPECT_EQ(TestGame::count(g.sounds(), "error"), 1);
        g.advance(0.6);
        EXPECT_EQ(c2->position(), c2->GetComponent<Item>()->StartPosition);
        // About 0.71 from the anchor, so within the limit. This also shows that an item sent back
        // can be dragged again.
        dragTo(g, *c2, e2->position() + Vec3(0.5f, 0.5f, 0));
        g.advance(0.6);
        EXPECT_EQ(c2->parent(), e2);
        EXPECT_EQ(GameData::CompletedTasks, 2);
    }
    {
        TestGame g;  // Cactus*1 on E2 while Cactus*2 already stands there, E3 far: one error, one return
        g.room(3);
        GameObject* c1 = itemOf(g, 3, "Cactus*1");
        GameObject* c2 = itemOf(g, 3, "Cactus*2");
        GameObject* e2 = anchor(g, 3, "E2");
        dragTo(g, *c2, e2->position());
        g.advance(0.6);
        ASSERT_EQ(c2->parent(), e2);
        g.sounds();
        dragTo(g, *c1, e2->position());
        // The whole list is compared, so a second error from testing the other anchor as well
        // would fail here.
        EXPECT_EQ(g.sounds(), std::vector<std::string>({"toolClick", "error"}));
        EXPECT_TRUE(c1->GetComponent<Item>()->bMovingBack);
        g.advance(0.6);
        EXPECT_EQ(c1->position(), c1->GetComponent<Item>()->StartPosition);
        // A refused drop must leave the end position as it was, or the next try would aim at the
        // wrong anchor.
        EXPECT_EQ(c1->GetComponent<Item>()->EndPosition.get(), e2);
        EXPECT_EQ(GameData::CompletedTasks, 1);
    }
}

// A holder that is gone (swapped or wiped away) takes nothing more: the drop is refused.
TEST(ItemDrag, HolderGoneBeforeTheDrop) {
    TestGame g;
    g.room(1);
    GameObject* sweater = itemOf(g, 1, "Sweater");
    g.world().Destroy(itemOf(g, 1, "Drawer"));
    // Lets the destruction take effect before the drag starts.
    g.frames(1);
    g.sounds();
    // The drop is exactly on the anchor, so distance cannot be the reason for the refusal; only
    // the lost holder can.
    dragTo(g, *sweater, anchor(g, 1, "E1")->position());
    EXPECT_EQ(TestGame::count(g.sounds(), "error"), 1);
    g.advance(0.6);
    EXPECT_EQ(sweater->position(), sweater->GetComponent<Item>()->StartPosition);
    EXPECT_EQ(anchor(g, 1, "E1")->childCount(), 0u);
    EXPECT_EQ(GameData::CompletedTasks, 0);
}

TEST(ItemDrag, RoomOneDrawerTakesItsFiveClothesThenFadesWithThem) {
    TestGame g;
    g.room(1);
    GameObject* drawer = itemOf(g, 1, "Drawer");
    ObjRef ref(drawer);
    // This order differs from that of the anchors on purpose of the check below: the list has to
    // come out in the order of placing.
    const char* keys[] = {"Benkica", "Sweater", "Sock2", "Sock1", "Shorts"};
    std::vector<ObjRef> clothes;
    for (const char* k : keys) {
        clothes.emplace_back(itemOf(g, 1, k));
        g.sounds();
        // Tapped before each of the five placings, so the drawer is seen to refuse with none to
        // four clothes inside.
        tap(g, *drawer);
        EXPECT_EQ(TestGame::count(g.sounds(), "error"), 1) << "before " << k;
        place(g, 1, k);
        EXPECT_EQ(clothes.back()->parent(), drawer) << k;
    }
    EXPECT_EQ(drawer->GetComponent<Item>()->ContainingItemsList, "Benkica;Sweater;Sock2;Sock1;Shorts;");
    // The clothes have moved on into the drawer, so their anchors must be empty again.
    for (const char* e : {"E1", "E3", "E4", "E10", "E11"}) EXPECT_EQ(anchor(g, 1, e)->childCount(), 0u) << e;
    EXPECT_EQ(GameData::CompletedTasks, 5);
    g.sounds();
    tap(g, *drawer);
    // No error in the list means that the tap was accepted now that the fifth piece is in.
    EXPECT_EQ(g.sounds(), std::vector<std::string>{"toolClick"});
    g.advance(1.1);
    EXPECT_EQ(GameData::CompletedTasks, 6);
    // Each piece has its own sprite renderer, so the fade must be applied to every one of them, or
    // the clothes would stay solid in a vanishing drawer. At this moment the task is reported but
    // the objects still exist.
    for (const ObjRef& c : clothes)
        EXPECT_EQ(c->GetComponent<SpriteRenderer>()->color.a, drawer->GetComponent<SpriteRenderer>()->color.a);
    g.advance(0.6);
    EXPECT_FALSE(ref);
    for (const ObjRef& c : clothes) EXPECT_FALSE(c);
    // Still 6: the clothes were reported when they were placed and must not count again when they
    // go with the drawer.
    EXPECT_EQ(GameData::CompletedTasks, 6);
}

TEST(ItemDrag, RoomTwoWashingMachineSwapsOnceTheClothesAreRecorded) {
    TestGame g;
    g.room(2);
    GameObject* door = itemOf(g, 2, "DoorWashingMachine_A");
    ObjRef ref(door);
    const char* keys[] = {"Shorts", "Sweater", "Benkica", "Sock1", "Sock2"};
    std::vector<ObjRef> clothes;
    for (const char* k : keys) {
        g.sounds();
        tap(g, *door);
        EXPECT_EQ(TestGame::count(g.sounds(), "error"), 1) << "before " << k;
        GameObject* c = itemOf(g, 2, k);
        clothes.emplace_back(c);
        place(g, 2, k);
        // The opposite of the drawer in room 1: the machine only notes the names, while the
        // clothes remain children of their anchors.
        EXPECT_EQ(c->parent(), anchor(g, 2, ItemsData::tableOf(2)->find(k)->END_POS_ANCHOR)) << k << ": stays on its anchor";
    }
    EXPECT_EQ(door->GetComponent<Item>()->ContainingItemsList, "Shorts;Sweater;Benkica;Sock1;Sock2;");
    tap(g, *door);
    GameObject* tidy = anchor(g, 2, "E11")->FindChild("DoorWashingMachine_B");
    ASSERT_NE(tidy, nullptr);
    EXPECT_FLOAT_EQ(tidy->localRotation(), 90);
    // The swap by tap reports at once, without any time passing; the old door is destroyed a
    // little later.
    EXPECT_EQ(GameData::CompletedTasks, 6);
    g.advance(0.6);
    EXPECT_FALSE(ref);
    for (const ObjRef& c : clothes) EXPECT_TRUE(c) << "the clothes stay where they were placed";
}

TEST(ItemDrag, RoomThreeDoorRecordsInPlacingOrder) {
    TestGame g;
    g.room(3);
    GameObject* door = itemOf(g, 3, "Door_A");
    Item* holder = door->GetComponent<Item>();
    ObjRef ref(door);
    place(g, 3, "Cup");
    EXPECT_EQ(holder->ContainingItemsList, "Cup;");
    place(g, 3, "Cup2_A");
    // A thing that swaps when placed is recorded under the name of its tidy look, so "Cup2_A"
    // enters the list as "Cup2_B".
    EXPECT_EQ(holder->ContainingItemsList, "Cup;Cup2_B;");
    g.sounds();
    tap(g, *door);
    // Two of the three things are inside, so the door still refuses.
    EXPECT_EQ(TestGame::count(g.sounds(), "error"), 1);
    place(g, 3, "Plate_A");
    EXPECT_EQ(holder->ContainingItemsList, "Cup;Cup2_B;Plate_B;");
    // The references are taken from the door's children, which proves that the things hang under
    // it and lets their end be checked after the swap.
    std::vector<ObjRef> inside;
    for (const char* n : {"Cup", "Cup2_B", "Plate_B"}) {
        GameObject* c = door->FindChild(n);
        ASSERT_NE(c, nullptr) << n;
        inside.emplace_back(c);
    }
    EXPECT_EQ(GameData::CompletedTasks, 3);
    tap(g, *door);
    EXPECT_NE(anchor(g, 3, "E6")->FindChild("Door_B"), nullptr);
    EXPECT_EQ(GameData::CompletedTasks, 4);
    g.advance(0.6);
    EXPECT_FALSE(ref);
    for (const ObjRef& c : inside) EXPECT_FALSE(c) << "held things go with their holder";
}

// The bin test is a circle of 0.5 around the item: 0.4 beyond the bin's edge still counts.
TEST(ItemDrag, BinTakesWhatIsDroppedWithinHalfAUnit) {
    struct Case {
        float outside;
        bool taken;
    } cases[] = {{0.4f, true}, {1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outside);
        TestGame g;
        g.room(3);
        GameObject* bin = g.find("Bin");
        auto* box = bin->GetComponent<Collider2D>();
        // Turns the collider's own size into world units, so that `outside` is measured from the
        // edge of the bin as it stands in the room.
        const float half = box->size.x / 2 * bin->worldMatrix().scaleX();
        const Vec3 drop = bin->position() + Vec3(-half - c.outside, 0, 0);
        // The point itself must lie outside the bin; otherwise the first case would pass even
        // without the circle.
        ASSERT_FALSE(box->containsPoint({drop.x, drop.y}));
        GameObject* apple = itemOf(g, 3, "AppleBad*1");
        ObjRef ref(apple);
        auto* sr = apple->GetComponent<SpriteRenderer>();
        g.sounds();
        dragTo(g, *apple, drop);
        EXPECT_EQ(TestGame::count(g.sounds(), "error"), c.taken ? 0 : 1);
        EXPECT_EQ(apple->GetComponent<Collider2D>()->enabled(), !c.taken);
        if (!c.taken) {
            g.advance(0.6);
            EXPECT_EQ(apple->position(), apple->GetComponent<Item>()->StartPosition);
            EXPECT_EQ(sr->color.a, 1.0f);
            continue;
        }
        // A binned item fades where it was let go; it is not pulled into the bin.
        EXPECT_NEAR(apple->position().x, drop.x, 1e-4);
        // 0.25 of alpha every 0.05 s (three frames), reported when it reaches 0: about 0.2 s.
        std::vector<int> steps;
        float alpha = sr->color.a;
        int frame = 0, reportedAt = -1;
        for (; frame < 30 && reportedAt < 0; ++frame) {
            g.frames(1);
            if (sr->color.a != alpha) {
                EXPECT_FLOAT_EQ(alpha - sr->color.a, 0.25f);
                alpha = sr->color.a;
                steps.push_back(frame);
            }
            if (GameData::CompletedTasks == 1) reportedAt = frame;
            // Frame 5 lies in the middle of the fade, when the item is still partly visible.
            if (frame == 5) {
                EXPECT_NE(receiverAt(g, g.screenOf(*apple), PointerKind::BeginDrag), apple) << "no new drag while it fades";
            }
        }
        // From 1 down to 0 in quarters makes four steps: 0.75, 0.5, 0.25 and 0.
        ASSERT_EQ(steps.size(), 4u);
        for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], 3);
        // The report falls in the same frame as the last step, while the object itself lives on a
        // little longer.
        EXPECT_EQ(reportedAt, steps.back());
        EXPECT_LE(reportedAt, 14);
        EXPECT_NEAR(apple->position().x, drop.x, 1e-4);
        EXPECT_TRUE(ref);
        g.advance(0.55);
        EXPECT_FALSE(ref);
        EXPECT_EQ(TestGame::count(g.sounds(), "taskCompleted"), 1);
    }
}

TEST(ItemDrag, BordersHoldTheLeftAndTopEdges) {
    TestGame g;
    g.room(1);
    GameObject* sweater = itemOf(g, 1, "Sweater");
    ASSERT_LT(Item::LeftBorder, -8.0f);
    ASSERT_GT(Item::TopBorder, 3.5f);
    // The target is the sweater's own position, so this only starts the drag and leaves the moves
    // to the test.
    pressAndLift(g, *sweater, sweater->position());
    // Two pixels from the left edge but well down the screen, so only the left limit comes into
    // play; the next move does the same for the top.
    moveTo(g, {2, 700});
    EXPECT_FLOAT_EQ(sweater->position().x, Item::LeftBorder);
    moveTo(g, {800, 2});
    EXPECT_FLOAT_EQ(sweater->position().y, Item::TopBorder);
    moveTo(g, {1915, 1075});  // right and bottom are open
    EXPECT_GT(sweater->position().x, 8.0f);
    EXPECT_LT(sweater->position().y, -4.5f);
    g.sounds();
    g.cmd("up");
    EXPECT_EQ(TestGame::count(g.sounds(), "error"), 1);
    g.advance(0.6);
    EXPECT_EQ(sweater->position(), sweater->GetComponent<Item>()->StartPosition);
}

// The limits are the top-left corner of what the screen shows, at every shape of screen and after a
// resize in the middle of a room.
TEST(ItemDrag, BordersFollowTheTopLeftCornerOfTheScreen) {
    struct Case {
        int w, h;    // the room opens at this size
        int w2, h2;  // and the window is resized to this before the drag (0: not resized)
    } cases[] = {{1920, 1080, 0, 0}, {1024, 768, 0, 0},        {2520, 1080, 0, 0},
                 {1280, 800, 0, 0},  {1920, 1080, 2048, 1536}, {1024, 768, 844, 390}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " then " + std::to_string(c.w2) + "x" +
                     std::to_string(c.h2));
        TestGame g;
        g.world().setScreenSize(c.w, c.h);
        g.room(1);
        if (c.w2 > 0) {
            g.world().setScreenSize(c.w2, c.h2);
            // One frame lets the layout and the limits follow the new size before they are
            // measured.
            g.frames(1);
        }
        const ClipRect shown = g.world().shownArea();
        const float s = g.world().designScale();
        GameObject* border = g.find("RoomCanvas/TopLeftBorder");
        ASSERT_NE(border, nullptr);
        const Vec2 b = g.screenOf(*border);
        // The border stands 70 and 120 design units in from the visible corner. The design scale
        // turns them into pixels: at a scale of 0.5 they would be 35 and 60.
        EXPECT_NEAR(b.x, shown.x + 70 * s, 0.05);
        EXPECT_NEAR(b.y, shown.y + 120 * s, 0.05);
        GameObject* sweater = itemOf(g, 1, "Sweater");
        pressAndLift(g, *sweater, sweater->position());
        moveTo(g, {2, 2});  // past the corner: held at it
        const Vec2 held = g.screenOf(*sweater);
        EXPECT_NEAR(held.x, b.x, 0.05);
        EXPECT_NEAR(held.y, b.y, 0.05);
        g.cmd("up");
    }
}

TEST(ItemDrag, TimeRunningOutSendsTheHeldItemBack) {
    TestGame g;
    g.room(1);
    GameObject* candle = itemOf(g, 1, "Candle");
    Item* it = candle->GetComponent<Item>();
    GameObject* e8 = anchor(g, 1, "E8");
    const Vec2 over = pressAndLift(g, *candle, e8->position());
    const Vec2 p0 = g.world().pointerPosition();
    // Stops halfway, so the item is held in the open when the time runs out.
    moveTo(g, {(p0.x + over.x) / 2, (p0.y + over.y) / 2});
    EXPECT_TRUE(it->bDrag);
    GameData::bOutOfTime = true;
    g.sounds();
    moveTo(g, over);  // this frame sees the time-out
    EXPECT_FALSE(it->bDrag);
    EXPECT_TRUE(it->bMovingBack);
    g.cmd("up");  // over its anchor, but too late
    g.advance(0.6);
    EXPECT_EQ(candle->position(), it->StartPosition);
    EXPECT_EQ(e8->childCount(), 0u);
    EXPECT_FALSE(it->bTaskCompleted);
    EXPECT_FALSE(it->bMovingBack);
    EXPECT_EQ(candle->GetComponent<SpriteRenderer>()->sortingLayerName, "Default");
    EXPECT_EQ(GameData::CompletedTasks, 0);
    // The return after a time-out is silent, unlike the return after a refused drop.
    EXPECT_EQ(TestGame::count(g.sounds(), "error"), 0);
}

TEST(ItemDrag, DraggingATurnItemOnlyClicks) {
    TestGame g;
    g.room(1);
    GameObject* pic = itemOf(g, 1, "Picture1");
    const Vec3 before = pic->position();
    g.sounds();
    // The drag must neither move the picture nor turn it: the single tap further down has to bring
    // the one completed task.
    dragTo(g, *pic, before + Vec3(2, -1, 0));
    EXPECT_EQ(g.sounds(), std::vector<std::string>{"toolClick"});
    g.advance(0.4);
    EXPECT_EQ(pic->position(), before);
    EXPECT_FALSE(pic->GetComponent<Item>()->bDrag);
    tap(g, *pic);
    g.advance(0.4);
    EXPECT_EQ(pic->rotation(), 0.01f);
    EXPECT_EQ(GameData::CompletedTasks, 1);
}

// Each entry sets one condition that must stop a drag from starting, on a candle that would
// otherwise be placed.
TEST(ItemDrag, DragBeginGate) {
    struct Case {
        const char* what;
        std::function<void(TestGame&)> set;
    } cases[] = {
        {"room paused", [](TestGame&) { RoomScene::bPause = true; }},
        {"tool held", [](TestGame&) { CleaningTool::activeToolNo = 1; }},
        {"menu open", [](TestGame&) { MenuManager::activeMenu = "PopUpPause"; }},
        {"out of time", [](TestGame&) { GameData::bOutOfTime = true; }},
        {"tutorial shows another item",
         [](TestGame& g) {
             Tutorial* tut = g.comp<Tutorial>("Main Camera");
             GameObject& f3 = g.world().createObject("F3Start");
             // The tutorial allows the item that has the name of this child. Here it is the
             // rocket, so the candle must not move.
             g.world().createObject("Rocket", &f3);
             f3.SetActive(false);
             tut->F3Start = ObjRef(&f3);
             Tutorial::Instance = tut;
             Tutorial::bTutorial = true;
             GameData::TutorialShown = 0;
             Tutorial::TutorialPhase = TourStep::tryDrag;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame g;
        g.room(1);
        GameObject* candle = itemOf(g, 1, "Candle");
        const Vec3 before = candle->position();
        c.set(g);
        g.sounds();
        // Aimed straight at the right anchor, so only the gate can keep the candle from being
        // placed.
        dragTo(g, *candle, anchor(g, 1, "E8")->position());
        g.advance(0.6);
        // Not even a click is heard: the drag is ignored from the start, not refused at the drop.
        EXPECT_TRUE(g.sounds().empty());
        EXPECT_EQ(candle->position(), before);
        EXPECT_FALSE(candle->GetComponent<Item>()->bTaskCompleted);
    }
}

TEST(ItemDrag, TutorialDragStep) {
    TestGame g;
    g.room(1);
    Tutorial* tut = g.comp<Tutorial>("Main Camera");
    GameObject& f3 = g.world().createObject("F3Start");
    g.world().createObject("Candle", &f3);
    f3.SetActive(false);
    tut->F3Start = ObjRef(&f3);
    Tutorial::Instance = tut;
    Tutorial::bTutorial = true;
    GameData::TutorialShown = 0;
    Tutorial::TutorialPhase = TourStep::tryDrag;
    GameObject* rocket = itemOf(g, 1, "Rocket");
    const Vec3 before = rocket->position();
    dragTo(g, *rocket, anchor(g, 1, "E12")->position());
    EXPECT_EQ(rocket->position(), before);
    GameObject* candle = itemOf(g, 1, "Candle");
    dragTo(g, *candle, anchor(g, 1, "E8")->position());
    // The step advances at the release, before the glide has finished.
    EXPECT_EQ(Tutorial::TutorialPhase, TourStep::dragDone);
    g.advance(0.6);
    EXPECT_EQ(candle->parent(), anchor(g, 1, "E8"));
}

// Room 1 played through from start to end with pointer events only: every task by its tap or drag, each
// reported once, and the wrong moves on the way refused with the error sound and no change.
TEST(ItemDrag, RoomOnePlayedThroughByPointer) {
    TestGame g;  // seed 1: cobwebs on A1 and A2, stains on A5 and A6, dirt on A7 and A8
    g.room(1);
    // The sum of what follows: 6 strokes on dirt, 12 placings, 2 swaps by tap, the drawer and 3
    // pictures.
    ASSERT_EQ(GameData::TotalTasks, 24);
    int reports = 0;
    std::vector<std::string> sounds;
    // Passes time and collects the sounds, since each reading empties the record. The totals at
    // the end are right only if every accepted move is followed by this.
    auto settle = [&](double s) {
        g.advance(s);
        for (auto& x : g.sounds()) sounds.push_back(x);
    };
    // `reports` holds the count reached so far, so each step can ask for exactly one more.
    auto expectDone = [&](int n, const std::string& what) {
        EXPECT_EQ(GameData::CompletedTasks, n) << what;
        reports = n;
    };
    auto dirtOn = [&](const char* a) {
        GameObject* o = anchor(g, 1, a)->child(0);
        EXPECT_TRUE(o && o->GetComponent<Item>() && o->GetComponent<Item>()->itemActionType == ItemActionType::clean) << a;
        return o;
    };
    // A drop point for a tool that reaches this dirt item and no other (dirt items may overlap).
    auto only = [&](GameObject* dirt) {
        const Vec3 c = dirt->position();
        Vec3 best = c;
        float bestD = 1e9f;
        // Tries a grid of 21 by 21 points up to 1 away and keeps the nearest that qualifies. The
        // bound of 1.001 allows for rounding, as 0.1 added up in floats can end just past 1.
        for (float dx = -1; dx <= 1.001f; dx += 0.1f)
            for (float dy = -1; dy <= 1.001f; dy += 0.1f) {
                const auto hits = g.world().OverlapCircleAll({c.x + dx, c.y + dy}, 0.5f, dirt->layer());
                if (hits.size() == 1 && &hits[0]->gameObject() == dirt && dx * dx + dy * dy < bestD) {
                    best = c + Vec3(dx, dy, 0);
                    bestD = dx * dx + dy * dy;
                }
            }
        // The distance still has its huge starting value if no point was found.
        EXPECT_LT(bestD, 1e8f) << dirt->path();
        return best;
    };
    auto refused = [&](const std::string& what) {
        // Reads the sounds here, so the error of a refused move stays out of the collected list.
        // The tool counts are compared with 2, 2, 2, so this helper fits only before the first
        // stroke.
        const auto s = g.sounds();
        EXPECT_EQ(TestGame::count(s, "error"), 1) << what;
        settle(0.6);
        EXPECT_EQ(GameData::CompletedTasks, reports) << what;
        EXPECT_EQ((RoomScene::ToolActionsLeft), (std::array<std::int32_t, 3>{2, 2, 2})) << what;
    };
    GameObject* duster = g.find("Duster");
    GameObject* brush = g.find("Brush");
    GameObject* sponge = g.find("Sponge");
    GameObject* drawer = itemOf(g, 1, "Drawer");

    // Wrong moves first.
    settle(0);
    dragTo(g, *sponge, dirtOn("A1")->position());
    refused("sponge on a cobweb");
    EXPECT_EQ(sponge->position(), sponge->GetComponent<CleaningTool>()->StartPosition);
    GameObject* candle = itemOf(g, 1, "Candle");
    dragTo(g, *candle, Vec3(0, -1, 0));
    refused("candle dropped far from its place");
    EXPECT_EQ(candle->position(), candle->GetComponent<Item>()->StartPosition);
    tap(g, *drawer);
    refused("drawer before the clothes");

    // The dirt, each with its own tool.
    const std::pair<GameObject*, const char*> strokes[] = {{duster, "A1"}, {duster, "A2"}, {brush, "A7"},
                                                           {brush, "A8"},  {sponge, "A5"}, {sponge, "A6"}};
    for (const auto& [tool, a] : strokes) {
        // The target touches a single piece of dirt, so a stroke cannot clean two and upset the
        // count.
        dragTo(g, *tool, only(dirtOn(a)));
        settle(2);
        expectDone(reports + 1, a);
        EXPECT_EQ(CleaningTool::activeToolNo, 0);
    }
    // Each tool starts with two actions and has two pieces of dirt, so all are used up and the
    // toolbar must show them as inactive.
    EXPECT_EQ((RoomScene::ToolActionsLeft), (std::array<std::int32_t, 3>{0, 0, 0}));
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_TRUE(g.find("Canvas/ToolBar/ToolSlot" + std::to_string(slot) + "/toolInactive")->GetComponent<Image>()->enabled());

    // Things to their places, the swaps, then the clothes into the drawer and the drawer itself.
    for (const char* k : {"Pillow_A", "Knob_A", "Candle", "Rocket", "PalmTree", "BabyMonitor", "PictureFrame", "Sweater",
                          "Shorts", "Benkica", "Sock2", "Sock1"}) {
        place(g, 1, k);
        // `place` has already let the time pass; this only collects the sounds.
        settle(0);
        expectDone(reports + 1, k);
    }
    for (const char* k : {"Blanket_A", "LampShade_A"}) {
        tap(g, *itemOf(g, 1, k));
        settle(0.6);
        expectDone(reports + 1, k);
    }
    EXPECT_EQ(drawer->childCount(), 5u);
    tap(g, *drawer);
    // Long enough for the whole fade: in the drawer's own test it is gone after 1.1 s and 0.6 s.
    settle(1.7);
    expectDone(reports + 1, "Drawer");

    // The pictures; the last one ends the room.
    for (const char* k : {"Picture1", "Picture2", "Picture3"}) {
        GameObject* pic = itemOf(g, 1, k);
        tap(g, *pic);
        settle(0.6);
        EXPECT_EQ(pic->rotation(), 0.01f) << k;
        expectDone(reports + 1, k);
    }
    EXPECT_EQ(GameData::CompletedTasks, 24);
    EXPECT_TRUE(RoomScene::bPause);
    // Gives the closing window time to open, and any late second report time to show up.
    settle(1.5);
    EXPECT_EQ(GameData::CompletedTasks, 24);
    EXPECT_EQ(TestGame::count(sounds, "taskCompleted"), 24);
    EXPECT_EQ(TestGame::count(sounds, "error"), 0);  // the three refusals were counted on their own
    EXPECT_EQ(MenuManager::activeMenu, "PopUpLevelCompleted");
    int items = 0;
    // Counts items that are both active and enabled, so placed things still standing in the room
    // do not count.
    g.world().visitActive([&](GameObject& o) {
        if (auto* it = o.GetComponent<Item>(); it && it->isActiveAndEnabled()) ++items;
    });
    EXPECT_EQ(items, 0) << "every item is done";
}
