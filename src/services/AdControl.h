#pragma once
// The advertising service of the run: an interstitial on every fifth request, rewarded videos for the room,
// and the report of a watched video. Talks to the two networks through their offline stand-ins.

#include <string>

#include "platform/Object.h"
#include "platform/Signal.h"

namespace tr {

class SimulatedAdNetwork;
struct AdRequest;
class SimulatedVideoNetwork;

class adControl : public Component {
public:
    static adControl* adControlS;

    bool dataReset = false;
    std::string appId, rewardId, bannerId, interstitialId, videoAdsId;
    bool isTest = false;
    std::string deviceId;
    std::int32_t adCount = 0;
    // A rewarded video was watched to its end; the room connects to it for its hints.
    Signal<> rewardWatched;

    const char* typeName() const override { return "adControl"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    const MessageTable* messages() const override;

    void ShowInterstitial();
    void ViewRewardVideo();
    void ShowVideoRewarded();
    void ShowVideoAd();
    void RequestInterstitial();
    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void initVideoAds();
    void rateCheck();
    void example();
    void showRewardVideo();
    void showLeaderboard() {}
    void saveScore();
    void LoadReward();

    SimulatedAdNetwork* ads() const;
    SimulatedVideoNetwork* videos() const;
    static void ResetStatics() { adControlS = nullptr; }

private:
    void reportWatched();
    bool adsOff() const;
    struct AdRequest childRequest() const;
    bool duplicate_ = false;
};

// Forwarders that let buttons in any scene reach the service.
class buttonControl : public Component {
public:
    const char* typeName() const override { return "buttonControl"; }
    const MessageTable* messages() const override;
    void showIntistitial();
    void viewRewardVideo();
    void showVideoRewardVideo();
    void showVideoAd();
    void showLeaderboard() {}
    void reportScore(int) {}
};

class basicControl : public Component {
public:
    const char* typeName() const override { return "basicControl"; }
    const MessageTable* messages() const override;
    void viewRewardVideo();
    void showLeaderboard() {}
    void dataReset();
    void addCoin(int val);
};

}  // namespace tr
