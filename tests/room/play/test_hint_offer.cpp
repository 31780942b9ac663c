// What the hint button offers once the free hints are used: a video badge whose video only a grown-up starts,
// or, with ads switched off by the parents, a ring that gives one hint back after a minute of play.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "platform/AdSimulation.h"
#include "platform/Components.h"
#include "room/play/RoomScene.h"
#include "services/AdControl.h"
#include "state/GameData.h"
#include "ui/MenuManager.h"
#include "ui/ParentalGate.h"

using namespace tr;
using tr::test::GateAnswer;
using tr::test::kGateAnswers;
using tr::test::secondsUntil;
using tr::test::TestGame;

namespace {

const std::string kBtnHint = "Canvas/TopBar/BtnHint";
const char* kPause = "Canvas/TopBar/BtnPause";
const char* kResume = "Canvas/PopUps/PopUpPause/AnimationHolder/Body/BtnResume";

RoomScene& room(TestGame& g) { return *g.comp<RoomScene>("Main Camera"); }
bool shown(TestGame& g, const std::string& path) {
    GameObject* o = g.world().FindAnywhere(path);
    return o && o->activeInHierarchy();
}
bool videoBadge(TestGame& g) { return shown(g, kBtnHint + "/VideoBadge") && g.comp<Image>(kBtnHint + "/VideoBadge")->enabled(); }
bool ring(TestGame& g) { return shown(g, kBtnHint + "/RefillRing"); }
float ringFill(TestGame& g) { return g.world().FindAnywhere(kBtnHint + "/RefillRing/Fill")->GetComponent<Image>()->fillAmount; }
bool adShowing(TestGame& g) {
    adControl* s = g.comp<adControl>("serviceManager");
    return s && (s->ads()->showing() || s->videos()->showing());
}

// Room 2 (no tour) with its three free hints used, each hint gone again.
void useFreeHints(TestGame& g) {
    g.room(2);
    for (int i = 0; i < 3; ++i) {
        g.cmd("tap " + kBtnHint);
        g.advance(2.6);
    }
    ASSERT_EQ(GameData::HintsLeft, 0);
    ASSERT_FALSE(room(g).bHintActivated);
}

}  // namespace

TEST(HintOffer, TheVideoBadgeShowsOnceTheFreeHintsAreUsed) {
    TestGame g;
    g.room(2);
    EXPECT_FALSE(videoBadge(g));
    EXPECT_FALSE(ring(g));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(videoBadge(g)) << i;
        g.cmd("tap " + kBtnHint);
        g.advance(2.6);
    }
    EXPECT_TRUE(videoBadge(g));
    EXPECT_FALSE(ring(g));
    room(g).FinishWatchingVideo();  // a watched video: three hints, no badge
    EXPECT_FALSE(videoBadge(g));
    EXPECT_TRUE(g.comp<Image>(kBtnHint + "/Badge")->enabled());
}

TEST(HintOffer, OnlyAGrownUpsRightAnswerStartsTheVideo) {
    for (const GateAnswer& a : kGateAnswers) {
        SCOPED_TRACE(a.name);
        TestGame g;
        useFreeHints(g);
        g.cmd("tap " + kBtnHint);
        EXPECT_TRUE(ParentalGateAsking(g.world()));
        EXPECT_EQ(MenuManager::activeMenu, "PopUpParentalGate");
        EXPECT_TRUE(RoomScene::bPause);  // the room waits under the question
        g.advance(3);                    // a child waiting gets no video
        EXPECT_FALSE(adShowing(g));
        a.give(g);
        g.frames(1);
        EXPECT_FALSE(ParentalGateAsking(g.world()));
        // The video follows once the question's panel has gone, and only after a right answer.
        const double t = secondsUntil(
            g, [&] { return adShowing(g); }, 1.5);
        EXPECT_EQ(t >= 0, a.passes);
        if (a.passes) {
            EXPECT_FALSE(shown(g, "Canvas/GateLayer/PopUpParentalGate"));
        }
        EXPECT_EQ(room(g).menuWatchVideoName, a.passes ? "HintsButton" : "");
        if (!a.passes) {
            g.advance(1);
            EXPECT_FALSE(RoomScene::bPause);
            EXPECT_TRUE(videoBadge(g));  // still on offer
            EXPECT_EQ(GameData::HintsLeft, 0);
        }
    }
}

TEST(HintOffer, WithNoAdsTheButtonGivesOneHintBackAfterAMinuteOfPlay) {
    TestGame g;
    g.prefs().SetInt("noAds", 1);
    g.room(2);
    for (int i = 0; i < 2; ++i) {
        g.cmd("tap " + kBtnHint);
        g.advance(2.6);
    }
    g.cmd("tap " + kBtnHint);  // the last free one: the minute starts now
    const double used = g.world().time();
    g.advance(0.6);
    EXPECT_FALSE(videoBadge(g));
    EXPECT_TRUE(ring(g));
    EXPECT_NEAR(ringFill(g), 0.6f / 60, 1.5f / 60 / 60);

    // A press while it fills: no question, no video, no hint.
    g.advance(10);
    g.cmd("tap " + kBtnHint);
    EXPECT_FALSE(ParentalGateAsking(g.world()));
    EXPECT_FALSE(room(g).bHintActivated);
    g.advance(3);
    EXPECT_FALSE(adShowing(g));
    EXPECT_EQ(GameData::HintsLeft, 0);

    const double t = secondsUntil(
        g, [] { return GameData::HintsLeft == 1; }, 70);
    EXPECT_NEAR(g.world().time() - used, 60, 1.5 / 60);
    ASSERT_GE(t, 0);
    EXPECT_FALSE(ring(g));
    EXPECT_FALSE(videoBadge(g));
    EXPECT_EQ(g.comp<Image>(kBtnHint + "/Badge")->sprite, room(g).hintsLeft[1]);
    EXPECT_TRUE(g.comp<Image>(kBtnHint + "/Badge")->enabled());
    EXPECT_EQ(g.comp<Image>(kBtnHint)->sprite, room(g).imgHintsLeftOn);

    g.cmd("tap " + kBtnHint);  // a real hint, and the next minute begins
    EXPECT_TRUE(room(g).bHintActivated);
    EXPECT_EQ(GameData::HintsLeft, 0);
    g.advance(1);
    EXPECT_TRUE(ring(g));
    EXPECT_LT(ringFill(g), 1.5f / 60);
}

TEST(HintOffer, TheRingStandsStillWhileTheRoomIsHeld) {
    TestGame g;
    g.prefs().SetInt("noAds", 1);
    useFreeHints(g);
    g.advance(10);
    g.cmd(std::string("tap ") + kPause);
    g.advance(1);
    ASSERT_TRUE(RoomScene::bPause);
    const float held = ringFill(g);
    g.advance(90);  // longer than the whole minute
    EXPECT_EQ(ringFill(g), held);
    EXPECT_EQ(GameData::HintsLeft, 0);
    g.cmd(std::string("tap ") + kResume);
    g.advance(1.5);
    EXPECT_FALSE(RoomScene::bPause);
    EXPECT_GT(ringFill(g), held);
    EXPECT_EQ(GameData::HintsLeft, 0);
}
