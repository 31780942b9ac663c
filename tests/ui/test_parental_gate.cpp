// The grown-ups' gate in front of every way out of the game.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "TestGame.h"
#include "platform/Components.h"
#include "platform/Device.h"
#include "room/play/RoomScene.h"
#include "state/GameData.h"
#include "ui/EscapeButtonManager.h"
#include "ui/MenuManager.h"
#include "ui/ParentalGate.h"
#include "ui/Rate.h"

using namespace tr;
using tr::test::GateAnswer;
using tr::test::kGateAnswers;
using tr::test::TestGame;

namespace {

using Stack = std::vector<std::string>;
// Oldest entry first: the back key's next action is the last element.
Stack backStack() { return EscapeButtonManager::names(); }
// False for a missing object as well as a hidden one, so a mistyped path would satisfy a check
// that something is hidden; the paths tested that way are also expected to show in some test.
bool shown(TestGame& g, const std::string& path) {
    GameObject* o = g.world().FindAnywhere(path);
    return o && o->activeInHierarchy();
}
bool gateOpen(TestGame& g) { return shown(g, "Canvas/GateLayer/PopUpParentalGate"); }

// One way out: where the child is, what opens the way, and whether it was taken. `before` is the back stack
// where the child started, `returnsTo` the one a refusal leaves (the rate prompt closes either way).
struct WayOut {
    const char* name;
    std::function<void(TestGame&)> setUp;
    std::function<void(TestGame&)> open;
    std::function<bool(TestGame&)> taken;
    Stack before, returnsTo;
};

const char* kStoreLink = "market://details?id=com.Quillabee";

const WayOut kWaysOut[] = {
    {"more games on the home screen",
     [](TestGame& g) {
         g.cmd("load Home");
         g.advance(1);
     },
     [](TestGame& g) { g.cmd("tap Canvas/BtnMoreGames"); },
     [](TestGame& g) { return shown(g, "Canvas/PopUps/PopUpCrossPromotion"); },
     {"ExitGame"},
     {"ExitGame"}},
    {"more games in a room",
     [](TestGame& g) {
         // The open options menu has no back entry of its own: btnPauseClick is the only one.
         g.room(2);
         g.cmd("tap Canvas/TopBar/BtnMenu");
         g.advance(0.4);
     },
     [](TestGame& g) { g.cmd("tap Canvas/TopBar/MoreOptions/BtnMoreGames"); },
     [](TestGame& g) { return shown(g, "Canvas/PopUps/PopUpCrossPromotion"); },
     {"btnPauseClick"},
     {"btnPauseClick"}},
    {"five stars in the rate prompt",
     [](TestGame& g) {
         // Stored before Home loads, so that the prompt comes up there. The ASSERT below leaves
         // only this lambda; if the prompt is absent, the test body's own check of the back stack
         // stops the test.
         g.prefs().SetInt("appStartedNumber", 6);
         g.cmd("load Home");
         g.advance(1);
         ASSERT_TRUE(shown(g, "Canvas/PopUps/PopUpRate"));
     },
     [](TestGame& g) { g.cmd("tap PopUpRate/AnimationHolder/Body/ContentHolder/StarsHolder/StarBG5"); },
     [](TestGame& g) {
         // Counts the exact link, so after a right answer a second opening or a different address
         // fails too.
         const auto& urls = g.world().device().openedUrls();
         return std::count(urls.begin(), urls.end(), kStoreLink) == 1;
     },
     {"ExitGame", "ClosePopUpMenuEsc*PopUpRate"},
     {"ExitGame"}},
    {"four stars in the rate prompt",
     [](TestGame& g) {
         g.prefs().SetInt("appStartedNumber", 6);
         g.cmd("load Home");
         g.advance(1);
     },
     [](TestGame& g) { g.cmd("tap PopUpRate/AnimationHolder/Body/ContentHolder/StarsHolder/StarBG4"); },
     [](TestGame& g) { return !g.world().device().openedUrls().empty(); },
     {"ExitGame", "ClosePopUpMenuEsc*PopUpRate"},
     {"ExitGame"}},
};

}  // namespace

