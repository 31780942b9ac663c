// Feedback in a room: the three particle flights to the task counter, bTaskAnim after them, and the glow.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "platform/Components.h"
#include "platform/World.h"
#include "room/content/CleaningTool.h"
#include "room/content/ItemsData.h"
#include "room/content/ParticlesController.h"
#include "room/play/RoomScene.h"
#include "state/GameData.h"

using namespace tr;
using tr::test::TestGame;

namespace {

struct Room {
    TestGame g;
    ParticlesController* pc = nullptr;
    Room() {
        g.room(1);
        pc = g.comp<ParticlesController>("Particles");
    }
    ParticleSystem* ps(int i) {
        const ObjRef& r = i == 1 ? pc->PS1 : i == 2 ? pc->PS2 : pc->PS3;
        return r->GetComponent<ParticleSystem>();
    }
    int inFlight() const { return pc->bPS1Active + pc->bPS2Active + pc->bPS3Active; }
};

GameObject* itemOn(TestGame& g, const std::string& anchorName) {
    GameObject* a = g.find("ImageBG/Room1/" + anchorName);
    return a && a->childCount() ? a->child(0) : nullptr;
}

}  // namespace

TEST(ParticlesGlow, SystemsDrawOnTheToolLayerAndStartIdle) {
    Room r;
    ASSERT_NE(r.pc, nullptr);
    for (int i = 1; i <= 3; ++i) {
        ParticleSystem* ps = r.ps(i);
        EXPECT_EQ(ps->sortingLayerName, "TOOL");
        EXPECT_FALSE(ps->isEmitting());
        for (const auto& ch : ps->gameObject().children())
            if (auto* c = ch->GetComponent<ParticleSystem>()) {
                EXPECT_EQ(c->sortingLayerName, "TOOL");
                EXPECT_FALSE(c->isEmitting());
            }
    }
    EXPECT_EQ(r.inFlight(), 0);
}

// Four tasks within half a second: the first three fly, the fourth shows none; bTaskAnim goes back to false
// 0.3 s after the last flight when nothing else runs.
TEST(ParticlesGlow, ThreeFlightsAtOnceAndNoFourth) {
    Room r;
    const Vec3 starts[] = {{-3, 1, 5}, {-1, 1, 5}, {1, 1, 5}, {3, 1, 5}};
    const Vec3 counter{-6, 4, 0};
    RoomScene::bTaskAnim = true;
    for (const Vec3& s : starts) r.pc->ShootPS(s, counter);
    EXPECT_EQ(r.inFlight(), 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(r.ps(i)->gameObject().position(), Vec3(starts[i - 1].x, starts[i - 1].y, -1));
        EXPECT_TRUE(r.pc->isRoutineRunning("MovePS" + std::to_string(i)));
    }
    EXPECT_EQ(r.pc->runningRoutines(), 3);
    // The flight: z = -1 all the way, about 0.5 s.
    int frames = 0;
    while (r.pc->bPS1Active && frames < 60) {
        r.g.frames(1);
        ++frames;
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(r.ps(i)->gameObject().position().z, -1.0f);
        if (frames == 2) {
            for (int i = 1; i <= 3; ++i) EXPECT_TRUE(r.ps(i)->isEmitting());
        }
    }
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 32);
    EXPECT_EQ(r.inFlight(), 0);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(r.ps(i)->gameObject().position(), Vec3(counter.x, counter.y, -1));
        EXPECT_FALSE(r.ps(i)->isEmitting());
    }
    EXPECT_TRUE(RoomScene::bTaskAnim);
    r.g.advance(0.25);
    EXPECT_TRUE(RoomScene::bTaskAnim);
    r.g.advance(0.1);
    EXPECT_FALSE(RoomScene::bTaskAnim);
    // Idle again: the next report flies on the first system.
    r.pc->ShootPS({0, 0, 0}, counter);
    EXPECT_TRUE(r.pc->bPS1Active);
    EXPECT_FALSE(r.pc->bPS2Active);
}

