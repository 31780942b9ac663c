// Taps on room items: the input gate, the turn, the swap, the wipe-away and the last-task pause.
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

void tap(TestGame& g, GameObject& o) {
    const Vec2 p = g.screenOf(o);
    GameObject* hit = g.world().hitTest(p.x, p.y);
    ASSERT_EQ(hit, &o) << "something lies over " << o.path();
    g.cmd("tap " + g.at(p));
}

int taskReports(TestGame& g) { return TestGame::count(g.sounds(), "taskCompleted"); }

// The tutorial's tap step, with the named item as the only child of F2Start.
void runTutorialTapStep(TestGame& g, const std::string& itemName) {
    Tutorial* tut = g.comp<Tutorial>("Main Camera");
    ASSERT_NE(tut, nullptr);
    GameObject& f2 = g.world().createObject("F2Start");
    g.world().createObject(itemName, &f2);
    f2.SetActive(false);  // keep the marker out of searches by name
    tut->F2Start = ObjRef(&f2);
    Tutorial::Instance = tut;
    Tutorial::bTutorial = true;
    GameData::TutorialShown = 0;
    Tutorial::TutorialPhase = TourStep::tryTap;
}

}  // namespace

TEST(ItemTaps, TurnEndsExactlyAtItsEndRotation) {
    TestGame g;
    g.room(1);
    GameObject* pic = itemOf(g, 1, "Picture1");
    ASSERT_NE(pic, nullptr);
    Item* it = pic->GetComponent<Item>();
    EXPECT_FLOAT_EQ(pic->rotation(), -25.0f);
    g.sounds();
    tap(g, *pic);
    EXPECT_EQ(g.sounds(), std::vector<std::string>{"toolClick"});
    EXPECT_TRUE(it->bTaskCompleted);
    EXPECT_TRUE(it->bRotated);
    EXPECT_TRUE(Item::bCleaning);
    EXPECT_TRUE(RoomScene::bTaskAnim);
    EXPECT_EQ(g.comp<Glow>("GLOW")->ActiveItem.get(), pic);

    g.advance(0.03);  // inside the 0.05 s wait before the turn
    EXPECT_FLOAT_EQ(pic->rotation(), -25.0f);
    g.advance(0.13);  // about half of the 0.2 s turn
    EXPECT_GT(pic->rotation(), -20.0f);
    EXPECT_LT(pic->rotation(), -5.0f);
    EXPECT_EQ(GameData::CompletedTasks, 0);

    g.advance(0.15);
    EXPECT_EQ(pic->rotation(), 0.01f);  // clamped blend: exactly the end rotation
    EXPECT_EQ(GameData::CompletedTasks, 1);
    EXPECT_EQ(taskReports(g), 1);
    EXPECT_FALSE(pic->GetComponent<Collider2D>()->enabled());
    EXPECT_FALSE(it->enabled());
    EXPECT_FALSE(g.comp<Glow>("GLOW")->ActiveItem);
    EXPECT_TRUE(Item::bCleaning);
    g.advance(0.5);
    EXPECT_FALSE(Item::bCleaning);

    // A second tap: the item takes no touch any more, and nothing more is reported.
    const Vec2 p = g.screenOf(*pic);
    g.cmd("tap " + g.at(p));
    g.advance(0.5);
    EXPECT_EQ(GameData::CompletedTasks, 1);
    EXPECT_TRUE(g.sounds().empty());
    EXPECT_EQ(pic->rotation(), 0.01f);
}

TEST(ItemTaps, SecondTapDuringTheTurnDoesNothing) {
    TestGame g;
    g.room(1);
    GameObject* pic = itemOf(g, 1, "Picture2");
    tap(g, *pic);
    g.sounds();
    tap(g, *pic);  // still touchable while it turns
    EXPECT_TRUE(g.sounds().empty());
    g.advance(1);
    EXPECT_EQ(GameData::CompletedTasks, 1);
    EXPECT_EQ(pic->rotation(), 0.01f);
}