TEST(ParentalGate, EveryWayOutWaitsForTheGateAndOnlyARightAnswerTakesIt) {
    for (const WayOut& w : kWaysOut)
        for (const GateAnswer& a : kGateAnswers) {
            SCOPED_TRACE(std::string(w.name) + ", " + a.name);
            TestGame g;
            w.setUp(g);
            ASSERT_EQ(backStack(), w.before);
            w.open(g);
            g.advance(1.5);  // a child waiting gets nowhere
            EXPECT_TRUE(gateOpen(g));
            EXPECT_FALSE(w.taken(g));
            EXPECT_EQ(MenuManager::activeMenu, "PopUpParentalGate");
            // The gate must be on top, so that the back key reaches it before the entries beneath,
            // such as ExitGame.
            EXPECT_EQ(backStack().back(), "ClosePopUpMenuEsc*PopUpParentalGate");

            a.give(g);
            g.advance(1.5);
            EXPECT_FALSE(gateOpen(g));
            EXPECT_EQ(w.taken(g), a.passes);
            if (!a.passes) {
                // Back where the child was: the same back-key entries, and a room plays on.
                EXPECT_EQ(backStack(), w.returnsTo);
                if (g.world().sceneName() == "Room") {
                    EXPECT_FALSE(RoomScene::bPause);
                }
            }
        }
}

TEST(ParentalGate, TheRatingIsRecordedAndThePromptClosesWhateverTheGateSays) {
    for (const GateAnswer& a : kGateAnswers) {
        SCOPED_TRACE(a.name);
        TestGame g;
        g.prefs().SetInt("appStartedNumber", 6);
        g.cmd("load Home");
        g.advance(1);
        g.cmd("tap PopUpRate/AnimationHolder/Body/ContentHolder/StarsHolder/StarBG5");
        a.give(g);
        g.advance(2);
        EXPECT_FALSE(shown(g, "Canvas/PopUps/PopUpRate"));
        EXPECT_EQ(g.prefs().GetInt("alreadyRated", 0), 1);
        // Holds for the right answer as well: the prompt leaves no entry behind whichever way the
        // gate went.
        EXPECT_EQ(backStack(), (Stack{"ExitGame"}));
    }
}

TEST(ParentalGate, ALowRatingNeedsNoGate) {
    TestGame g;
    g.prefs().SetInt("appStartedNumber", 6);
    g.cmd("load Home");
    g.advance(1);
    // Three stars is the boundary: the table above has four stars opening the gate.
    g.cmd("tap PopUpRate/AnimationHolder/Body/ContentHolder/StarsHolder/StarBG3");
    g.advance(0.2);
    EXPECT_FALSE(gateOpen(g));
    g.advance(1);
    EXPECT_FALSE(shown(g, "Canvas/PopUps/PopUpRate"));
    EXPECT_TRUE(g.world().device().openedUrls().empty());
}

TEST(ParentalGate, EachQuestionIsNewAndHasATwoDigitAnswer) {
    TestGame g;
    g.cmd("load Home");
    g.advance(1);
    ParentalGate* gate = ParentalGate::In(g.world());
    ASSERT_NE(gate, nullptr);
    std::pair<int, int> last{0, 0};
    std::set<int> answers;
    for (int i = 0; i < 300; ++i) {
        gate->Ask([] {});
        const auto q = g.gateQuestion();
        // Pairs are compared in order, so 3 x 4 after 4 x 3 counts as new. The starting {0, 0}
        // cannot match, as its product is below 10.
        EXPECT_NE(q, last) << i;
        EXPECT_EQ(gate->answer(), q.first * q.second);
        EXPECT_GE(gate->answer(), 10);
        EXPECT_LE(gate->answer(), 81);
        answers.insert(gate->answer());
        last = q;
        // Needed for the next round: Ask is refused while a question is open, so the question
        // would not change.
        gate->CloseByBack();
    }
    EXPECT_GE(answers.size(), 20u);  // not a handful a child could learn
}

TEST(ParentalGate, AWrongFirstDigitStillWaitsForTheSecondThenCloses) {
    TestGame g;
    g.cmd("load Home");
    g.advance(1);
    ParentalGate* gate = ParentalGate::In(g.world());
    int passed = 0, refused = 0;
    gate->Ask([&] { ++passed; }, [&] { ++refused; });
    // Only the first digit is made wrong: answer 42 gives 5, then the true 2, so 52 is entered.
    // With answers up to 81 the raised tens digit reaches 9 at most.
    const int wrongFirst = (gate->answer() / 10 + 1) % 10;
    gate->btnDigitClick(wrongFirst);
    EXPECT_TRUE(gate->asking());  // nothing tells a child which digit was wrong
    gate->btnDigitClick(gate->answer() % 10);
    EXPECT_FALSE(gate->asking());
    EXPECT_EQ(passed, 0);
    EXPECT_EQ(refused, 1);
    // A second request while a question is open is refused at once and leaves the first alone.
    gate->Ask([&] { ++passed; }, [&] { ++refused; });
    gate->Ask([&] { ++passed; }, [&] { ++refused; });
    EXPECT_EQ(refused, 2);
    EXPECT_TRUE(gate->asking());
    // No time has passed since the wrong answer, so the whole rest is still to run, though Ask
    // already accepts a question.
    g.advance(gate->wrongAnswerRestSeconds);  // the keypad's rest after the wrong answer
    for (char c : std::to_string(gate->answer())) gate->btnDigitClick(c - '0');
    // Both requests share the counter, so 1 shows that the refused one did not pass too.
    EXPECT_EQ(passed, 1);
}

