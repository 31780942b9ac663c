/*
 * Drives the ad service inside a complete simulated game and judges it by stored values, log
 * lines, the ad overlay and the room's hints and clock. The service counts interstitial requests
 * and shows an ad on the fifth, first from its own network and otherwise from a second video
 * network. Rewarded videos take the same fallback and refill the hints only after being watched to
 * the end. Both simulated networks load in game time, so a test must let time pass before an ad is
 * ready, and reading the log empties it, so a bare read marks where counting starts.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TestGame.h"
#include "platform/AdSimulation.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "room/play/RoomScene.h"
#include "services/AdControl.h"
#include "state/GameData.h"

using namespace tr;
using tr::test::TestGame;

namespace {
adControl& service(TestGame& g) {
    adControl* s = g.comp<adControl>("serviceManager");
    EXPECT_NE(s, nullptr);
    return *s;
}
bool overlayShown(TestGame& g) { return g.find("AdOverlay") != nullptr; }
}  // namespace

// The default of -1 tells a stored 0 from a missing key, so both values must really have been
// written in the first frame.
TEST(Ads, FirstStartStoresSwitchesAndLoadsBothAds) {
    TestGame g;
    g.frames(1);
    EXPECT_EQ(g.prefs().GetInt("noAds", -1), 0);
    EXPECT_EQ(g.prefs().GetInt("adCount", -1), 0);
    g.log();
    // Loading takes simulated time; 1.1 seconds is enough for the rewarded video and the
    // interstitial, which log different lines.
    g.advance(1.1);
    const auto lines = g.log();
    EXPECT_EQ(TestGame::count(lines, "OnAdLoaded"), 1);
    EXPECT_EQ(TestGame::count(lines, "HandleAdLoaded event received_interstitial"), 1);
    EXPECT_TRUE(service(g).videos()->isReady());
}

TEST(Ads, EveryFifthRequestShowsAnInterstitialAndTheGameWaitsForIt) {
    TestGame g;
    g.room(1);
    adControl& s = service(g);
    // Requests one to four only raise the counter; the fifth puts it back to 0 and shows the ad,
    // so the cycle is 1, 2, 3, 4, 0.
    for (int i = 1; i <= 4; ++i) {
        s.ShowInterstitial();
        EXPECT_EQ(s.adCount, i);
        EXPECT_FALSE(overlayShown(g));
    }
    g.log();
    s.ShowInterstitial();
    EXPECT_EQ(s.adCount, 0);
    g.frames(1);
    EXPECT_TRUE(overlayShown(g));
    EXPECT_EQ(g.world().timeScale, 0.0f);  // the room's clock stands still under the ad
    // With the time scale at 0, three seconds of frames must leave the room's countdown exactly
    // where it was.
    const int left = GameData::TimeLeft;
    g.advance(3);
    EXPECT_EQ(GameData::TimeLeft, left);
    // Its close button shows after a while; pressing it ends the ad and the game goes on.
    g.cmd("tap AdOverlay/Card/Close");
    g.frames(1);
    EXPECT_FALSE(overlayShown(g));
    EXPECT_EQ(g.world().timeScale, 1.0f);
    const auto lines = g.log();
    EXPECT_EQ(TestGame::count(lines, "HandleAdOpened event received"), 1);
    EXPECT_EQ(TestGame::count(lines, "HandleAdClosed event received"), 1);
    // The next one is loaded again, and the tenth request shows it.
    g.advance(1.5);
    // The counter is 0 again after the first ad, so five more requests are needed, and by now the
    // replacement has had 1.5 seconds to load.
    for (int i = 0; i < 5; ++i) s.ShowInterstitial();
    g.frames(1);
    EXPECT_TRUE(overlayShown(g));
}

TEST(Ads, NoAdsStoredTurnsInterstitialsOff) {
    TestGame g;
    g.prefs().SetInt("noAds", 1);
    g.room(1);
    adControl& s = service(g);
    g.log();
    // Six requests go one past the usual fifth. The counter staying at 0 shows that they are
    // turned away before being counted, although each still logs its arrival.
    for (int i = 0; i < 6; ++i) s.ShowInterstitial();
    EXPECT_EQ(s.adCount, 0);
    const auto lines = g.log();
    EXPECT_EQ(TestGame::count(lines, "전면광고 입력"), 6);
    EXPECT_EQ(TestGame::count(lines, "ShowInterstitial"), 0);
    EXPECT_FALSE(overlayShown(g));
}

TEST(Ads, FifthRequestWithoutAnInterstitialFallsBackToTheVideoNetwork) {
    TestGame g;
    g.frames(1);
    adControl& s = service(g);
    // The failure switch can be set only once the service exists, and the new request then makes
    // the interstitial load fail. The fifth request therefore finds none and starts a video
    // instead.
    s.ads()->failLoads = true;
    s.RequestInterstitial();
    g.room(1);
    for (int i = 0; i < 5; ++i) s.ShowInterstitial();
    EXPECT_TRUE(s.videos()->showing());
    EXPECT_EQ(TestGame::count(g.log(), "NOT Loaded Interstitial"), 1);
}

TEST(Ads, WatchedRewardedVideoRefillsTheRoomsHintsOnce) {
    TestGame g;
    g.room(1);
    GameData::HintsLeft = 0;
    g.log();
    // The reward comes between 4 and 5.2 seconds after this call, when the video ends, and sets
    // the hints to 3.
    service(g).ViewRewardVideo();
    EXPECT_EQ(TestGame::count(g.log(), "View Ad"), 1);
    g.advance(4);
    EXPECT_EQ(GameData::HintsLeft, 0);  // not before the end
    g.advance(1.2);
    EXPECT_EQ(GameData::HintsLeft, 3);
    // A value other than 3 exposes a second grant: if closing the video rewarded again, the 1
    // would be overwritten.
    GameData::HintsLeft = 1;
    g.advance(3);  // closes by itself, reports nothing more, and loads the next video
    EXPECT_EQ(GameData::HintsLeft, 1);
    const auto lines = g.log();
    EXPECT_EQ(TestGame::count(lines, "GOTOV VIDEO"), 1);
    EXPECT_EQ(TestGame::count(lines, "OnAdClosed"), 1);
    EXPECT_EQ(TestGame::count(lines, "OnAdLoaded"), 1);
}

TEST(Ads, RewardedFallbackReportsOnlyAFinishedVideo) {
    // The same fallback video is run twice, once watched and once closed early. Hints start at 0,
    // so 3 means the reward was given and 0 that the skip gave nothing.
    for (bool skip : {false, true}) {
        TestGame g;
        g.frames(1);
        adControl& s = service(g);
        s.ads()->failLoads = true;
        g.room(1);
        GameData::HintsLeft = 0;
        g.log();
        s.ViewRewardVideo();
        EXPECT_TRUE(s.videos()->showing()) << skip;
        if (skip) g.cmd("tap AdOverlay/Card/Close");
        g.advance(5);
        EXPECT_EQ(GameData::HintsLeft, skip ? 0 : 3) << skip;
        const auto lines = g.log();
        EXPECT_EQ(TestGame::count(lines, "Ad is Not Loaded"), 1);
        EXPECT_EQ(TestGame::count(lines, skip ? "The ad was skipped before reaching the end." : "The ad was successfully shown."),
                  1);
    }
}

TEST(Ads, NothingReadyAnywhereEndsSilently) {
    TestGame g;
    g.frames(1);
    adControl& s = service(g);
    s.ads()->failLoads = true;
    // With the first network failing and the second never ready, the call must end in one log line
    // and no overlay.
    s.videos()->neverReady = true;
    g.room(1);
    g.log();
    s.ViewRewardVideo();
    g.advance(6);
    EXPECT_EQ(TestGame::count(g.log(), "AD FAIL"), 1);
    EXPECT_FALSE(overlayShown(g));
}

TEST(Ads, ASecondServiceRemovesItselfAndDataResetClearsTheStore) {
    TestGame g;
    g.frames(1);
    adControl* first = adControl::adControlS;
    g.prefs().SetInt("LastLevel", 5);
    g.prefs().SetInt("Coin ammount", 2);
    // The JSON library turns a list of pairs that start with a string into an object, so this
    // describes one object with an adControl component whose dataReset is true.
    nlohmann::json desc = {{"name", "serviceManager"}, {"components", {{"adControl", {{"dataReset", true}}}}}};
    SceneLoader loader(g.world(), nullptr);
    loader.build(desc, nullptr);
    loader.finish();
    g.frames(1);
    EXPECT_EQ(adControl::adControlS, first);
    int services = 0;
    // The comparison adds 0 or 1 per object, so the sum is the number of services left in the
    // world.
    g.world().visitAll([&](GameObject& o) { services += o.GetComponent<adControl>() != nullptr; });
    EXPECT_EQ(services, 1);
    EXPECT_EQ(g.prefs().GetInt("LastLevel", 0), 5);  // the copy's reset never ran

    // A service that is the first of its run and has the reset switch empties the store, then re-seeds it.
    adControl::ResetStatics();
    // The old service has to go as well as the static pointer, so that the one built next is alone
    // in the world.
    g.world().Destroy(&first->gameObject());
    SceneLoader again(g.world(), nullptr);
    again.build(desc, nullptr);
    again.finish();
    // No frame runs after the build, so the reset and the new zeros must come from building and
    // finishing the scene.
    EXPECT_FALSE(g.prefs().HasKey("LastLevel"));
    EXPECT_EQ(g.prefs().GetInt("noAds", -1), 0);
    EXPECT_EQ(g.prefs().GetInt("adCount", -1), 0);
}

TEST(Ads, AddCoinAddsToTheStoredBalance) {
    TestGame g;
    auto& b = g.world().createObject("Buttons").addComponent<basicControl>();
    // A missing balance counts as 0, so the first call stores 5 and the second 5 + 3 = 8.
    b.addCoin(5);
    EXPECT_EQ(g.prefs().GetInt("Coin ammount", 0), 5);
    b.addCoin(3);
    EXPECT_EQ(g.prefs().GetInt("Coin ammount", 0), 8);
}
