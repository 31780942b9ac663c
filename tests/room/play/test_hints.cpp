/*
 * Drives the hint button of room 1 from the first press to the used-up state, and on through the
 * video offer to a refill or a failure. Tests act by taps or by messages sent to the Main Camera,
 * then compare the scene with the static GameData. Spending three hints leads to the offer: the
 * next press raises the parental gate, a right answer sends the video request, and
 * FinishWatchingVideo or FinishWatchingVideoError settles it. Reading log() or sounds() also
 * empties it, so a bare call before an action discards what came earlier.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TestGame.h"
#include "platform/Components.h"
#include "room/play/RoomScene.h"
#include "state/GameData.h"
#include "ui/MenuManager.h"
#include "ui/ParentalGate.h"

using namespace tr;
using tr::test::secondsUntil;
using tr::test::TestGame;

namespace {

const char* kBtnHint = "Canvas/TopBar/BtnHint";
const char* kBadge = "Canvas/TopBar/BtnHint/Badge";
const char* kBadgeText = "Canvas/TopBar/BtnHint/Badge/Text";
const char* kMessage = "Canvas/PopUps/PopUpMessage";

// Stands in for the advertising service: counts the rewarded videos asked for.
class AdProbe : public Component {
public:
    int videos = 0;
    const char* typeName() const override { return "AdProbe"; }
    // The table is built on the first call and shared by every probe. It ties the message name to
    // the method, so a "ViewRewardVideo" message sent to the probe's object raises the count.
    const MessageTable* messages() const override {
        static const MessageTable t = Messages<AdProbe>().on("ViewRewardVideo", &AdProbe::ViewRewardVideo).table();
        return &t;
    }
    void ViewRewardVideo() { ++videos; }
};

// The game's own service (kept from the intro) is set aside so the probe is the one the room finds.
AdProbe& addAds(TestGame& g) {
    // Looked up before the probe's object exists, because both carry the same name and a later
    // search could find the probe instead.
    if (GameObject* real = g.find("serviceManager")) real->SetActive(false);
    return g.world().createObject("serviceManager").addComponent<AdProbe>();
}

// These helpers dereference what they find without a check, so call them only once a room is
// loaded. FindAnywhere is used for the layer because it has to be reached while inactive too.
RoomScene& room(TestGame& g) { return *g.comp<RoomScene>("Main Camera"); }
GameObject& layer(TestGame& g) { return *g.world().FindAnywhere("HintCanvas/HelpImageBG"); }
float layerAlpha(TestGame& g) { return layer(g).GetComponent<CanvasGroup>()->alpha; }
bool roomBlocked(TestGame& g) { return g.comp<CanvasGroup>("Canvas/RoomBlocker")->blocksRaycasts; }
Image& badge(TestGame& g) { return *g.world().FindAnywhere(kBadge)->GetComponent<Image>(); }
Image& buttonImage(TestGame& g) { return *g.comp<Image>(kBtnHint); }
std::string badgeText(TestGame& g) { return g.world().FindAnywhere(kBadgeText)->GetComponent<Text>()->text; }
void send(TestGame& g, const std::string& op) { g.find("Main Camera")->SendMessage(op); }
// A missing object counts as not shown, and so does one that is active itself under an inactive
// parent.
bool shown(TestGame& g, const std::string& path) {
    GameObject* o = g.world().FindAnywhere(path);
    return o && o->activeInHierarchy();
}

// A chain of waits ends in the first frame that reaches each target: never early, at most a frame late per wait.
void expectAbout(double measured, double expected, int waits) {
    // With 2.02 expected and two waits, the accepted range is about 2.0199 to 2.0534 s. A
    // secondsUntil that ran out of time returns a negative number, so it fails this lower bound.
    EXPECT_GE(measured, expected - 1e-4);
    EXPECT_LE(measured, expected + waits / 60.0 + 1e-4);
}

// Presses the hint button and lets the hint go away completely.
void useHint(TestGame& g) {
    g.cmd(std::string("tap ") + kBtnHint);
    // Outlasts the hint's run of about 2.54 s. Until that is over the blocker covers the button,
    // and the next tap would not reach it. The assertion below ends only this helper, not the
    // calling test.
    g.advance(2.6);
    ASSERT_FALSE(room(g).bHintActivated);
}

}  // namespace

TEST(Hints, ThreeHintsCountDownTheBadgeThenTheButtonTurnsIntoAnOffer) {
    TestGame g;
    g.room(1);
    RoomScene& rs = room(g);
    // The list is indexed by the number of hints left: entries 1 to 3 are badge pictures, while
    // entry 0 goes on the button itself.
    ASSERT_EQ(rs.hintsLeft.size(), 4u);
    EXPECT_EQ(badge(g).sprite, rs.hintsLeft[3]);
    const std::string startPicture = buttonImage(g).sprite;
    g.log();

    for (int left : {2, 1}) {
        g.cmd(std::string("tap ") + kBtnHint);
        EXPECT_EQ(GameData::HintsLeft, left);
        EXPECT_TRUE(badge(g).enabled());
        EXPECT_EQ(badge(g).sprite, rs.hintsLeft[static_cast<std::size_t>(left)]);
        EXPECT_EQ(badgeText(g), std::to_string(left));
        EXPECT_EQ(buttonImage(g).sprite, startPicture);
        // The same line is expected for both presses, though 2 and then 1 hints are left, so its
        // digit does not follow the count.
        EXPECT_EQ(g.log(), (std::vector<std::string>{"쇼힌트2"}));
        g.advance(2.6);
        ASSERT_FALSE(rs.bHintActivated);
    }

    g.cmd(std::string("tap ") + kBtnHint);  // the last one
    EXPECT_EQ(GameData::HintsLeft, 0);
    EXPECT_FALSE(badge(g).enabled());
    // The used-up look comes in two steps: entry 0 at the press, then imgHintsLeftOff about half a
    // second later if no video is ready.
    EXPECT_EQ(buttonImage(g).sprite, rs.hintsLeft[0]);
    EXPECT_EQ(badgeText(g), "1");  // left as it was
    EXPECT_EQ(g.log(), (std::vector<std::string>{"쇼힌트1"}));
    EXPECT_TRUE(rs.bHintActivated);  // the last hint is shown like the others
    expectAbout(secondsUntil(g, [&] { return buttonImage(g).sprite == rs.imgHintsLeftOff; }), 0.5, 1);
    // The button has to stay pressable at zero, since the next press is the one that asks for a
    // video.
    EXPECT_TRUE(g.comp<Button>(kBtnHint)->interactable);
    EXPECT_EQ(badgeText(g), "1");
}

TEST(Hints, WithAVideoReadyTheUsedUpButtonKeepsItsLook) {
    TestGame g;
    g.room(1);
    GameData::bWatchVideoReady = true;
    // Each round waits 2.6 s, so the check comes well after the half second at which the picture
    // would otherwise have changed to imgHintsLeftOff.
    for (int i = 0; i < 3; ++i) useHint(g);
    EXPECT_EQ(buttonImage(g).sprite, room(g).hintsLeft[0]);
}

TEST(Hints, LayerShowsTheWholeTidyRoomForTwoSecondsAndBlocksTheRoom) {
    TestGame g;
    g.room(1);
    RoomScene& rs = room(g);
    // One picture straightened first: its hint picture is shown all the same.
    g.cmd("tap Picture1");
    // Gives the picture time to finish straightening; the disabled item below confirms that it is
    // done before the hint is asked for.
    g.advance(1);
    ASSERT_FALSE(g.item("Picture1")->enabled());
    ASSERT_EQ(rs.HintSprites.size(), 12u);
    EXPECT_FALSE(layer(g).activeSelf());
    EXPECT_FALSE(roomBlocked(g));

    g.cmd(std::string("tap ") + kBtnHint);
    const double pressed = g.world().time();
    EXPECT_TRUE(rs.bHintActivated);
    EXPECT_TRUE(layer(g).activeSelf());
    EXPECT_EQ(layerAlpha(g), 1.0f);
    // Opaque white for all twelve, including the one whose picture is already straight: the hint
    // does not depend on what has been done.
    for (SpriteRenderer* s : rs.HintSprites) EXPECT_EQ(s->color, (Color{1, 1, 1, 1})) << s->gameObject().name();
    EXPECT_TRUE(roomBlocked(g));

    // A tap on the room while the hint is up reaches the blocker, not the picture.
    g.advance(1);
    EXPECT_EQ(g.world().hitTest(g.screenOf(*g.find("Picture2")).x, g.screenOf(*g.find("Picture2")).y),
              g.find("Canvas/RoomBlocker"));
    g.cmd("tap Picture2");
    EXPECT_TRUE(g.item("Picture2")->enabled());
    EXPECT_FALSE(g.item("Picture2")->bTaskCompleted);

    secondsUntil(g, [&] { return layerAlpha(g) == 0; });
    // Measured from the press, because the second advanced above is part of the same schedule and
    // secondsUntil would count only the rest.
    expectAbout(g.world().time() - pressed, 2.02, 2);
    for (SpriteRenderer* s : rs.HintSprites) EXPECT_EQ(s->color.a, 0.0f);
    // The pictures are invisible from about 2.02 s, but the layer stays active and the room
    // blocked until about 2.54 s. A tap in that last half second still does nothing to the room.
    EXPECT_TRUE(layer(g).activeSelf());
    EXPECT_TRUE(roomBlocked(g));
    EXPECT_TRUE(rs.bHintActivated);

    secondsUntil(g, [&] { return !layer(g).activeSelf(); });
    expectAbout(g.world().time() - pressed, 2.54, 4);
    EXPECT_FALSE(roomBlocked(g));
    EXPECT_FALSE(rs.bHintActivated);

    g.cmd("tap Picture2");  // the room answers again
    EXPECT_TRUE(g.item("Picture2")->bTaskCompleted);
}

TEST(Hints, PressWhileAHintShowsOnlyClicks) {
    TestGame g;
    g.room(1);
    RoomScene& rs = room(g);
    g.cmd(std::string("tap ") + kBtnHint);
    const double pressed = g.world().time();
    // The blocker covers the button itself, so these come as messages; one while visible, one while it goes.
    for (double at : {1.0, 2.3}) {
        // Advances only by what is missing to reach the moment: 1.0 s in the first round, about
        // 1.3 s in the second.
        g.advance(at - (g.world().time() - pressed));
        g.sounds();
        g.log();
        send(g, "ShowHint");
        EXPECT_EQ(g.sounds(), (std::vector<std::string>{"buttonClick"})) << at;
        EXPECT_TRUE(g.log().empty()) << at;
        EXPECT_EQ(GameData::HintsLeft, 2) << at;
        EXPECT_EQ(badgeText(g), "2");
        EXPECT_TRUE(rs.bHintActivated);
        // At 1.0 s the layer is still opaque. At 2.3 s it is already transparent, yet
        // bHintActivated holds until 2.54 s, so the press is refused in both phases.
        EXPECT_EQ(layerAlpha(g), at < 2 ? 1.0f : 0.0f);
    }
    // The first hint's schedule was not restarted.
    secondsUntil(g, [&] { return !rs.bHintActivated; });
    // A restart by the second press would have moved the end to about 2.3 + 2.54 = 4.84 s.
    expectAbout(g.world().time() - pressed, 2.54, 4);
}

TEST(Hints, ClockBelowThreeSecondsLeavesTheButtonDead) {
    const struct {
        int timeLeft, hintsLeft;
        // Three seconds is the lowest clock that still answers. At 2 s neither a hint nor a video
        // comes, however many hints are left; at 3 s the count decides between them.
        bool hint, video;
    } cases[] = {{2, 3, false, false}, {3, 3, true, false}, {0, 1, false, false}, {2, 0, false, false}, {3, 0, false, true}};
    for (const auto& c : cases) {
        TestGame g;
        g.room(1);
        AdProbe& ads = addAds(g);
        GameData::TimeLeft = c.timeLeft;  // the next tick is most of a second away
        GameData::HintsLeft = c.hintsLeft;
        g.sounds();
        g.cmd(std::string("tap ") + kBtnHint);
        // Taken before the gate is answered, so sounds made while answering cannot be counted as
        // the button's click.
        const auto heard = g.sounds();
        const std::string row = std::to_string(c.timeLeft) + "s, " + std::to_string(c.hintsLeft) + " left";
        EXPECT_EQ(ParentalGateAsking(g.world()), c.video) << row;  // a video waits for a grown-up
        if (c.video) {
            g.answerGate(true);
            g.advance(0.7);  // the video is asked for once the question's panel has gone
        }
        EXPECT_EQ(room(g).bHintActivated, c.hint) << row;
        EXPECT_EQ(layer(g).activeSelf(), c.hint) << row;
        EXPECT_EQ(ads.videos, c.video ? 1 : 0) << row;
        // Below three seconds even the click is missing: the press is dropped before anything else
        // happens.
        EXPECT_EQ(TestGame::count(heard, "buttonClick"), c.timeLeft >= 3 ? 1 : 0) << row;
        EXPECT_EQ(GameData::HintsLeft, c.hint ? c.hintsLeft - 1 : c.hintsLeft) << row;
    }
}

TEST(Hints, FourthPressAsksForAVideoAndAWatchedVideoRefills) {
    TestGame g;
    g.room(1);
    RoomScene& rs = room(g);
    AdProbe& ads = addAds(g);
    // The second round shows that a refill restores the whole cycle, with three real hints and
    // then a new offer.
    for (int round = 1; round <= 2; ++round) {
        for (int i = 0; i < 3; ++i) useHint(g);
        g.sounds();
        g.log();
        g.cmd(std::string("tap ") + kBtnHint);
        EXPECT_EQ(g.sounds(), (std::vector<std::string>{"buttonClick"}));
        // Still the previous round's total: 0 in the first round and 1 in the second.
        EXPECT_EQ(ads.videos, round - 1);  // not before a grown-up's right answer
        EXPECT_TRUE(ParentalGateAsking(g.world()));
        g.answerGate(true);
        g.advance(0.7);  // the room is let go after the question
        EXPECT_EQ(ads.videos, round);
        const auto said = g.log();
        EXPECT_EQ(TestGame::count(said, "리워드2"), 1);
        // A missing "passed" line would make the left side end(), which is less than nothing, so
        // this checks its presence as well as the order.
        EXPECT_LT(std::find(said.begin(), said.end(), "parental gate: passed"), std::find(said.begin(), said.end(), "리워드2"));
        EXPECT_EQ(rs.menuWatchVideoName, "HintsButton");
        EXPECT_TRUE(GameData::bWatchVideoStart);
        EXPECT_EQ(GameData::HintsLeft, 0);
        EXPECT_FALSE(rs.bHintActivated);  // no hint without the video
        EXPECT_FALSE(layer(g).activeSelf());
        EXPECT_FALSE(roomBlocked(g));

        // The probe only counts requests and never reports back, so the end of the video is sent
        // by hand.
        send(g, "FinishWatchingVideo");
        EXPECT_EQ(GameData::HintsLeft, 3);
        EXPECT_EQ(badgeText(g), "3");
        EXPECT_TRUE(badge(g).enabled());
        EXPECT_EQ(badge(g).sprite, rs.hintsLeft[3]);
        EXPECT_EQ(buttonImage(g).sprite, rs.imgHintsLeftOn);
        EXPECT_TRUE(g.comp<Button>(kBtnHint)->interactable);
        EXPECT_EQ(g.log(), (std::vector<std::string>{"GOTOV VIDEO"}));
    }
    g.cmd(std::string("tap ") + kBtnHint);  // refilled hints are real hints
    EXPECT_EQ(GameData::HintsLeft, 2);
    EXPECT_TRUE(rs.bHintActivated);
}

TEST(Hints, VideoAskedForWithoutAnAdvertisingService) {
    TestGame g;
    g.room(1);
    g.find("serviceManager")->SetActive(false);
    for (int i = 0; i < 3; ++i) useHint(g);
    g.cmd(std::string("tap ") + kBtnHint);
    // Drops the lines of the earlier presses, so what follows holds only what the answer caused.
    g.log();
    g.answerGate(true);
    g.advance(0.7);
    const auto said = g.log();
    EXPECT_EQ(TestGame::count(said, "리워드2"), 1);
    EXPECT_LT(std::find(said.begin(), said.end(), "parental gate: passed"), std::find(said.begin(), said.end(), "리워드2"));
    // The request is logged and the asking button remembered even with no service active. Only the
    // refill is absent.
    EXPECT_EQ(room(g).menuWatchVideoName, "HintsButton");
    EXPECT_EQ(GameData::HintsLeft, 0);
}

TEST(Hints, VideoFromTheGamesOwnServiceRefillsTheHints) {
    TestGame g;
    g.room(1);
    for (int i = 0; i < 3; ++i) useHint(g);
    g.cmd(std::string("tap ") + kBtnHint);
    g.answerGate(true);
    // The right answer alone gives nothing; the hints come when the service reports the video as
    // watched.
    EXPECT_EQ(GameData::HintsLeft, 0);
    ASSERT_GE(secondsUntil(
                  g, [] { return GameData::HintsLeft == 3; }, 15),
              0);
    EXPECT_EQ(buttonImage(g).sprite, room(g).imgHintsLeftOn);
    EXPECT_TRUE(badge(g).enabled());
    // The room is let go once the video has closed and the question's panel with it.
    ASSERT_GE(secondsUntil(
                  g, [] { return !RoomScene::bPause && MenuManager::activeMenu.empty(); }, 10),
              0);
    g.advance(0.5);
    g.cmd(std::string("tap ") + kBtnHint);
    EXPECT_EQ(GameData::HintsLeft, 2);
}

namespace {
// Uses up the hints and asks for a video that then fails to show.
void failVideo(TestGame& g) {
    g.room(1);
    // With the probe in place no real service can answer first, so the failure comes exactly when
    // the message is sent. Callers find the log holding only lines from that moment on.
    addAds(g);
    for (int i = 0; i < 3; ++i) useHint(g);
    g.cmd(std::string("tap ") + kBtnHint);
    g.answerGate(true);
    g.advance(0.7);
    ASSERT_EQ(room(g).menuWatchVideoName, "HintsButton");
    g.log();
    send(g, "FinishWatchingVideoError");
}
}  // namespace

TEST(Hints, FailedVideoHoldsTheRoomShowsTheMessageAndLetsGo) {
    TestGame g;
    failVideo(g);
    EXPECT_TRUE(RoomScene::bPause);
    EXPECT_EQ(g.log().front(), "ERROR HintsButton");
    // The name is cleared after it has been logged, so the failed request does not stay pending.
    EXPECT_EQ(room(g).menuWatchVideoName, "");
    EXPECT_TRUE(shown(g, kMessage));
    EXPECT_EQ(MenuManager::activeMenu, "PopUpMessage");
    auto text = [&](const std::string& p) {
        return g.world().FindAnywhere(std::string(kMessage) + p)->GetComponent<Text>()->text;
    };
    EXPECT_EQ(text("/AnimationHolder/Body/ContentHolder/TextBG/TextMessage"), "Video not available at the moment");
    EXPECT_EQ(text("/AnimationHolder/Body/HeaderHolder/TextHeader"), "");
    EXPECT_EQ(GameData::HintsLeft, 0);

    // Two waits in a row: the message closes itself after 2.5 s, and the room is released 0.7 s
    // later, about 3.2 s after the failure.
    expectAbout(secondsUntil(g, [&] { return MenuManager::activeMenu.empty(); }), 2.5, 1);
    EXPECT_TRUE(RoomScene::bPause);
    expectAbout(secondsUntil(g, [&] { return !RoomScene::bPause; }), 0.7, 1);
    g.advance(1);
    EXPECT_FALSE(shown(g, kMessage));
    EXPECT_FALSE(RoomScene::bPause);
}

TEST(Hints, ClosingTheVideoMessageEarlyReleasesSoonerAndCancelsTheAutoClose) {
    TestGame g;
    failVideo(g);
    const double failed = g.world().time();
    g.advance(1.0);  // the pop-up has opened
    g.sounds();
    g.cmd(std::string("tap ") + kMessage + "/AnimationHolder/Body/BtnOk");
    EXPECT_EQ(TestGame::count(g.sounds(), "buttonClick"), 1);
    EXPECT_EQ(MenuManager::activeMenu, "");
    // The automatic close is a named routine. Left running, it would act at 2.5 s on whatever menu
    // was open by then.
    EXPECT_FALSE(room(g).isRoutineRunning("CloseHintError"));
    expectAbout(secondsUntil(g, [&] { return !RoomScene::bPause; }), 0.7, 1);

    // Paused again before the auto-close would have come: nothing from the message may release the room.
    g.advance(0.3);
    g.cmd("tap Canvas/TopBar/BtnPause");
    ASSERT_TRUE(shown(g, "Canvas/PopUps/PopUpPause"));
    // Runs to 4.0 s after the failure, past both the automatic close at 2.5 s and the release at
    // about 3.2 s that would have followed it.
    g.advance(4.0 - (g.world().time() - failed));
    EXPECT_TRUE(RoomScene::bPause);
    EXPECT_EQ(MenuManager::activeMenu, "PopUpPause");
}
