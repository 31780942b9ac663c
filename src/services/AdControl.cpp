/*
 * Runs advertising for the whole game through one surviving adControl, with an ad network for
 * interstitials, banners and rewarded ads and a video network as fallback. Awake settles which
 * copy survives and adds both networks, and Start connects the callbacks and loads the first ads.
 * A full-screen request checks the stored no-ads setting, tries the ad network, and turns to the
 * video network if nothing is loaded. Rewarded views from either network end in the same
 * rewardWatched signal. The small forwarder components reach the service through its static
 * pointer, so they work from any scene while it is alive.
 */
#include "services/AdControl.h"

#include <nlohmann/json.hpp>

#include "platform/AdSimulation.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/World.h"
#include "state/PrefKeys.h"

namespace tr {

// Points to the surviving service. It is null before the first Awake and after that service is
// destroyed, so users check it first.
adControl* adControl::adControlS = nullptr;

// Missing keys give empty identifiers, false flags and a count of 0. A starting adCount of 4 would
// let the very first ShowInterstitial call go through to an ad.
void adControl::configure(const nlohmann::json& f, SceneLoader&) {
    dataReset = f.value("dataReset", false);
    appId = f.value("appId", "");
    rewardId = f.value("rewardId", "");
    bannerId = f.value("bannerId", "");
    interstitialId = f.value("interstitialId", "");
    videoAdsId = f.value("videoAdsId", "");
    isTest = f.value("isTest", false);
    deviceId = f.value("deviceId", "");
    adCount = f.value("adCount", 0);
}

const MessageTable* adControl::messages() const {
    static const MessageTable t = Messages<adControl>()
                                      .on("ShowInterstitial", &adControl::ShowInterstitial)
                                      .on("ViewRewardVideo", &adControl::ViewRewardVideo)
                                      .on("ShowVideoRewarded", &adControl::ShowVideoRewarded)
                                      .on("ShowVideoAd", &adControl::ShowVideoAd)
                                      .on("RequestInterstitial", &adControl::RequestInterstitial)
                                      .on("RequestBanner", &adControl::RequestBanner)
                                      .on("ShowBanner", &adControl::ShowBanner)
                                      .on("HideBanner", &adControl::HideBanner)
                                      .on("rateCheck", &adControl::rateCheck)
                                      .on("example", &adControl::example)
                                      .on("showRewardVideo", &adControl::showRewardVideo)
                                      .on("showLeaderboard", &adControl::showLeaderboard)
                                      .on("saveScore", &adControl::saveScore)
                                      .table();
    return &t;
}

// The networks are components on this same object and are looked up on each call. Before Awake has
// added them the result can be null.
SimulatedAdNetwork* adControl::ads() const { return gameObject().GetComponent<SimulatedAdNetwork>(); }
SimulatedVideoNetwork* adControl::videos() const { return gameObject().GetComponent<SimulatedVideoNetwork>(); }

void adControl::Awake() {
    // A service already marked destroyed does not count, so a new copy can take over even before
    // the old one's OnDestroy has cleared the pointer.
    if (adControlS && adControlS != this && !adControlS->gameObject().destroyed()) {
        // The first service of the run stays; a later copy removes itself.
        duplicate_ = true;
        world().Destroy(&gameObject());
        return;
    }
    adControlS = this;
    world().DontDestroyOnLoad(&gameObject());
    Prefs& p = world().prefs();
    // The reset wipes every stored preference, not just those for ads. It has to come before the
    // defaults below, which are then written afresh because the key is gone.
    if (dataReset) p.DeleteAll();
    if (!p.HasKey(keys::NoAds)) {
        p.SetInt(keys::NoAds, 0);
        p.SetInt(keys::AdCount, 0);
    }
    // A network already placed on the object by the scene is kept; one is added only where it is
    // missing.
    if (!ads()) gameObject().addComponent<SimulatedAdNetwork>();
    if (!videos()) gameObject().addComponent<SimulatedVideoNetwork>();
}

void adControl::OnDestroy() {
    // Only the service itself clears the pointer. A duplicate being removed must leave it alone,
    // or the surviving service could no longer be reached.
    if (adControlS == this) adControlS = nullptr;
}

void adControl::Start() {
    if (duplicate_) return;
    // No null check is needed here: Awake has made sure of both networks on any copy that gets
    // past the duplicate test.
    SimulatedAdNetwork* a = ads();
    a->initialise(appId);
    a->onRewardedLoaded = [] { Log::write("OnAdLoaded"); };
    a->onRewardedFailedToLoad = [](const std::string&) { Log::write("OnAdFailedToLoad"); };
    a->onRewardedOpening = [] { Log::write("OnAdOpening"); };
    a->onRewardedStarted = [] { Log::write("OnAdStarted"); };
    // The reward is reported from this callback and not from the closing one, so closing an ad
    // without earning the reward gives nothing.
    a->onRewardedRewarded = [this] {
        reportWatched();
        Log::write("OnAdRewarded");
    };
    a->onRewardedClosed = [this] {
        Log::write("OnAdClosed");
        // Closing a rewarded ad loads the next one at once, so a later ViewRewardVideo can find
        // one ready.
        LoadReward();
    };
    LoadReward();
    // With ads switched off at startup no interstitial is fetched, while the rewarded ad above is
    // loaded either way. ViewRewardVideo checks the setting again when asked to show it.
    if (world().prefs().GetInt(keys::NoAds, 0) == 0) RequestInterstitial();
    initVideoAds();
}

// Every request of this game is child-directed and names no device: the developer's test device identifier
// stays out too, only the simulator is named in test mode.
AdRequest adControl::childRequest() const {
    // The request is returned by value, so LoadReward can add test devices to its own copy without
    // touching other requests.
    AdRequest r;
    r.childDirected = true;
    return r;
}

void adControl::LoadReward() {
    AdRequest r = childRequest();
    if (isTest) {
        if (deviceId.empty())
            Log::write("");
        else
            r.testDevices = {"SIMULATOR"};
    }
    if (SimulatedAdNetwork* a = ads()) a->loadRewarded(rewardId, r);
}

// The handlers are set before the load starts, so its result cannot be missed. Closing the ad
// calls this method again to fetch the next one. The no-ads setting is not checked here; Start and
// ShowInterstitial do that before calling.
void adControl::RequestInterstitial() {
    SimulatedAdNetwork* a = ads();
    if (!a) return;
    a->onInterstitialLoaded = [] { Log::write("HandleAdLoaded event received_interstitial"); };
    a->onInterstitialFailedToLoad = [](const std::string& m) { Log::write("interstitial Failed : " + m); };
    a->onInterstitialOpening = [] { Log::write("HandleAdOpened event received"); };
    a->onInterstitialClosed = [this] {
        Log::write("HandleAdClosed event received");
        RequestInterstitial();
    };
    a->loadInterstitial(interstitialId, childRequest());
}

void adControl::RequestBanner() {
    SimulatedAdNetwork* a = ads();
    if (!a) return;
    a->onBannerLoaded = [] { Log::write("HandleAdLoaded event received_banner"); };
    a->loadBanner(bannerId);
    Log::write("banner");
}

void adControl::ShowBanner() {
    if (SimulatedAdNetwork* a = ads()) a->setBannerVisible(true);
}

void adControl::HideBanner() {
    if (SimulatedAdNetwork* a = ads()) a->setBannerVisible(false);
}

void adControl::initVideoAds() {
    if (SimulatedVideoNetwork* v = videos()) v->initialise(videoAdsId);
}

// The setting is read from the preferences on each call, so a change takes effect with the next
// request. A missing key means ads are on.
bool adControl::adsOff() const { return world().prefs().GetInt(keys::NoAds, 0) != 0; }

void adControl::ShowInterstitial() {
    Log::write("전면광고 입력");
    if (adsOff()) return;
    // Starting from 0, four calls raise the count to 4 and return; the fifth sets it back to 0 and
    // goes on to an ad. Calls made while ads are off return earlier and are not counted.
    if (adCount < 4) {
        adCount += 1;
        return;
    }
    // The count restarts before it is known whether an ad is ready, so a fifth call that finds
    // none still begins a new round of five.
    adCount = 0;
    SimulatedAdNetwork* a = ads();
    if (a && a->interstitialLoaded()) {
        a->showInterstitial();
        RequestInterstitial();
    } else {
        Log::write("NOT Loaded Interstitial");
        // The new interstitial is for a later round; the video network fills the gap now, if it
        // has something ready.
        RequestInterstitial();
        ShowVideoAd();
    }
    Log::write("ShowInterstitial");
}

// "No ads" in the parents' corner means no full-screen ad at all: no video either, whoever asks.
void adControl::ViewRewardVideo() {
    if (adsOff()) {
        Log::write("no ads: video refused");
        return;
    }
    SimulatedAdNetwork* a = ads();
    if (a && a->rewardedLoaded()) {
        Log::write("View Ad");
        a->showRewarded();
        return;
    }
    Log::write("Ad is Not Loaded");
    // This load serves a later call. The present one turns to the video network straight away
    // instead of waiting for it.
    LoadReward();
    ShowVideoRewarded();
}

void adControl::ShowVideoRewarded() {
    if (adsOff()) return;
    SimulatedVideoNetwork* v = videos();
    if (v && v->isReady()) {
        // The callback runs when the video ends, and only Finished reports a watched video. A
        // skipped or failed one is logged and leaves rewardWatched silent.
        v->show("rewardedVideo", [this](SimulatedVideoNetwork::ShowResult r) {
            if (r == SimulatedVideoNetwork::ShowResult::Finished) {
                Log::write("The ad was successfully shown.");
                reportWatched();
            } else if (r == SimulatedVideoNetwork::ShowResult::Skipped) {
                Log::write("The ad was skipped before reaching the end.");
            } else {
                Log::write("The ad failed to be shown.");
            }
        });
        return;
    }
    // When nothing is ready the network is initialised again for the next attempt, and this call
    // ends without a reward.
    initVideoAds();
    Log::write("AD FAIL");
}

void adControl::ShowVideoAd() {
    if (adsOff()) return;
    // No result callback is passed, so this kind of video never reports a reward.
    if (SimulatedVideoNetwork* v = videos(); v && v->isReady()) v->show("video");
}

// Both networks report through here, so listeners to rewardWatched need not know which one played
// the video.
void adControl::reportWatched() { rewardWatched.emit(); }

void adControl::rateCheck() { world().device().OpenURL("market://details?id=com.Tallowick.Fennelgrove"); }

// Both go to the run's service, also when called on a copy that is about to remove itself.
void adControl::example() {
    if (adControlS) adControlS->ShowInterstitial();
}

void adControl::showRewardVideo() {
    if (adControlS) adControlS->ViewRewardVideo();
}

void adControl::saveScore() { Log::write("세이브 스코어"); }

// ---------------------------------------------------------------- forwarders

namespace {
// Reads the static pointer and ignores the world it is given. While no service is alive it returns
// null, and the forwarders below then do nothing.
adControl* service(World&) { return adControl::adControlS; }
}  // namespace

const MessageTable* buttonControl::messages() const {
    static const MessageTable t = Messages<buttonControl>()
                                      .on("showIntistitial", &buttonControl::showIntistitial)
                                      .on("viewRewardVideo", &buttonControl::viewRewardVideo)
                                      .on("showVideoRewardVideo", &buttonControl::showVideoRewardVideo)
                                      .on("showVideoAd", &buttonControl::showVideoAd)
                                      .on("showLeaderboard", &buttonControl::showLeaderboard)
                                      .on("reportScore", &buttonControl::reportScore)
                                      .table();
    return &t;
}
void buttonControl::showIntistitial() {
    if (auto* s = service(world())) s->ShowInterstitial();
}
void buttonControl::viewRewardVideo() {
    if (auto* s = service(world())) s->ViewRewardVideo();
}
void buttonControl::showVideoRewardVideo() {
    if (auto* s = service(world())) s->ShowVideoRewarded();
}
void buttonControl::showVideoAd() {
    if (auto* s = service(world())) s->ShowVideoAd();
}

const MessageTable* basicControl::messages() const {
    static const MessageTable t = Messages<basicControl>()
                                      .on("viewRewardVideo", &basicControl::viewRewardVideo)
                                      .on("showLeaderboard", &basicControl::showLeaderboard)
                                      .on("dataReset", &basicControl::dataReset)
                                      .on("addCoin", &basicControl::addCoin)
                                      .table();
    return &t;
}
void basicControl::viewRewardVideo() {
    if (auto* s = service(world())) s->ViewRewardVideo();
}
// Clears all preferences at once, including the no-ads setting. Since adsOff reads a missing key
// as 0, ads count as on afterwards.
void basicControl::dataReset() { world().prefs().DeleteAll(); }
void basicControl::addCoin(int val) {
    Prefs& p = world().prefs();
    // A missing balance counts as 0, so a first call with 50 stores 50 and a second with 20 stores
    // 70.
    p.SetInt(keys::CoinAmmount, p.GetInt(keys::CoinAmmount, 0) + val);
}

}  // namespace tr
