// The simulated ads as they must be for young children: closable soon with a big button, a rewarded video
// announced by a picture before it plays, and child-directed requests that name no device.
#include <gtest/gtest.h>

#include <functional>

#include "TestGame.h"
#include "platform/AdSimulation.h"
#include "platform/Components.h"
#include "services/AdControl.h"
#include "state/GameData.h"

using namespace tr;
using tr::test::TestGame;

namespace {

adControl& service(TestGame& g) { return *g.comp<adControl>("serviceManager"); }
// The lookup also has to cope with absent objects: a missing one counts as inactive, and one under
// an inactive parent does too.
bool active(TestGame& g, const std::string& path) {
    GameObject* o = g.world().FindAnywhere(path);
    return o && o->activeInHierarchy();
}

// Seconds of real time until `done` holds; the game's own clock stands still under an ad.
template <class F>
double realSecondsUntil(TestGame& g, F done, double limit) {
    // Measured in unscaled time, because scaled time does not move while an ad holds the time
    // scale at 0.
    const double t0 = g.world().unscaledTime();
    // At 60 frames a second a limit of 10 gives 601 checks. The condition is tested before each
    // frame, so one that already holds returns 0, and -1 means it never held.
    for (int i = 0; i <= static_cast<int>(limit * 60); ++i) {
        if (done()) return g.world().unscaledTime() - t0;
        g.frames(1);
    }
    return -1;
}

// One way of getting a full-screen ad on the screen, so that the same checks can run over each of
// them.
struct FullScreenAd {
    const char* name;
    std::function<void(TestGame&)> show;
    bool announced;  // a rewarded video: the picture first
};
const FullScreenAd kAds[] = {
    {"interstitial",
     [](TestGame& g) {
         // Only the fifth request shows an ad; the first four just count.
         for (int i = 0; i < 5; ++i) service(g).ShowInterstitial();
     },
     false},
    {"rewarded video", [](TestGame& g) { service(g).ViewRewardVideo(); }, true},
    {"rewarded video from the second network",
     [](TestGame& g) {
         service(g).ads()->failLoads = true;
         // A fresh load is needed after the switch is set, so that its failure leaves the first
         // network empty and the call below falls back to the second.
         service(g).LoadReward();
         g.advance(1.2);  // the load fails
         service(g).ViewRewardVideo();
     },
     true},
    {"video in place of an interstitial",
     [](TestGame& g) {
         service(g).ads()->failLoads = true;
         service(g).RequestInterstitial();
         g.advance(1.2);
         // The fifth request finds no interstitial and plays a video, which is not announced
         // because it carries no reward.
         for (int i = 0; i < 5; ++i) service(g).ShowInterstitial();
     },
     false},
};

}  // namespace

TEST(ChildAds, EveryFullScreenAdCanBeClosedWithinFiveSecondsByABigButton) {
    for (const FullScreenAd& ad : kAds) {
        SCOPED_TRACE(ad.name);
        TestGame g;
        g.room(2);
        ad.show(g);
        ASSERT_TRUE(active(g, "AdOverlay"));
        const double closable = realSecondsUntil(
            g, [&] { return active(g, "AdOverlay/Card/Close"); }, 10);
        // Catches the -1 of a button that never appeared, which would otherwise pass the upper
        // bound below.
        EXPECT_GE(closable, 0);
        // The button is looked for once a frame, so it may be noticed up to one frame, 1/60
        // second, late.
        EXPECT_LE(closable, 5.0 + 1 / 60.0);
        const Vec2 size = g.find("AdOverlay/Card/Close")->rectSize();
        // The shorter side counts, so a wide but flat button does not pass.
        EXPECT_GE(std::min(size.x, size.y), 180);
        g.cmd("tap AdOverlay/Card/Close");
        g.frames(1);
        EXPECT_FALSE(active(g, "AdOverlay"));
        EXPECT_EQ(g.world().timeScale, 1.0f);
    }
}

TEST(ChildAds, ARewardedVideoShowsAPictureOfAVideoBeforeItPlays) {
    for (const FullScreenAd& ad : kAds) {
        SCOPED_TRACE(ad.name);
        TestGame g;
        g.room(2);
        g.log();
        ad.show(g);
        g.frames(1);
        EXPECT_EQ(active(g, "AdOverlay/Card/Announce"), ad.announced);
        EXPECT_EQ(active(g, "AdOverlay/Card/Caption"), !ad.announced);  // no words while announcing
        // Ads without a reward have no picture to wait for, so the remaining checks do not apply
        // to them.
        if (!ad.announced) continue;
        EXPECT_EQ(g.comp<Image>("AdOverlay/Card/Announce/Video")->sprite, "ui/icon_video.svg");
        EXPECT_EQ(TestGame::count(g.log(), "OnAdStarted"), 0);
        // The announcement must be over within 1.5 seconds, with the ad's own icon in its place.
        g.advance(1.5);
        EXPECT_FALSE(active(g, "AdOverlay/Card/Announce"));
        EXPECT_TRUE(active(g, "AdOverlay/Card/Icon"));
    }
}

TEST(ChildAds, ALongRewardedVideoClosedAtFiveSecondsGrantsNothing) {
    TestGame g;
    g.room(2);
    // Twelve seconds puts the end well after the five-second close button, so closing leaves seven
    // seconds unwatched and the hints must stay at 0.
    service(g).ads()->videoSeconds = 12;
    GameData::HintsLeft = 0;
    // Makes sure the first network plays the video; otherwise the fallback would run and its
    // length would not be the one set here.
    ASSERT_TRUE(service(g).ads()->rewardedLoaded());
    service(g).ViewRewardVideo();
    ASSERT_TRUE(service(g).ads()->showing());
    const double closable = realSecondsUntil(
        g, [&] { return active(g, "AdOverlay/Card/Close"); }, 10);
    EXPECT_NEAR(closable, 5.0, 1 / 60.0);
    g.cmd("tap AdOverlay/Card/Close");
    g.frames(1);
    EXPECT_FALSE(active(g, "AdOverlay"));
    EXPECT_EQ(GameData::HintsLeft, 0);
}

TEST(ChildAds, RequestsAreChildDirectedAndNameNoDevice) {
    for (const bool testMode : {false, true}) {
        SCOPED_TRACE(testMode ? "test mode with a device" : "as published");
        TestGame g;
        g.frames(1);
        adControl& s = service(g);
        // Kept as a baseline, so that the check at the end can prove that each of the two loads
        // sent exactly one request.
        const int before = s.ads()->requests();
        EXPECT_GE(before, 2);  // a rewarded video and an interstitial at start
        EXPECT_TRUE(s.ads()->lastRequest().childDirected);
        s.isTest = testMode;
        // The id is set in both passes; only the test switch differs, and it must not let the id
        // through.
        s.deviceId = "3f2a9c77d0e14b5a";
        for (const auto& load :
             {std::function<void()>([&] { s.LoadReward(); }), std::function<void()>([&] { s.RequestInterstitial(); })}) {
            load();
            const AdRequest& r = s.ads()->lastRequest();
            EXPECT_TRUE(r.childDirected);
            // Searching for the first eight characters also catches a shortened or embedded form
            // of the id. An empty device list passes.
            for (const std::string& d : r.testDevices) EXPECT_EQ(d.find("3f2a9c77"), std::string::npos);
        }
        EXPECT_EQ(s.ads()->requests(), before + 2);
    }
}
