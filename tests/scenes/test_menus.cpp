/*
 * Checks how pop-ups open and close, how scene loads fail and when the rate pop-up appears, by
 * calling MenuManager directly or by sending it messages by method name. Opening a pop-up sets the
 * static activeMenu, blocks touches through the BlockAll group until the animation ends and,
 * outside the room, adds a back-key entry; closing undoes this. Reading the log or the sounds
 * empties them, so each read covers only what happened since the one before. Times are game
 * seconds moved on by advance, and the checks depend on the order of those steps.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "TestGame.h"
#include "platform/Components.h"
#include "platform/Prefs.h"
#include "ui/EscapeButtonManager.h"
#include "ui/MenuManager.h"
#include "ui/Rate.h"

using namespace tr;
using tr::test::TestGame;
namespace fs = std::filesystem;

namespace {

using Stack = std::vector<std::string>;
// The last name is the top of the stack, so back() gives the entry that the next press would run.
Stack stack() { return EscapeButtonManager::names(); }

// FindAnywhere also returns hidden panels, which the tests need before a pop-up is opened. A wrong
// name gives null.
GameObject* panel(TestGame& g, const std::string& name) { return g.world().FindAnywhere("Canvas/PopUps/" + name); }
bool shown(TestGame& g, const std::string& name) {
    GameObject* o = panel(g, name);
    return o && o->activeInHierarchy();
}
MenuManager* manager(TestGame& g) { return g.comp<MenuManager>("Canvas"); }
// While blocksRaycasts is true this group takes the touches, so nothing beneath it can be tapped
// during an animation.
CanvasGroup* blockAll(TestGame& g) { return g.comp<CanvasGroup>("Canvas/BlockAll"); }

void loadHome(TestGame& g) {
    g.cmd("load Home");
    g.frames(1);
}

}  // namespace

TEST(Menus, PanelOpensAndClosesWithItsAnimations) {
    TestGame g;
    loadHome(g);
    g.log();
    g.sounds();
    GameObject* help = panel(g, "PopUpHelp");
    ASSERT_FALSE(help->activeSelf());  // hidden by the manager's start
    // Name, touch block and back entry change within the call itself; the animation, the sound and
    // the log line follow later.
    manager(g)->ShowPopUpMenu(help);
    EXPECT_TRUE(help->activeSelf());
    EXPECT_EQ(MenuManager::activeMenu, "PopUpHelp");
    EXPECT_TRUE(blockAll(g)->blocksRaycasts);
    EXPECT_EQ(stack(), (Stack{"ExitGame", "ClosePopUpMenuEsc*PopUpHelp"}));
    // The animator's state is read only after a frame has passed.
    g.frames(1);
    EXPECT_EQ(help->GetComponent<Animator>()->currentState(), "Open");
    EXPECT_TRUE(g.sounds().empty());
    g.advance(0.05);
    EXPECT_EQ(TestGame::count(g.sounds(), "popup"), 1);  // 0.05 s after the call
    // About 0.25 s after the call the panel is still opening and touches stay blocked; the next
    // step, to about 0.4 s, ends both.
    g.advance(0.2);
    EXPECT_TRUE(blockAll(g)->blocksRaycasts);
    g.advance(0.15);
    EXPECT_EQ(TestGame::count(g.log(), "Menu opened"), 1);
    EXPECT_FALSE(blockAll(g)->blocksRaycasts);

    // Closing gives up the name and the back entry at once, but the panel stays active until its
    // animation has played, about a third of a second.
    manager(g)->ClosePopUpMenu(help);
    EXPECT_EQ(MenuManager::activeMenu, "");
    EXPECT_TRUE(blockAll(g)->blocksRaycasts);
    EXPECT_EQ(stack(), (Stack{"ExitGame"}));
    g.frames(1);
    EXPECT_EQ(help->GetComponent<Animator>()->currentState(), "Close");
    EXPECT_TRUE(help->activeSelf());
    g.advance(0.33);
    EXPECT_EQ(TestGame::count(g.log(), "Menu closed"), 1);
    EXPECT_FALSE(help->activeSelf());
    EXPECT_FALSE(blockAll(g)->blocksRaycasts);
    EXPECT_TRUE(g.sounds().empty());
    // 0.33 s and 0.07 s make the 0.4 s after which the closing sound is due.
    g.advance(0.07);
    EXPECT_EQ(TestGame::count(g.sounds(), "popup"), 1);  // 0.4 s after the close
}

TEST(Menus, ActiveMenuNamesTheLastOpenedPopUp) {
    TestGame g;
    loadHome(g);
    MenuManager* mm = manager(g);
    mm->ShowPopUpMenu(panel(g, "PopUpHelp"));
    mm->ShowPopUpMenu(panel(g, "PopUpCrossPromotion"));
    EXPECT_EQ(MenuManager::activeMenu, "PopUpCrossPromotion");
    // ExitGame and one entry for each of the two open pop-ups.
    EXPECT_EQ(stack().size(), 3u);
    mm->ClosePopUpMenu(panel(g, "PopUpHelp"));  // not the last one opened: the name stays
    EXPECT_EQ(MenuManager::activeMenu, "PopUpCrossPromotion");
    mm->ClosePopUpMenu(panel(g, "PopUpCrossPromotion"));
    EXPECT_EQ(MenuManager::activeMenu, "");
    EXPECT_EQ(stack(), (Stack{"ExitGame"}));
    // An empty stack outside the room: closing pops nothing and does not fail.
    EscapeButtonManager::EscapeButonFunctionStack.clear();
    // The stack was emptied directly through the static member, so this close finds no entry to
    // take away.
    mm->ClosePopUpMenu(panel(g, "PopUpHelp"));
    EXPECT_TRUE(stack().empty());
    // A scene start clears the name.
    mm->ShowPopUpMenu(panel(g, "PopUpHelp"));
    g.cmd("load Map");
    g.frames(1);
    EXPECT_EQ(MenuManager::activeMenu, "");
}

// In the room the pause entry must remain the only one, whichever pop-up is open, so that the back
// key still reaches btnPauseClick.
TEST(Menus, RoomPopUpsLeaveTheBackStackAlone) {
    TestGame g;
    g.room(1);
    ASSERT_EQ(stack(), (Stack{"btnPauseClick"}));
    MenuManager* mm = manager(g);
    mm->ShowPopUpMenu(panel(g, "PopUpLevelFailed"));
    EXPECT_EQ(MenuManager::activeMenu, "PopUpLevelFailed");
    EXPECT_EQ(stack(), (Stack{"btnPauseClick"}));
    mm->ClosePopUpMenu(panel(g, "PopUpLevelFailed"));
    EXPECT_EQ(stack(), (Stack{"btnPauseClick"}));
}

TEST(Menus, CloseButtonOfAPopUpByName) {
    TestGame g;
    loadHome(g);
    g.cmd("tap BtnMoreGames");
    // The button leads to the gate first; the promotion pop-up opens only after a right answer.
    g.answerGate();
    EXPECT_TRUE(shown(g, "PopUpCrossPromotion"));
    EXPECT_EQ(stack().back(), "ClosePopUpMenuEsc*PopUpCrossPromotion");
    // Waits until the opening animation is over, because touches are blocked until then and the
    // tap has to reach the close button.
    g.advance(0.4);
    g.cmd("tap Canvas/PopUps/PopUpCrossPromotion/AnimationHolder/Body/BtnClose");
    g.advance(0.4);
    EXPECT_FALSE(shown(g, "PopUpCrossPromotion"));
    EXPECT_EQ(stack(), (Stack{"ExitGame"}));
}

TEST(Menus, MessagePopUp) {
    TestGame g;
    loadHome(g);
    MenuManager* mm = manager(g);
    const std::string body = "Canvas/PopUps/PopUpMessage/AnimationHolder/Body/";
    Text* title = g.world().FindAnywhere(body + "HeaderHolder/TextHeader")->GetComponent<Text>();
    Text* text = g.world().FindAnywhere(body + "ContentHolder/TextBG/TextMessage")->GetComponent<Text>();
    // The method is looked up by its name at run time, so renaming it would break this test
    // without a compile error.
    g.find("Canvas")->SendMessage("ShowPopUpMessageTitleText", std::string("Oops"));
    EXPECT_EQ(title->text, "Oops");
    EXPECT_FALSE(shown(g, "PopUpMessage"));  // the title alone does not open it
    mm->ShowPopUpMessage("Sorry", "Video not available at the moment");
    EXPECT_EQ(title->text, "Sorry");
    EXPECT_EQ(text->text, "Video not available at the moment");
    EXPECT_TRUE(shown(g, "PopUpMessage"));
    EXPECT_EQ(MenuManager::activeMenu, "PopUpMessage");
    // Changes the body of the pop-up while it is open, without opening it again.
    g.find("Canvas")->SendMessage("ShowPopUpDialogCustomMessageText", std::string("again"));
    EXPECT_EQ(text->text, "again");
    g.log();
    g.find("Canvas")->SendMessage("ShowMessage", std::string("just a line"));
    EXPECT_EQ(g.log(), (std::vector<std::string>{"just a line"}));
}

TEST(Menus, LoadSceneFailuresAreLoggedOnly) {
    // An empty name and an unknown one, each through the direct and the async load. Both ways must
    // log the same line and leave the scene as it was.
    const struct {
        const char* op;
        const char* scene;
        const char* line;
    } cases[] = {
        {"LoadScene", "", "Can't load scene: Level name to set"},
        {"LoadSceneAsync", "", "Can't load scene: Level name to set"},
        {"LoadScene", "Attic", "Can't load scene: Scene 'Attic' could not be loaded: there is no such scene"},
        {"LoadSceneAsync", "Attic", "Can't load scene: Scene 'Attic' could not be loaded: there is no such scene"},
    };
    for (const auto& c : cases) {
        // A new game for each case, so that one failed load cannot affect the next.
        TestGame g;
        loadHome(g);
        g.log();
        g.find("Canvas")->SendMessage(c.op, std::string(c.scene));
        g.frames(1);
        EXPECT_EQ(g.world().sceneName(), "Home") << c.op << " " << c.scene;
        EXPECT_EQ(TestGame::count(g.log(), c.line), 1) << c.op << " " << c.scene;
    }
    TestGame g;
    loadHome(g);
    g.find("Canvas")->SendMessage("LoadScene", std::string("Map"));
    EXPECT_EQ(g.world().sceneName(), "Home");  // the caller belongs to this scene: it goes as the next frame begins
    g.frames(1);
    EXPECT_EQ(g.world().sceneName(), "Map");
}

// The rate check on the first home visit of each app start, over a run of starts with one settings file.
TEST(Menus, RatePopUpOnEverySixthStart) {
    // The process id keeps test runs going on side by side out of each other's settings, and the
    // first remove_all clears what a broken run may have left.
    const fs::path dir = fs::temp_directory_path() / ("tidyrooms-rate-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "settings.json").string();
    for (int start = 1; start <= 12; ++start) {
        // Each pass is one app start: a new game that reads the file the previous one left.
        TestGame g(1, file);
        g.advance(1.2);  // intro, splash, home
        ASSERT_EQ(g.world().sceneName(), "Home");
        const bool rate = start == 6 || start == 12;
        // Starts 1 to 6 log 1 to 6. The sixth shows the pop-up and sets the count back to 0, so
        // start 7 logs 1 again and start 12 logs 6.
        const int counted = start <= 6 ? start : start - 6;
        EXPECT_EQ(shown(g, "PopUpRate"), rate) << "start " << start;
        EXPECT_EQ(TestGame::count(g.log(), "appStartedNumber " + std::to_string(counted)), 1) << "start " << start;
        EXPECT_EQ(Rate::appStartedNumber, rate ? 0 : counted);
        EXPECT_EQ(g.prefs().GetInt("appStartedNumber", -1), rate ? 0 : counted);
        if (rate) {
            EXPECT_EQ(stack().back(), "ClosePopUpMenuEsc*PopUpRate");
            // A second Prefs reads the file afresh, so a value held only in the game's memory
            // would fail here.
            Prefs onDisk(file);  // saved at once
            onDisk.load();
            EXPECT_EQ(onDisk.GetInt("appStartedNumber", -1), 0);
        }
        // Back to the home screen in the same run: no second check.
        g.cmd("load Map");
        // Leaves the home screen and returns within the same start.
        g.cmd("load Home");
        g.frames(1);
        EXPECT_FALSE(shown(g, "PopUpRate")) << "start " << start;
        g.cmd("quit");
    }
    fs::remove_all(dir);
}

TEST(Menus, NoRatePopUpOnceRated) {
    TestGame g;
    // Both values must be set before the clock moves, since the check runs on the way to the home
    // screen.
    g.prefs().SetInt("alreadyRated", 1);
    g.prefs().SetInt("appStartedNumber", 11);
    g.advance(1.2);
    ASSERT_EQ(g.world().sceneName(), "Home");
    EXPECT_FALSE(shown(g, "PopUpRate"));
    EXPECT_EQ(Rate::alreadyRated, 1);
    EXPECT_EQ(Rate::appStartedNumber, 0);  // not read
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // test for a prefix.
    for (const std::string& l : g.log()) EXPECT_EQ(l.rfind("appStartedNumber", 0), std::string::npos) << l;
    // The stored count still goes from 11 to 12, although Rate's own field stays at 0.
    EXPECT_EQ(g.prefs().GetInt("appStartedNumber", -1), 12);
}

TEST(Menus, ManagerHidesItsListedObjectsAndFindsRatePopUpOnHomeOnly) {
    TestGame g;
    loadHome(g);
    MenuManager* mm = manager(g);
    for (const char* p : {"PopUpHelp", "PopUpCrossPromotion", "PopUpRate", "PopUpInterstitial", "PopUpMessage"})
        EXPECT_FALSE(panel(g, p)->activeSelf()) << p;
    // The manager of the home scene holds these two panels; on the map its rate reference is
    // empty.
    EXPECT_EQ(mm->ratePopUp.get(), panel(g, "PopUpRate"));
    EXPECT_EQ(mm->crossPromotionInterstitial.get(), panel(g, "PopUpInterstitial"));
    g.cmd("load Map");
    g.frames(1);
    EXPECT_FALSE(manager(g)->ratePopUp);
    EXPECT_FALSE(panel(g, "PopUpAreYouSure")->activeSelf());
}

TEST(Menus, PanelAndManagerShowAndHideObjects) {
    TestGame g;
    loadHome(g);
    MenuManager* mm = manager(g);
    GameObject* help = panel(g, "PopUpHelp");
    mm->EnableObject(help);
    EXPECT_TRUE(help->activeSelf());
    mm->DisableObject(help);
    EXPECT_FALSE(help->activeSelf());
    mm->EnableObject(nullptr);  // a missing object is no error
    // The panel was hidden just above, so it is shown again to give ResetObject something to hide.
    mm->ShowPopUpMenu(help);
    // Sent to the panel and not to the manager: here the object is given by name.
    help->SendMessage("DisableObject", std::string("BtnPlay"));
    EXPECT_FALSE(g.world().FindAnywhere("Canvas/BtnPlay")->activeSelf());
    // A name that matches nothing is ignored.
    help->SendMessage("DisableObject", std::string("Nothing"));
    help->SendMessage("ResetObject");
    EXPECT_FALSE(help->activeSelf());
}
