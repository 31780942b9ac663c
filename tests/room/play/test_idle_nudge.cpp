// The idle nudge: ten seconds without a touch in play, one pulse of the glow on something still to do.
#include <gtest/gtest.h>

#include <functional>

#include "TestGame.h"
#include "room/content/Item.h"
#include "room/content/ParticlesController.h"
#include "room/play/IdleNudge.h"
#include "room/play/RoomScene.h"
#include "room/play/Tutorial.h"
#include "state/GameData.h"

using namespace tr;
using tr::test::secondsUntil;
using tr::test::TestGame;

namespace {

IdleNudge& nudge(TestGame& g) { return *g.comp<IdleNudge>("Main Camera"); }
GameObject* glowOn(TestGame& g) { return g.comp<Glow>("GlowCanvas/GLOW")->ActiveItem.get(); }
void touch(TestGame& g) { g.cmd("tap Canvas/TopBar/Clock"); }  // a touch on nothing that answers it

}  // namespace

TEST(IdleNudge, TenSecondsWithoutATouchPulseTheGlowOnceOnSomethingToDo) {
    TestGame g;
    g.room(3);  // play has run for 0.1 s
    const double first = secondsUntil(
        g, [&] { return glowOn(g) != nullptr; }, 30);
    EXPECT_NEAR(first, 9.9, 2 / 60.0);
    GameObject* item = glowOn(g);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(nudge(g).nudged(), item);
    EXPECT_FALSE(item->GetComponent<Item>()->bTaskCompleted);
    EXPECT_TRUE(g.comp<Image>("GlowCanvas/GLOW")->enabled());
    g.frames(1);
    EXPECT_EQ(g.find("GlowCanvas/GLOW")->position().x, item->position().x);
    // One beat, then the glow goes out and the wait starts again.
    const double lit = secondsUntil(
        g, [&] { return glowOn(g) == nullptr; }, 5);
    EXPECT_NEAR(lit, 0.9, 2 / 60.0);
    const double second = secondsUntil(
        g, [&] { return glowOn(g) != nullptr; }, 30);
    EXPECT_NEAR(second, 10.0, 2 / 60.0);
    EXPECT_NE(glowOn(g), item);  // another thing the next time
}

TEST(IdleNudge, ATouchStartsTheWaitAgain) {
    TestGame g;
    g.room(2);
    g.advance(7);
    touch(g);
    const double after = secondsUntil(
        g, [&] { return glowOn(g) != nullptr; }, 30);
    EXPECT_NEAR(after, 10.0, 2 / 60.0);
}

TEST(IdleNudge, NeverWhilePlayIsHeld) {
    // Each situation holds play for well over ten seconds; none may nudge.
    const struct {
        const char* name;
        std::function<void(TestGame&)> hold;
    } cases[] = {
        {"the tour",
         [](TestGame& g) {
             g.cmd("room 1");  // a new installation: the tour runs
             ASSERT_TRUE(Tutorial::bTutorial);
         }},
        {"the start hold and a pause",
         [](TestGame& g) {
             g.room(2);
             g.cmd("tap Canvas/TopBar/BtnPause");
         }},
        {"the parental gate",
         [](TestGame& g) {
             g.room(2);
             g.cmd("tap Canvas/TopBar/BtnMenu");
             g.advance(0.4);
             g.cmd("tap Canvas/TopBar/MoreOptions/BtnMoreGames");
         }},
        {"the failed pop-up",
         [](TestGame& g) {
             g.room(2);
             GameData::TimeLeft = 1;
         }},
        {"the finished room",
         [](TestGame& g) {
             g.room(2);
             GameData::CompletedTasks = GameData::TotalTasks - 1;
             g.find("Main Camera")->SendMessage("TaskCompleted", Vec3{0, 0, 0});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame g;
        c.hold(g);
        EXPECT_LT(secondsUntil(
                      g, [&] { return glowOn(g) != nullptr; }, 25),
                  0);
    }
}

TEST(IdleNudge, AHintShowingCountsAsATouch) {
    TestGame g;
    g.room(2);
    g.advance(6);
    g.find("Main Camera")->SendMessage("ShowHint");
    g.advance(1);
    ASSERT_TRUE(g.comp<RoomScene>("Main Camera")->bHintActivated);
    const double after = secondsUntil(
        g, [&] { return glowOn(g) != nullptr; }, 30);
    // Not before the hint has gone (about 2.5 s after it was asked for) and ten quiet seconds after that.
    EXPECT_GT(after, 11.0);
    EXPECT_LT(after, 12.0);
}

TEST(IdleNudge, ThingHeldKeepsItsGlow) {
    TestGame g;
    g.room(3);
    secondsUntil(
        g, [&] { return glowOn(g) != nullptr; }, 30);
    GameObject* item = glowOn(g);
    ASSERT_NE(item, nullptr);
    // Take hold of the nudged thing and keep holding past the end of the pulse.
    g.cmd("down " + g.at(g.screenOf(*item)));
    g.advance(2);
    EXPECT_EQ(glowOn(g), item);
    g.cmd("up");
    g.frames(2);
    EXPECT_EQ(glowOn(g), nullptr);
}
