#pragma once
// Offline stand-ins for the two advertising networks: ads "load" after a moment and "show" as a full-screen
// card drawn by the engine, with the same events the real networks raise, on the main thread.

#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"

namespace tr {

// What an ad request tells a network. The game is for young children: every request asks for child-directed
// treatment, and there is no field for an identifier of the player's device at all.
struct AdRequest {
    bool childDirected = true;
    std::vector<std::string> testDevices;  // developer test mode only
};

// A full-screen ad can always be closed this many seconds after it appeared, at the latest.
inline constexpr double kAdClosableAfterAtMost = 5.0;
// A rewarded video first shows for this long that a video is coming (a picture, no words), then plays.
inline constexpr double kVideoAnnounceSeconds = 1.5;

// The banner/interstitial/rewarded-video network.
class SimulatedAdNetwork : public Component {
public:
    const char* typeName() const override { return "SimulatedAdNetwork"; }
    void Update() override;

    void initialise(const std::string& appId);
    bool initialised() const { return initialised_; }

    // Rewarded video.
    void loadRewarded(const std::string& unitId, const AdRequest& request = {});
    bool rewardedLoaded() const { return rewardedState_ == Loaded; }
    void showRewarded();
    std::function<void()> onRewardedLoaded, onRewardedOpening, onRewardedStarted, onRewardedRewarded, onRewardedClosed;
    std::function<void(const std::string&)> onRewardedFailedToLoad;

    // Interstitial.
    void loadInterstitial(const std::string& unitId, const AdRequest& request = {});
    bool interstitialLoaded() const { return interstitialState_ == Loaded; }
    void showInterstitial();
    std::function<void()> onInterstitialLoaded, onInterstitialOpening, onInterstitialClosed;
    std::function<void(const std::string&)> onInterstitialFailedToLoad;

    // Banner.
    void loadBanner(const std::string& unitId);
    void setBannerVisible(bool on);
    std::function<void()> onBannerLoaded;

    // Seconds until a requested ad is ready, and how long a shown one stays.
    float loadSeconds = 1.0f;
    float videoSeconds = 5.0f;
    float interstitialSeconds = 4.0f;
    bool failLoads = false;  // for tests: every load fails

    bool showing() const { return static_cast<bool>(overlay_); }
    void closeShown();  // the close button
    const AdRequest& lastRequest() const { return lastRequest_; }
    int requests() const { return requests_; }

private:
    enum State { Empty, Loading, Loaded };
    void openOverlay(const std::string& caption, bool video, bool announce);
    void noteRequest(const AdRequest& r);
    void finishShown();
    bool initialised_ = false;
    State rewardedState_ = Empty, interstitialState_ = Empty;
    double rewardedReadyAt_ = 0, interstitialReadyAt_ = 0;
    enum class Shown { None, Rewarded, Interstitial } shown_ = Shown::None;
    double shownAt_ = 0, shownUntil_ = 0;
    bool rewardedGiven_ = false, started_ = false;
    ObjRef overlay_, banner_;
    AdRequest lastRequest_;
    int requests_ = 0;
};

// The second network: video and rewarded-video placements.
class SimulatedVideoNetwork : public Component {
public:
    enum class ShowResult { Finished, Skipped, Failed };
    const char* typeName() const override { return "SimulatedVideoNetwork"; }
    void Update() override;
    void initialise(const std::string& gameId);
    bool isReady() const;
    void show(const std::string& placement, std::function<void(ShowResult)> done = {});
    float readySeconds = 1.0f;
    float videoSeconds = 4.0f;
    bool neverReady = false;  // for tests
    bool showing() const { return static_cast<bool>(overlay_); }

private:
    bool initialised_ = false;
    double readyAt_ = 0;
    double shownAt_ = 0, shownUntil_ = 0;
    std::function<void(ShowResult)> done_;
    ObjRef overlay_;
};

}  // namespace tr
