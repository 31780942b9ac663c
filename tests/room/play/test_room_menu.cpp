/*
 * Plays room 1 through taps, the back key and simulated time, and checks when the top bar's pause,
 * menu, sound and more-games buttons act, are refused or give play back. Three things are watched
 * together: the static RoomScene flags, the RoomBlocker that stops touches, and the stack of back
 * key handlers. Reading the sound or log record also empties it, so a bare g.sounds() or g.log()
 * before a step throws away what came earlier. Time moves only when a test advances it, so waits
 * can be checked to about a frame.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestGame.h"
#include "platform/Components.h"
#include "room/play/RoomScene.h"
#include "room/play/Tutorial.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "ui/EscapeButtonManager.h"
#include "ui/MenuManager.h"

using namespace tr;
using tr::test::secondsUntil;
using tr::test::TestGame;

namespace {

using Stack = std::vector<std::string>;

const char* kMenuIcon = "Canvas/TopBar/BtnMenu/Icon";
const char* kMoreOptions = "Canvas/TopBar/MoreOptions";
const char* kResume = "Canvas/PopUps/PopUpPause/AnimationHolder/Body/BtnResume";
const char* kCloseMoreGames = "Canvas/PopUps/PopUpCrossPromotion/AnimationHolder/Body/BtnClose";

RoomScene& room(TestGame& g) { return *g.comp<RoomScene>("Main Camera"); }
bool shown(TestGame& g, const std::string& popUp) {
    // A name that is not found counts as not shown, so spell pop-up names with care where a test
    // expects false.
    GameObject* o = g.world().FindAnywhere("Canvas/PopUps/" + popUp);
    return o && o->activeInHierarchy();
}
bool roomBlocked(TestGame& g) { return g.comp<CanvasGroup>("Canvas/RoomBlocker")->blocksRaycasts; }
float iconScaleX(TestGame& g) { return g.find(kMenuIcon)->localScale().x; }
std::string menuState(TestGame& g) { return g.comp<Animator>(kMoreOptions)->currentState(); }
// Oldest entry first; the last name is the handler the next back key press runs.
Stack backStack() { return EscapeButtonManager::names(); }
void tap(TestGame& g, const std::string& what) { g.cmd("tap " + what); }

// Never early, at most a frame late for each chained wait.
void expectAbout(double measured, double expected, int waits = 1) {
    EXPECT_GE(measured, expected - 1e-4);
    EXPECT_LE(measured, expected + waits / 60.0 + 1e-4);
}

// The flag turns true with the tap, but the buttons take touches only after the slide. The 0.4 s
// spent here already counts towards the menu's five seconds.
void openMenu(TestGame& g) {
    tap(g, "Canvas/TopBar/BtnMenu");
    ASSERT_TRUE(RoomScene::bMoreOptionsMenu);
    g.advance(0.4);  // slid out: its buttons take touches
}

// The room situations in which pause and more games are refused; each leaves the room unpaused unless held.
struct Refusal {
    const char* name;
    std::function<void(TestGame&)> setUp;
};
const Refusal kRefusals[] = {
    {"tutorial",
     [](TestGame& g) {
         // The plain room command with no TUTORIAL value stored lets the tour run. The 2.5 s go
         // past the two-second start hold, so it is the tour that refuses and not the hold.
         g.cmd("room 1");
         g.advance(2.5);
     }},
    {"task feedback",
     [](TestGame& g) {
         g.room(1);
         tap(g, "Picture1");
         ASSERT_TRUE(RoomScene::bTaskAnim);
     }},
    {"last task done",
     [](TestGame& g) {
         g.room(1);
         // Written straight into the counter, so no item finishes and the room is not held by
         // taskFinishing.
         GameData::CompletedTasks = GameData::TotalTasks;
     }},
};

}  // namespace

TEST(RoomMenu, PauseIsRefusedInTheHoldTheTutorialTheFeedbackAndAfterTheLastTask) {
    std::vector<Refusal> cases(std::begin(kRefusals), std::end(kRefusals));
    // Added here and not to kRefusals, because more games may be opened during the start hold.
    cases.push_back({"first two seconds", [](TestGame& g) {
                         g.prefs().SetInt("TUTORIAL", 1);
                         g.cmd("room 1");
                         g.advance(1);
                     }});
    for (const Refusal& c : cases) {
        TestGame g;
        c.setUp(g);
        // The start hold case is already paused here and the others are not, so the flag is
        // compared with its earlier value. That case presses at 1 s and looks at 1.5 s, still
        // inside the two seconds.
        const bool pausedBefore = RoomScene::bPause;
        g.sounds();
        tap(g, "Canvas/TopBar/BtnPause");
        g.cmd("back");
        g.advance(0.5);
        EXPECT_FALSE(shown(g, "PopUpPause")) << c.name;
        EXPECT_EQ(MenuManager::activeMenu, "") << c.name;
        EXPECT_EQ(RoomScene::bPause, pausedBefore) << c.name;
        EXPECT_FALSE(roomBlocked(g)) << c.name;
        EXPECT_EQ(TestGame::count(g.sounds(), "popup"), 0) << c.name;
    }
}

TEST(RoomMenu, PauseOpensItsPopUpBlocksForThreeSecondsAndFoldsAnOpenMenuFirst) {
    for (bool menuOpen : {false, true}) {
        TestGame g;
        g.room(1);
        if (menuOpen) {
            openMenu(g);
            EXPECT_EQ(menuState(g), "Shown");
            EXPECT_EQ(iconScaleX(g), -1.0f);
        }
        g.sounds();
        g.log();
        tap(g, "Canvas/TopBar/BtnPause");
        EXPECT_TRUE(RoomScene::bPause);
        EXPECT_FALSE(RoomScene::bMoreOptionsMenu);
        EXPECT_EQ(iconScaleX(g), 1.0f);
        // The menu is already folded by the pause, so the routine counting down to fold it must
        // not be left running.
        EXPECT_FALSE(room(g).isRoutineRunning("AutoHideMoreOptionsMenu"));
        EXPECT_TRUE(shown(g, "PopUpPause"));
        EXPECT_EQ(MenuManager::activeMenu, "PopUpPause");
        EXPECT_TRUE(roomBlocked(g));
        g.frames(1);
        EXPECT_EQ(menuState(g), menuOpen ? "Hide" : "Hidden");
        // Pausing with the menu shut makes no click, so the single click in the other case comes
        // with the fold.
        EXPECT_EQ(TestGame::count(g.sounds(), "buttonClick"), menuOpen ? 1 : 0) << menuOpen;
        // The added 1/60 s is the frame run above, so the three seconds are counted from the tap.
        expectAbout(1.0 / 60 + secondsUntil(g, [&] { return !roomBlocked(g); }), 3.0);
        EXPECT_TRUE(RoomScene::bPause);
        EXPECT_TRUE(shown(g, "PopUpPause"));
        EXPECT_EQ(TestGame::count(g.log(), "HIDE MORE OPTIONS"), 0);
    }
}

TEST(RoomMenu, ResumeReleasesPlayAfterAMomentAndTouchesAfterThreeSeconds) {
    // Resumed once the pause's own block has ended, and early while it still runs.
    for (double resumeAfter : {3.5, 1.0}) {
        TestGame g;
        g.room(1);
        tap(g, "Canvas/TopBar/BtnPause");
        g.advance(resumeAfter);
        g.sounds();
        tap(g, kResume);
        // Both waits below start at this press, but the second is measured after the first has
        // used about 0.7 s, so it needs the absolute time.
        const double pressed = g.world().time();
        EXPECT_EQ(TestGame::count(g.sounds(), "buttonClick"), 1);
        EXPECT_TRUE(RoomScene::bPause);
        EXPECT_TRUE(roomBlocked(g));
        EXPECT_EQ(MenuManager::activeMenu, "");
        expectAbout(secondsUntil(g, [] { return !RoomScene::bPause; }), 0.7);
        secondsUntil(g, [&] { return !roomBlocked(g); });
        // In the early case the pause's own block would end 2 s after this press (paused at 0,
        // resumed at 1, over at 3). Three full seconds show that resuming starts the block afresh.
        expectAbout(g.world().time() - pressed, 3.0);
        EXPECT_FALSE(shown(g, "PopUpPause")) << resumeAfter;
        // The clock runs again.
        const std::int32_t left = GameData::TimeLeft;
        g.advance(1.1);
        EXPECT_EQ(GameData::TimeLeft, left - 1) << resumeAfter;
    }
}

TEST(RoomMenu, BackKeyPausesAndDoesNothingWhilePaused) {
    TestGame g;
    g.room(1);
    g.cmd("back");
    EXPECT_TRUE(RoomScene::bPause);
    EXPECT_TRUE(shown(g, "PopUpPause"));
    // The pause handler stays on the stack while paused, so a second press runs it again and it
    // has to do nothing by itself.
    EXPECT_EQ(backStack(), (Stack{"btnPauseClick"}));
    g.advance(3.5);  // past the back key's own two-second rest and the block
    g.sounds();
    g.cmd("back");
    g.advance(0.5);
    EXPECT_TRUE(RoomScene::bPause);
    EXPECT_TRUE(shown(g, "PopUpPause"));
    EXPECT_EQ(MenuManager::activeMenu, "PopUpPause");
    EXPECT_EQ(backStack(), (Stack{"btnPauseClick"}));
    EXPECT_TRUE(g.sounds().empty());
    EXPECT_FALSE(roomBlocked(g));  // the second press started no new block
    tap(g, kResume);
    g.advance(2.5);
    EXPECT_FALSE(RoomScene::bPause);
    g.cmd("back");  // and once playing again it pauses again
    EXPECT_TRUE(shown(g, "PopUpPause"));
}

TEST(RoomMenu, MoreOptionsFoldsAwayByItselfAfterFiveSeconds) {
    TestGame g;
    g.room(1);
    tap(g, "Canvas/TopBar/BtnMenu");
    EXPECT_TRUE(RoomScene::bMoreOptionsMenu);
    EXPECT_EQ(iconScaleX(g), -1.0f);
    g.log();
    const double open = secondsUntil(g, [] { return !RoomScene::bMoreOptionsMenu; });
    EXPECT_GE(open, 5.0 - 1e-4);
    EXPECT_LE(open, 5.2);
    EXPECT_EQ(g.log(), (std::vector<std::string>{"HIDE MORE OPTIONS"}));
    EXPECT_EQ(g.find(kMenuIcon)->localScale(), (Vec3{1, 1, 1}));
    g.frames(1);
    EXPECT_EQ(menuState(g), "Hide");
    g.advance(0.5);
    EXPECT_EQ(menuState(g), "Hidden");
    EXPECT_FALSE(g.comp<CanvasGroup>(kMoreOptions)->blocksRaycasts);

    // Folded by hand, the count is dropped; opened again, it starts over.
    tap(g, "Canvas/TopBar/BtnMenu");
    g.advance(2);
    tap(g, "Canvas/TopBar/BtnMenu");
    EXPECT_FALSE(RoomScene::bMoreOptionsMenu);
    EXPECT_EQ(iconScaleX(g), 1.0f);
    g.advance(2);
    tap(g, "Canvas/TopBar/BtnMenu");
    g.log();
    // Counted from the menu's second opening, it was folded at 2 s and opened again at 4 s. A
    // count left over from before would fold it at 5 s, just 1 s into this opening; staying open
    // for 4.8 s shows it was dropped.
    g.advance(4.8);
    EXPECT_TRUE(RoomScene::bMoreOptionsMenu);
    EXPECT_TRUE(g.log().empty());
    g.advance(0.4);
    EXPECT_FALSE(RoomScene::bMoreOptionsMenu);
}

TEST(RoomMenu, FoldAwayCountStandsStillWhileTheRoomIsHeld) {
    {
        // Opened half a second into the room's two-second hold.
        TestGame g;
        g.prefs().SetInt("TUTORIAL", 1);
        g.cmd("room 1");
        g.advance(0.5);
        ASSERT_TRUE(RoomScene::bPause);
        tap(g, "Canvas/TopBar/BtnMenu");
        const double open = secondsUntil(g, [] { return !RoomScene::bMoreOptionsMenu; });
        // Opened at 0.5 s, the menu sits through the remaining 1.5 s of the hold before its five
        // seconds run, so about 6.5 s is expected. Without the standstill it would fold at about 5
        // s.
        EXPECT_GE(open, 6.0);
        EXPECT_LE(open, 7.1);
    }
    {
        // Held for about three seconds by the more-games pop-up opened from the menu itself.
        TestGame g;
        g.room(1);
        openMenu(g);
        // openMenu has already let 0.4 s pass, so the moment of the tap lies that far back.
        const double opened = g.world().time() - 0.4;
        tap(g, "Canvas/TopBar/MoreOptions/BtnMoreGames");
        ASSERT_TRUE(RoomScene::bPause);
        g.answerGate();  // 0.4 s and two taps
        // Takes off what the gate has used, 2.5 - 0.4 - 0.033 = 2.067 s, so that the pop-up is
        // closed about 2.5 s after its button was tapped.
        g.advance(2.5 - 0.4 - 2 / 60.0);
        tap(g, kCloseMoreGames);
        g.advance(1.5);
        EXPECT_TRUE(RoomScene::bMoreOptionsMenu);  // 5 s have passed, not 5 s of play
        secondsUntil(g, [] { return !RoomScene::bMoreOptionsMenu; });
        const double open = g.world().time() - opened;
        // The hold lasts the 2.5 s until closing and about 0.7 s more until play is released, so
        // the menu should fold near 8.2 s. The bounds 7.5 and 8.8 leave room on both sides.
        EXPECT_GE(open, 5.0 + 2.5);
        EXPECT_LE(open, 5.0 + 3.8);
    }
}

TEST(RoomMenu, SoundButtonSwitchesAndClicksOnlyWhenSwitchedOn) {
    TestGame g;
    g.room(1);
    RoomScene& rs = room(g);
    Image* icon = g.comp<Image>("Canvas/TopBar/MoreOptions/BtnSound/Icon");
    EXPECT_EQ(icon->sprite, rs.SoundOn);
    // Folded, the button takes no touches.
    tap(g, "Canvas/TopBar/MoreOptions/BtnSound");
    EXPECT_EQ(SoundManager::soundOn, 1);

    openMenu(g);
    // Sound starts switched on, so the first tap turns it off in silence and the second clicks.
    // The third leaves it off, so the room loaded afterwards has to read the stored value and
    // cannot pass with its starting one.
    const struct {
        int soundOn;
        std::string icon;
        int clicks;
    } steps[] = {{0, rs.SoundOff, 0}, {1, rs.SoundOn, 1}, {0, rs.SoundOff, 0}};
    for (const auto& s : steps) {
        g.sounds();
        tap(g, "Canvas/TopBar/MoreOptions/BtnSound");
        EXPECT_EQ(SoundManager::soundOn, s.soundOn);
        // The default of -1 makes a value that was never stored fail, where a default of 0 would
        // pass for switched off.
        EXPECT_EQ(g.prefs().GetInt("SoundOn", -1), s.soundOn);
        EXPECT_EQ(icon->sprite, s.icon);
        EXPECT_EQ(TestGame::count(g.sounds(), "buttonClick"), s.clicks) << s.soundOn;
    }
    // The next room shows the stored choice (this room's controller goes with the load).
    const std::string off = rs.SoundOff;
    g.cmd("room 1");
    // The image is looked up again because the icon pointer belongs to the room that the load
    // replaced.
    EXPECT_EQ(g.comp<Image>("Canvas/TopBar/MoreOptions/BtnSound/Icon")->sprite, off);
}

TEST(RoomMenu, MoreGamesHoldsPlayAndReleasesItAfterClosing) {
    TestGame g;
    g.room(1);
    openMenu(g);
    g.sounds();
    tap(g, "Canvas/TopBar/MoreOptions/BtnMoreGames");
    EXPECT_TRUE(RoomScene::bPause);
    EXPECT_EQ(TestGame::count(g.sounds(), "buttonClick"), 1);
    EXPECT_FALSE(shown(g, "PopUpCrossPromotion"));  // a grown-up first
    g.answerGate();
    g.sounds();
    EXPECT_TRUE(RoomScene::bPause);
    EXPECT_TRUE(shown(g, "PopUpCrossPromotion"));
    EXPECT_EQ(MenuManager::activeMenu, "PopUpCrossPromotion");
    // The pop-up's handler lies on top of the pause handler, so the back key closes the pop-up
    // before it can pause.
    EXPECT_EQ(backStack(), (Stack{"btnPauseClick", "btnCloseMoreAppsClick"}));
    const std::int32_t left = GameData::TimeLeft;
    g.advance(2);
    EXPECT_EQ(GameData::TimeLeft, left);  // held

    g.log();
    tap(g, kCloseMoreGames);
    EXPECT_EQ(g.log().front(), "btnCloseMoreAppsClick");  // the top entry, left in place
    EXPECT_EQ(TestGame::count(g.sounds(), "buttonClick"), 1);
    EXPECT_EQ(MenuManager::activeMenu, "");
    EXPECT_TRUE(RoomScene::bPause);
    expectAbout(secondsUntil(g, [] { return !RoomScene::bPause; }), 0.7);
    // Play is released before the pop-up has finished leaving, so its closing animation gets a
    // little longer here.
    g.advance(0.5);
    EXPECT_FALSE(shown(g, "PopUpCrossPromotion"));
}

TEST(RoomMenu, MoreGamesOpensDuringTheRoomsHold) {
    TestGame g;
    g.prefs().SetInt("TUTORIAL", 1);
    g.cmd("room 1");
    tap(g, "Canvas/TopBar/BtnMenu");
    g.advance(0.4);
    // Checked 0.4 s into the two-second hold, so the tap below falls within it.
    ASSERT_TRUE(RoomScene::bPause);
    tap(g, "Canvas/TopBar/MoreOptions/BtnMoreGames");
    g.answerGate();
    EXPECT_TRUE(shown(g, "PopUpCrossPromotion"));
    EXPECT_TRUE(RoomScene::bPause);
}

TEST(RoomMenu, MoreGamesOpenedInTheStartHoldHoldsPlayUntilAfterItCloses) {
    TestGame g;
    g.prefs().SetInt("TUTORIAL", 1);
    g.cmd("room 1");
    tap(g, "Canvas/TopBar/BtnMenu");
    g.advance(0.4);
    tap(g, "Canvas/TopBar/MoreOptions/BtnMoreGames");
    g.answerGate();
    const std::int32_t left = GameData::TimeLeft;
    // The hold ends at 2 s and this runs to about 4.8 s, so the end of the hold must not release
    // play while the pop-up is open.
    g.advance(4);  // well past the start hold's end
    EXPECT_TRUE(RoomScene::bPause);
    EXPECT_EQ(GameData::TimeLeft, left);
    tap(g, kCloseMoreGames);
    expectAbout(secondsUntil(g, [] { return !RoomScene::bPause; }), 0.7);
}

// However the pop-up is closed, the back key afterwards pauses the room, and pressed again while paused it
// neither closes the pause pop-up nor lets the clock run.
TEST(RoomMenu, AfterTheMoreGamesPopUpClosesTheBackKeyPauses) {
    for (const bool byBack : {false, true}) {
        TestGame g;
        g.room(1);
        openMenu(g);
        tap(g, "Canvas/TopBar/MoreOptions/BtnMoreGames");
        g.answerGate();
        g.advance(1);
        if (byBack)
            g.cmd("back");
        else
            tap(g, kCloseMoreGames);
        // Either way of closing has to take the pop-up's handler off the stack. Left there, it
        // would catch the next back key press and the room would not pause.
        EXPECT_EQ(backStack(), (Stack{"btnPauseClick"})) << byBack;
        g.advance(2.5);  // the release and the back key's own rest
        ASSERT_FALSE(RoomScene::bPause) << byBack;
        g.cmd("back");
        EXPECT_TRUE(shown(g, "PopUpPause")) << byBack;
        EXPECT_TRUE(RoomScene::bPause) << byBack;
        g.advance(2.5);
        g.cmd("back");
        // A release started by mistake takes about 0.7 s. Waiting 1 s before reading the clock
        // lets it take effect, and the 3 s after that would then show the time falling.
        g.advance(1);
        const std::int32_t left = GameData::TimeLeft;
        g.advance(3);
        EXPECT_TRUE(shown(g, "PopUpPause")) << byBack;
        EXPECT_TRUE(RoomScene::bPause) << byBack;
        EXPECT_EQ(GameData::TimeLeft, left) << byBack;
    }
}

TEST(RoomMenu, MoreGamesIsRefusedInTheTutorialTheFeedbackAndAfterTheLastTask) {
    for (const Refusal& c : kRefusals) {
        TestGame g;
        c.setUp(g);
        // Sent straight to the room's controller, so opening the menu does not depend on its
        // button taking a touch in these situations.
        g.find("Main Camera")->SendMessage("btnMenuClick");
        g.advance(0.4);
        const bool pausedBefore = RoomScene::bPause;
        // name is a plain character pointer, so it is compared through a std::string to match the
        // text and not the address.
        if (c.name == std::string("task feedback")) RoomScene::bTaskAnim = true;  // still running
        g.sounds();
        tap(g, "Canvas/TopBar/MoreOptions/BtnMoreGames");
        EXPECT_FALSE(shown(g, "PopUpCrossPromotion")) << c.name;
        EXPECT_EQ(RoomScene::bPause, pausedBefore) << c.name;
        EXPECT_TRUE(g.sounds().empty()) << c.name;
        EXPECT_EQ(backStack(), (Stack{"btnPauseClick"})) << c.name;
    }
}

TEST(RoomMenu, BackKeyClosesTheMoreGamesPopUp) {
    TestGame g;
    g.room(1);
    openMenu(g);
    tap(g, "Canvas/TopBar/MoreOptions/BtnMoreGames");
    g.answerGate();
    g.advance(1);
    g.sounds();
    g.log();
    g.cmd("back");
    const auto lines = g.log();
    EXPECT_EQ(TestGame::count(lines, "2    btnCloseMoreAppsClick"), 1);
    EXPECT_EQ(backStack(), (Stack{"btnPauseClick"}));
    EXPECT_EQ(TestGame::count(g.sounds(), "buttonClick"), 1);
    EXPECT_EQ(MenuManager::activeMenu, "");
    EXPECT_FALSE(shown(g, "PopUpPause"));  // closed, not paused on top
    expectAbout(secondsUntil(g, [] { return !RoomScene::bPause; }), 0.7);
    // Together with the 0.7 s already waited this passes the back key's two-second rest, so the
    // press below is heard.
    g.advance(2);
    EXPECT_FALSE(shown(g, "PopUpCrossPromotion"));
    g.cmd("back");
    EXPECT_TRUE(shown(g, "PopUpPause"));
}

TEST(RoomMenu, PausingSoonAfterResumingBlocksForItsOwnThreeSeconds) {
    TestGame g;
    g.room(1);
    tap(g, "Canvas/TopBar/BtnPause");
    g.advance(3.5);
    tap(g, kResume);
    g.advance(1.0);  // playing again; the resume's block still runs
    ASSERT_FALSE(RoomScene::bPause);
    g.cmd("back");  // the pause button is under the blocker, the back key is not
    const double paused = g.world().time();
    ASSERT_TRUE(shown(g, "PopUpPause"));
    // The resume at 3.5 s blocks until 6.5 s, and this pause comes at 4.5 s. If the older block's
    // end also lifted the new one, touches would return after 2 s instead of 3.
    secondsUntil(g, [&] { return !roomBlocked(g); });
    expectAbout(g.world().time() - paused, 3.0);
}