// The same through the room: a swap and three pictures tapped in quick succession report four tasks within
// half a second; flights start from the items (at z = -1) and only three are in the air.
TEST(ParticlesGlow, TaskReportsFromTappedItemsShootFlights) {
    Room r;
    GameObject* blanket = itemOn(r.g, "A23");
    ASSERT_EQ(blanket->name(), "Blanket_A");
    const Vec3 blanketAt = blanket->position();
    r.g.cmd("tap " + r.g.at(r.g.screenOf(*blanket)));
    EXPECT_EQ(GameData::CompletedTasks, 1);
    EXPECT_TRUE(r.pc->bPS1Active);
    EXPECT_FLOAT_EQ(r.ps(1)->gameObject().position().x, blanketAt.x);
    EXPECT_EQ(r.ps(1)->gameObject().position().z, -1.0f);
    for (const char* a : {"A15", "A16", "A14"}) r.g.cmd("tap " + r.g.at(r.g.screenOf(*itemOn(r.g, a))));
    r.g.advance(0.3);
    EXPECT_EQ(GameData::CompletedTasks, 4);
    EXPECT_EQ(r.inFlight(), 3);
    EXPECT_EQ(TestGame::count(r.g.sounds(), "taskCompleted"), 4);
    r.g.advance(1.2);
    EXPECT_EQ(r.inFlight(), 0);
    EXPECT_FALSE(RoomScene::bTaskAnim);
}

// A flight that ends during a tool stroke waits 0.7 s and then keeps bTaskAnim up.
TEST(ParticlesGlow, FlightDuringAToolStrokeWaitsLonger) {
    Room r;
    CleaningTool::bCleaning = true;
    r.pc->ShootPS({0, 0, 0}, {-6, 4, 0});
    RoomScene::bTaskAnim = false;
    r.g.advance(0.55);
    ASSERT_EQ(r.inFlight(), 0);
    r.g.advance(0.4);  // past where a 0.3 s wait would have written bTaskAnim
    EXPECT_FALSE(RoomScene::bTaskAnim);
    r.g.advance(0.4);
    EXPECT_TRUE(RoomScene::bTaskAnim);
}

// After the last flight bTaskAnim follows the item animations: still true while one runs.
TEST(ParticlesGlow, AfterTheFlightTaskAnimFollowsItemAnimations) {
    Room r;
    Item::bCleaning = true;
    RoomScene::bTaskAnim = false;
    r.pc->ShootPS({0, 0, 0}, {-6, 4, 0});
    r.g.advance(0.9);
    EXPECT_TRUE(RoomScene::bTaskAnim);
}

TEST(ParticlesGlow, GlowFollowsTheDraggedItemAndDropsAGoneOne) {
    Room r;
    GameObject* glowObj = r.g.find("GLOW");
    Glow* glow = glowObj->GetComponent<Glow>();
    Image* img = glowObj->GetComponent<Image>();
    r.g.frames(1);
    EXPECT_FALSE(img->enabled());
    GameObject* candle = itemOn(r.g, "A24");
    ASSERT_EQ(candle->name(), "Candle");
    const Vec2 s = r.g.screenOf(*candle);
    r.g.cmd("down " + r.g.at(s));
    for (int i = 1; i <= 5; ++i) {
        r.g.cmd("move " + r.g.at(Vec2{s.x + 40.0f * static_cast<float>(i), s.y - 20.0f * static_cast<float>(i)}));
        EXPECT_EQ(glow->ActiveItem.get(), candle);
        EXPECT_TRUE(img->enabled());
        EXPECT_EQ(glowObj->position(), candle->position());
    }
    r.g.cmd("up");  // nowhere near its anchor: it goes back and lets the glow go
    r.g.frames(2);
    EXPECT_FALSE(glow->ActiveItem);
    EXPECT_FALSE(img->enabled());

    // An item that is destroyed takes the highlight with it, without any release.
    GameObject* rocket = r.g.find("Rocket");
    glow->ActiveItem = ObjRef(rocket);
    r.g.frames(1);
    EXPECT_TRUE(img->enabled());
    EXPECT_EQ(glowObj->position(), rocket->position());
    r.g.world().Destroy(rocket);
    r.g.frames(1);
    EXPECT_FALSE(img->enabled());
}
