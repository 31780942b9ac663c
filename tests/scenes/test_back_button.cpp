/*
 * Drives a TestGame with text commands such as "load Map" and "back", then compares the names on
 * the back-key stack and the lines in the game's log with what is expected. Scenes, pop-ups and
 * the tests themselves add entries, and the BackKeyToken returned for an entry tells whether it is
 * still on the stack. A press takes effect only when 2 s have passed since the last one that did,
 * or after a scene load, so the tests advance the clock between presses. Reading the log also
 * empties it, so a bare g.log() discards earlier lines before the step under test.
 */
#include <gtest/gtest.h>

#include "TestGame.h"
#include "ui/EscapeButtonManager.h"
#include "ui/MenuManager.h"

using namespace tr;
using tr::test::TestGame;

namespace {

using Stack = std::vector<std::string>;
// Names run from the bottom of the stack to the top: the last one is what the next press runs.
Stack stack() { return EscapeButtonManager::names(); }

// A pop-up that does not exist counts as not shown, just like a hidden one.
bool shown(TestGame& g, const std::string& name) {
    GameObject* o = g.world().FindAnywhere("Canvas/PopUps/" + name);
    return o && o->activeInHierarchy();
}

void load(TestGame& g, const std::string& scene) {
    g.cmd("load " + scene);
    g.frames(1);
}

}  // namespace

TEST(BackButton, DefaultEntryOfEachScene) {
    const struct {
        const char* scene;
        Stack entries;
    } cases[] = {{"Home", {"ExitGame"}}, {"Map", {"btnBackClick"}}, {"Room", {"btnPauseClick"}}, {"Splash", {}}};
    TestGame g;
    // Added before any load. The first case expects ExitGame alone, so loading a scene must drop
    // entries that were there before it.
    const BackKeyToken leftOver = EscapeButtonManager::AddEscapeButonFunction("left", "over", [] {});
    for (const auto& c : cases) {
        g.cmd(std::string("load ") + c.scene);
        // No frame has run since the load, so the scene's entry must be in place when the command
        // returns.
        EXPECT_EQ(stack(), c.entries) << c.scene;
    }
    EXPECT_FALSE(leftOver.held());
    const BackKeyToken a = EscapeButtonManager::AddEscapeButonFunction("a", "", [] {});
    BackKeyToken b = EscapeButtonManager::AddEscapeButonFunction("b", "c", [] {});
    // Splash has no entry of its own, so only these two remain. An empty argument leaves the bare
    // function name; otherwise the two are joined by a star, so "b" and "c" give "b*c".
    EXPECT_EQ(stack(), (Stack{"a", "b*c"}));
    b.release();
    EXPECT_EQ(stack(), (Stack{"a"}));
}

TEST(BackButton, AnEntryLastsAsLongAsItsToken) {
    TestGame g;
    load(g, "Map");
    int ran = 0;
    // Declared outside the block so that the token moved into it outlives the closing brace, where
    // "gone" is destroyed.
    BackKeyToken kept;
    {
        // The callbacks add 100 and 1, so the total shows which of them ran: 1 means "kept" alone,
        // once.
        BackKeyToken gone = EscapeButtonManager::AddEscapeButonFunction("gone", "", [&] { ran += 100; });
        kept = EscapeButtonManager::AddEscapeButonFunction("kept", "", [&] { ran += 1; });
        EXPECT_EQ(stack(), (Stack{"btnBackClick", "gone", "kept"}));
    }
    EXPECT_EQ(stack(), (Stack{"btnBackClick", "kept"}));  // the moved one stays with its new owner
    EXPECT_TRUE(kept.held());
    g.cmd("back");
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(kept.held());  // taken by the key: releasing it later takes nothing else
    kept.release();
    EXPECT_EQ(stack(), (Stack{"btnBackClick"}));
    // A room that goes takes its entry with it: the next scene's stack holds only that scene's own.
    g.room(1);
    EXPECT_EQ(stack(), (Stack{"btnPauseClick"}));
    load(g, "Map");
    EXPECT_EQ(stack(), (Stack{"btnBackClick"}));
}

TEST(BackButton, HomeRunsExitGameOnce) {
    TestGame g;
    load(g, "Home");
    g.advance(1.2);  // the ad service logs its first loads
    g.log();
    g.cmd("back");
    // The number is the stack's size before the pop, here 1; with two entries the line starts with
    // 2.
    EXPECT_EQ(g.log(), (std::vector<std::string>{"1    ExitGame", "엑시트게임"}));
    EXPECT_TRUE(stack().empty());
    EXPECT_EQ(g.world().sceneName(), "Home");  // the app does not quit
    // Waits past the 2 s, so the silence of the next press comes from the empty stack and not from
    // the dead time.
    g.advance(2.1);
    g.cmd("back");
    g.advance(2.1);
    g.cmd("back");
    EXPECT_TRUE(g.log().empty());
    load(g, "Home");  // a fresh load brings the entry back
    g.cmd("back");
    EXPECT_EQ(TestGame::count(g.log(), "엑시트게임"), 1);
}

