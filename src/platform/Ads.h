#pragma once
// What the game asks of an advertising network: banners, interstitials and rewarded videos, each reporting
// back through callbacks on the main thread. The desktop build plugs in offline simulations; a phone build
// plugs in the real networks behind the same interface.

#include <functional>
#include <string>

namespace tr {

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual void initialise(const std::string& appKey) = 0;

    virtual void loadInterstitial() = 0;
    virtual bool interstitialReady() const = 0;
    virtual void showInterstitial() = 0;

    virtual void loadRewardedVideo() = 0;
    virtual bool rewardedVideoReady() const = 0;
    virtual void showRewardedVideo() = 0;

    virtual void showBanner(bool top) = 0;
    virtual void hideBanner() = 0;

    // Events, delivered on the main thread.
    std::function<void()> onInterstitialClosed;
    std::function<void(bool watchedToEnd)> onRewardedVideoFinished;
    std::function<void(const std::string& reason)> onRewardedVideoFailed;
};

}  // namespace tr