TEST(ParentalGate, AfterAWrongAnswerTheKeypadRestsBeforeItTakesDigitsAgain) {
    TestGame g;
    g.cmd("load Home");
    g.advance(1);
    ParentalGate* gate = ParentalGate::In(g.world());
    g.cmd("tap Canvas/BtnMoreGames");
    EXPECT_TRUE(g.comp<Button>("Key5")->interactable);  // the first try is free
    g.answerGate(false);
    const double wrongAt = g.world().time();
    g.advance(1);
    // With the pause below, 1.4 s have passed since the wrong answer. The rest must be longer than
    // that, or the keys would no longer be grey when checked.
    g.cmd("tap Canvas/BtnMoreGames");
    g.advance(0.4);
    // Greyed: even the right answer does nothing yet.
    for (int d = 0; d <= 9; ++d) EXPECT_FALSE(g.comp<Button>("Key" + std::to_string(d))->interactable) << d;
    for (char c : std::to_string(gate->answer())) g.cmd(std::string("tap Key") + c);
    EXPECT_TRUE(gate->asking());
    EXPECT_FALSE(shown(g, "Canvas/PopUps/PopUpCrossPromotion"));
    // The rest ends by itself while the gate is open; then a grown-up gets through.
    ASSERT_GE(tr::test::secondsUntil(
                  g, [&] { return g.comp<Button>("Key5")->interactable; }, 15),
              0);
    // The rest runs from the wrong answer, not from the reopening, so the time already spent
    // counts. The tolerance is two frames of 1/60 s.
    EXPECT_NEAR(g.world().time() - wrongAt, gate->wrongAnswerRestSeconds, 2 / 60.0);
    // The question is still the same one, and the taps on greyed keys must have left no digit:
    // with answer 42 a leftover 4 would make the entry 44.
    for (char c : std::to_string(gate->answer())) g.cmd(std::string("tap Key") + c);
    g.advance(0.5);
    EXPECT_TRUE(shown(g, "Canvas/PopUps/PopUpCrossPromotion"));
}

TEST(ParentalGate, ASceneWithoutAGateNeverLetsTheWayOutThrough) {
    TestGame g;
    g.cmd("load Splash");
    int passed = 0, refused = 0;
    // No time is advanced: with no gate in the scene the refusal comes within the call itself.
    AskParentalGate(
        g.world(), [&] { ++passed; }, [&] { ++refused; });
    EXPECT_EQ(passed, 0);
    EXPECT_EQ(refused, 1);
}

TEST(ParentalGate, AGateOpenedInTheRoomsStartHoldKeepsPlayHeldUntilItCloses) {
    TestGame g;
    g.prefs().SetInt("TUTORIAL", 1);
    g.cmd("room 1");
    // Tapped straight after loading, without advancing, so that the start hold is still on.
    g.cmd("tap Canvas/TopBar/BtnMenu");
    g.advance(0.4);
    g.cmd("tap Canvas/TopBar/MoreOptions/BtnMoreGames");
    const std::int32_t left = GameData::TimeLeft;
    g.advance(4);  // well past the start hold
    EXPECT_TRUE(RoomScene::bPause);
    EXPECT_EQ(GameData::TimeLeft, left);
    g.cmd("back");
    // The pop-up may still be shown while it closes, so this fails only if it is also asking. The
    // gate pointer is followed only when the gate is shown.
    EXPECT_FALSE(gateOpen(g) && ParentalGate::In(g.world())->asking());
    // Timed from the back command; 0.7 s within two frames allows about 0.667 to 0.733. The start
    // hold is long over by now, so this wait begins with the gate's closing.
    const double released = tr::test::secondsUntil(g, [] { return !RoomScene::bPause; });
    EXPECT_NEAR(released, 0.7, 2 / 60.0);
}