TEST(BackButton, MapOpensAndClosesTheAreYouSurePopUp) {
    TestGame g;
    load(g, "Map");
    g.advance(1.2);  // the ad service logs its first loads
    g.log();
    g.cmd("back");
    EXPECT_EQ(TestGame::count(g.log(), "1    btnBackClick"), 1);
    EXPECT_TRUE(shown(g, "PopUpAreYouSure"));
    // The press popped btnBackClick before the pop-up added its own entry, which is why there is
    // one name and not two.
    EXPECT_EQ(stack(), (Stack{"ClosePopUpMenuEsc*PopUpAreYouSure"}));

    g.advance(1.5);
    EXPECT_EQ(g.log(), (std::vector<std::string>{"Menu opened"}));
    g.cmd("back");  // within 2 s of the first: ignored
    EXPECT_TRUE(g.log().empty());
    EXPECT_EQ(stack().size(), 1u);

    // 1.5 s and 0.6 s make 2.1 s since the first press, just past the dead time.
    g.advance(0.6);
    g.cmd("back");
    EXPECT_EQ(g.log(), (std::vector<std::string>{"1    ClosePopUpMenuEsc*PopUpAreYouSure", "ClosePopUpMenuEsc"}));
    EXPECT_TRUE(stack().empty());
    g.advance(0.4);
    EXPECT_FALSE(shown(g, "PopUpAreYouSure"));
    EXPECT_EQ(MenuManager::activeMenu, "");

    // Closing does not put btnBackClick back, so once the dead time is over a further press finds
    // nothing to run.
    g.advance(2);
    EXPECT_EQ(g.log(), (std::vector<std::string>{"Menu closed"}));
    g.cmd("back");
    EXPECT_TRUE(g.log().empty());
    EXPECT_FALSE(shown(g, "PopUpAreYouSure"));
    EXPECT_EQ(g.world().sceneName(), "Map");
}

TEST(BackButton, RoomSendsPauseAndKeepsItsEntry) {
    TestGame g;
    g.room(1);
    g.log();
    for (int i = 0; i < 3; ++i) {
        g.log();
        g.cmd("back");
        // The first press pauses the room (its pop-up logs its own lines); later ones find it paused.
        const auto lines = g.log();
        EXPECT_EQ(TestGame::count(lines, "1    btnPauseClick"), 1) << i;
        // The key's own line has to come before anything the pause pop-up logs.
        EXPECT_EQ(lines.front(), "1    btnPauseClick") << i;
        EXPECT_EQ(stack(), (Stack{"btnPauseClick"}));
        EXPECT_EQ(MenuManager::activeMenu, "PopUpPause") << i;
        g.advance(2.05);
    }
    // Under another entry the rule is the ordinary one: the top is popped and run, the room's stays.
    int ran = 0;
    // It has the same name as the room's entry but the default rule, so staying on the stack
    // depends on the entry's rule and not on its name.
    const BackKeyToken other = EscapeButtonManager::AddEscapeButonFunction("btnPauseClick", "", [&] { ++ran; });
    g.cmd("back");
    EXPECT_EQ(stack(), (Stack{"btnPauseClick"}));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(other.held());
}

TEST(BackButton, EntryWithAnArgumentLogsItsFunctionAndRunsOnce) {
    TestGame g;
    load(g, "Home");
    std::vector<std::string> calls;
    const BackKeyToken t =
        EscapeButtonManager::AddEscapeButonFunction("btnProbe", "first*second", [&] { calls.push_back("btnProbe"); });
    g.log();
    g.cmd("back");
    // The argument contains the separator itself and is logged unchanged; the second line is the
    // function name without it.
    EXPECT_EQ(g.log(), (std::vector<std::string>{"2    btnProbe*first*second", "btnProbe"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"btnProbe"}));
    EXPECT_EQ(stack(), (Stack{"ExitGame"}));
}

TEST(BackButton, PopUpEntryStaysWhileItsPanelIsHidden) {
    TestGame g;
    load(g, "Map");
    auto* mm = g.find("Canvas")->GetComponent<MenuManager>();
    ASSERT_NE(mm, nullptr);
    // With BackRule::stay the press runs the callback and leaves the entry, so both rounds must
    // log a size of 2.
    const BackKeyToken t = EscapeButtonManager::AddEscapeButonFunction(  // panel not active
        "ClosePopUpMenuEsc", "PopUpAreYouSure", [mm] { mm->ClosePopUpMenuEsc("PopUpAreYouSure"); }, BackRule::stay);
    for (int i = 0; i < 2; ++i) {
        g.log();
        g.cmd("back");
        EXPECT_EQ(g.log(), (std::vector<std::string>{"2    ClosePopUpMenuEsc*PopUpAreYouSure", "ClosePopUpMenuEsc"})) << i;
        EXPECT_EQ(stack(), (Stack{"btnBackClick", "ClosePopUpMenuEsc*PopUpAreYouSure"})) << i;
        g.advance(2.05);
    }
}

TEST(BackButton, SceneLoadEndsTheDeadTime) {
    TestGame g;
    load(g, "Home");
    g.cmd("back");
    load(g, "Map");  // within the 2 s
    g.log();
    g.cmd("back");
    EXPECT_EQ(TestGame::count(g.log(), "1    btnBackClick"), 1);
    EXPECT_TRUE(shown(g, "PopUpAreYouSure"));
}

TEST(BackButton, ManagerLivesAcrossLoads) {
    TestGame g;
    // The pointer is kept to show that the same object survives the scene changes, not a new one
    // with the same name.
    GameObject* m = g.find("EscapeButtonManager");
    ASSERT_NE(m, nullptr);
    g.advance(1.5);  // intro, splash, home
    EXPECT_EQ(g.find("EscapeButtonManager"), m);
    EXPECT_EQ(stack(), (Stack{"ExitGame"}));
    int managers = 0;
    // Each object with the component adds 1, so a second manager made by a later scene would give
    // 2.
    g.world().visitAll([&](GameObject& o) { managers += o.GetComponent<EscapeButtonManager>() != nullptr; });
    EXPECT_EQ(managers, 1);
}