// Every gate that stops a tap, in its order; each one alone keeps the picture where it is.
TEST(ItemTaps, InputGate) {
    struct Case {
        const char* what;
        std::function<void()> set, clear;
    } cases[] = {
        {"room paused", [] { RoomScene::bPause = true; }, [] { RoomScene::bPause = false; }},
        {"tool held", [] { CleaningTool::activeToolNo = 2; }, [] { CleaningTool::activeToolNo = 0; }},
        {"menu open", [] { MenuManager::activeMenu = "PopUpPause"; }, [] { MenuManager::activeMenu.clear(); }},
        {"out of time", [] { GameData::bOutOfTime = true; }, [] { GameData::bOutOfTime = false; }},
        {"tutorial asks for another tap",
         [] {
             Tutorial::bTutorial = true;
             GameData::TutorialShown = 0;
             Tutorial::TutorialPhase = TourStep::tryTap;
         },
         [] {
             Tutorial::bTutorial = false;
             GameData::TutorialShown = 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame g;
        g.room(1);
        GameObject* pic = itemOf(g, 1, "Picture3");
        Item* it = pic->GetComponent<Item>();
        g.sounds();
        c.set();
        tap(g, *pic);
        g.advance(0.5);
        EXPECT_FALSE(it->bTaskCompleted);
        EXPECT_FALSE(it->bRotated);
        EXPECT_FLOAT_EQ(pic->rotation(), -15.0f);
        EXPECT_TRUE(g.sounds().empty()) << "refused taps are silent";
        c.clear();
        tap(g, *pic);
        g.advance(0.5);
        EXPECT_EQ(pic->rotation(), 0.01f);
        EXPECT_EQ(GameData::CompletedTasks, 1);
    }
}

TEST(ItemTaps, TaskDoneComesFirst) {
    TestGame g;
    g.room(1);
    GameObject* blanket = itemOf(g, 1, "Blanket_A");
    blanket->GetComponent<Item>()->bTaskCompleted = true;
    tap(g, *blanket);
    g.advance(0.6);
    EXPECT_EQ(g.find("ImageBG/Room1/E7")->childCount(), 0u);
    EXPECT_EQ(GameData::CompletedTasks, 0);
}

// The tutorial accepts its own tap even after the clock ran out, but not past the four gates before it.
TEST(ItemTaps, TutorialTapStepAndItsPlaceInTheGate) {
    {
        TestGame g;
        g.room(1);
        runTutorialTapStep(g, "Blanket_A");
        GameData::bOutOfTime = true;
        g.sounds();
        tap(g, *itemOf(g, 1, "Picture1"));  // not the item asked for
        EXPECT_EQ(Tutorial::TutorialPhase, TourStep::tryTap);
        tap(g, *itemOf(g, 1, "Blanket_A"));
        EXPECT_EQ(Tutorial::TutorialPhase, TourStep::tapDone);
        EXPECT_NE(g.find("ImageBG/Room1/E7/Blanket_B"), nullptr);
        EXPECT_EQ(GameData::CompletedTasks, 1);
        const auto s = g.sounds();
        EXPECT_EQ(TestGame::count(s, "toolClick"), 1);  // the swap's click; the tutorial's own does not restart it
        EXPECT_EQ(TestGame::count(s, "taskCompleted"), 1);
    }
    {
        TestGame g;
        g.room(1);
        runTutorialTapStep(g, "Blanket_A");
        RoomScene::bPause = true;
        tap(g, *itemOf(g, 1, "Blanket_A"));
        EXPECT_EQ(Tutorial::TutorialPhase, TourStep::tryTap);
        EXPECT_EQ(g.find("ImageBG/Room1/E7")->childCount(), 0u);
    }
    {
        TestGame g;  // phase 4 but not a swap item: the named picture is still refused
        g.room(1);
        runTutorialTapStep(g, "Picture1");
        tap(g, *itemOf(g, 1, "Picture1"));
        g.advance(0.5);
        EXPECT_EQ(Tutorial::TutorialPhase, TourStep::tryTap);
        EXPECT_FLOAT_EQ(itemOf(g, 1, "Picture1")->rotation(), -25.0f);
    }
}

TEST(ItemTaps, SwapShowsTheTidyLookOnTheEndAnchor) {
    struct Case {
        const char* key;
        const char* end;
        const char* tidy;
        float rot;
    } cases[] = {{"Blanket_A", "E7", "Blanket_B", 0.01f}, {"LampShade_A", "E9", "LampShade_B", -90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TestGame g;
        g.room(1);
        GameObject* item = itemOf(g, 1, c.key);
        ObjRef ref(item);
        g.sounds();
        tap(g, *item);
        GameObject* tidy = g.find(std::string("ImageBG/Room1/") + c.end + "/" + c.tidy);
        ASSERT_NE(tidy, nullptr);
        EXPECT_EQ(tidy->localPosition(), Vec3(0, 0, 0));
        EXPECT_EQ(tidy->localScale().x, 35.0f);
        EXPECT_EQ(tidy->localScale().y, 35.0f);
        EXPECT_FLOAT_EQ(tidy->localRotation(), c.rot);
        EXPECT_FALSE(tidy->GetComponent<Collider2D>()->enabled());
        EXPECT_FALSE(tidy->GetComponent<Item>()->enabled());
        // Reported at once; the item's own picture goes at once, the item itself 0.5 s later.
        EXPECT_EQ(GameData::CompletedTasks, 1);
        const auto s = g.sounds();
        EXPECT_EQ(TestGame::count(s, "toolClick"), 1);
        EXPECT_EQ(TestGame::count(s, "taskCompleted"), 1);
        EXPECT_FALSE(item->GetComponent<SpriteRenderer>()->enabled());
        EXPECT_TRUE(Item::bCleaning);
        g.advance(0.45);
        EXPECT_TRUE(ref);
        g.advance(0.1);
        EXPECT_FALSE(ref);
        EXPECT_FALSE(Item::bCleaning);
        EXPECT_EQ(GameData::CompletedTasks, 1);
    }
}

// The swap scales the item by the factor and the tidy look by the factor again (a factor of 0.5 set here;
// the shipped swap rows all use 1).
TEST(ItemTaps, SwapAppliesTheFactorToItemAndTidyLook) {
    TestGame g;
    g.room(1);
    GameObject* blanket = itemOf(g, 1, "Blanket_A");
    blanket->GetComponent<Item>()->endScaleFactor = 0.5f;
    tap(g, *blanket);
    EXPECT_FLOAT_EQ(blanket->localScale().x, 17.5f);
    GameObject* tidy = g.find("ImageBG/Room1/E7/Blanket_B");
    ASSERT_NE(tidy, nullptr);
    EXPECT_FLOAT_EQ(tidy->localScale().x, 8.75f);
    EXPECT_FLOAT_EQ(tidy->localScale().y, 8.75f);
}

TEST(ItemTaps, HolderRefusesUntilItsContentsAreIn) {
    TestGame g;
    g.room(1);
    GameObject* drawer = itemOf(g, 1, "Drawer");
    g.sounds();
    tap(g, *drawer);
    EXPECT_EQ(g.sounds(), std::vector<std::string>{"error"});
    EXPECT_FALSE(drawer->GetComponent<Item>()->bTaskCompleted);
    EXPECT_TRUE(drawer->GetComponent<Collider2D>()->enabled());
    // Four of the five inside (as placing leaves them: children of the drawer): still refused.
    for (const char* key : {"Benkica", "Sweater", "Sock2", "Shorts"}) itemOf(g, 1, key)->setParent(drawer, true);
    tap(g, *drawer);
    EXPECT_EQ(g.sounds(), std::vector<std::string>{"error"});
    g.advance(1.6);
    EXPECT_EQ(GameData::CompletedTasks, 0);
    EXPECT_EQ(drawer->GetComponent<SpriteRenderer>()->color.a, 1.0f);
}

TEST(ItemTaps, WipeAwayFadesInOneSecondWithItsChildren) {
    TestGame g;
    g.room(1);
    GameObject* drawer = itemOf(g, 1, "Drawer");
    ObjRef ref(drawer);
    std::vector<ObjRef> clothes;
    for (const char* key : {"Benkica", "Sweater", "Sock2", "Sock1", "Shorts"}) {
        GameObject* c = itemOf(g, 1, key);
        c->GetComponent<SpriteRenderer>()->color = {0.5f, 0.2f, 0.9f, 1};
        c->setParent(drawer, true);
        clothes.emplace_back(c);
    }
    g.sounds();
    tap(g, *drawer);
    EXPECT_EQ(g.sounds(), std::vector<std::string>{"toolClick"});
    EXPECT_FALSE(drawer->GetComponent<Collider2D>()->enabled());
    EXPECT_EQ(g.comp<Glow>("GLOW")->ActiveItem.get(), drawer);
    g.advance(0.5);
    const float a = drawer->GetComponent<SpriteRenderer>()->color.a;
    EXPECT_NEAR(a, 0.5f, 0.051f);
    for (const ObjRef& c : clothes) {
        const Color col = c->GetComponent<SpriteRenderer>()->color;
        EXPECT_EQ(col.r, 1.0f);  // the children's tint gives way to the fade
        EXPECT_EQ(col.b, 1.0f);
        EXPECT_EQ(col.a, a);
    }
    EXPECT_EQ(GameData::CompletedTasks, 0);
    g.advance(0.55);
    EXPECT_LE(drawer->GetComponent<SpriteRenderer>()->color.a, 0.0f);
    EXPECT_EQ(GameData::CompletedTasks, 1);
    EXPECT_EQ(taskReports(g), 1);
    EXPECT_TRUE(ref);
    g.advance(0.55);
    EXPECT_FALSE(ref);
    for (const ObjRef& c : clothes) EXPECT_FALSE(c);
    EXPECT_EQ(GameData::CompletedTasks, 1);
}

// When the task being finished is the room's last, input stops at once, before its animation ends.
TEST(ItemTaps, LastTaskPausesTheRoom) {
    TestGame g;
    g.room(1);
    GameData::TotalTasks = 1;  // as if 23 of 24 were done
    GameData::CompletedTasks = 0;
    GameObject* p1 = itemOf(g, 1, "Picture1");
    GameObject* p2 = itemOf(g, 1, "Picture2");
    tap(g, *p1);
    EXPECT_TRUE(RoomScene::bPause);
    tap(g, *p2);
    g.advance(0.5);
    EXPECT_EQ(p1->rotation(), 0.01f);
    EXPECT_FLOAT_EQ(p2->rotation(), 15.0f);
    EXPECT_FALSE(p2->GetComponent<Item>()->bTaskCompleted);
    EXPECT_EQ(GameData::CompletedTasks, 1);
}

// Actions without a tap task ignore taps.
TEST(ItemTaps, TapsOnDraggedKindsDoNothing) {
    TestGame g;
    g.room(1);
    for (const char* key : {"Candle", "Pillow_A", "Cobweb*2"}) {
        GameObject* o = itemOf(g, 1, key);
        const Vec3 before = o->position();
        g.sounds();
        tap(g, *o);
        g.advance(0.3);
        EXPECT_TRUE(g.sounds().empty()) << key;
        EXPECT_EQ(o->position(), before) << key;
        EXPECT_FALSE(o->GetComponent<Item>()->bTaskCompleted) << key;
    }
    EXPECT_EQ(GameData::CompletedTasks, 0);
}
