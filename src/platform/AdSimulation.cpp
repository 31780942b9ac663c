/*
 * Plays two ad networks inside the game, drawing each ad as an overlay of ordinary game objects.
 * The first takes rewarded and interstitial ads from a load request to a loaded ad to a showing,
 * one showing at a time, and reports each stage through its callbacks. The second has no load
 * call: it becomes ready some time after initialise and gives one result to the callback passed to
 * show. An overlay sets timeScale to 0, so every deadline is measured in unscaledTime, and both
 * Update methods must keep running for loads, rewards and closings to happen.
 */
#include "platform/AdSimulation.h"

#include <algorithm>

#include "platform/Components.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace tr {

namespace {
// A full-screen card above everything, kept alive across scene loads like the service that owns it. A
// rewarded video first shows only the announcement: a big video picture with a play sign.
GameObject& makeOverlay(World& w, const std::string& caption, bool video, bool announce, std::function<void()> onClose) {
    w.timeScale = 0;  // the game stands still under a full-screen ad, as an app does under a real one
    GameObject& root = w.createObject("AdOverlay");
    root.setRect({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, w.shownSize()});  // the whole screen
    auto& cv = root.addComponent<Canvas>();
    cv.sortingLayer = sortingLayers().back();  // in front of every layer
    // Above the banner, which sits in the same layer at 900.
    cv.sortingOrder = 1000;
    w.DontDestroyOnLoad(&root);
    GameObject& dim = w.createObject("Dim", &root);
    dim.setRect({{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto& di = dim.addComponent<Image>();
    di.color = {0.16f, 0.12f, 0.24f, 0.92f};
    GameObject& card = w.createObject("Card", &root);
    card.setRect({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1100, 640}});
    card.addComponent<Image>().sprite = "ui/panel.svg";
    GameObject& icon = w.createObject("Icon", &card);
    icon.setRect({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {240, 240}});
    auto& ii = icon.addComponent<Image>();
    ii.sprite = video ? "ui/icon_video.svg" : "ui/icon_games.svg";
    ii.preserveAspect = true;
    ii.raycastTarget = false;
    GameObject& label = w.createObject("Caption", &card);
    label.setRect({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -160}, {1000, 90}});
    auto& tx = label.addComponent<Text>();
    tx.text = caption;
    tx.fontSize = 52;
    tx.color = {0.23f, 0.16f, 0.3f, 1};
    // startVideo undoes this arrangement by looking up Card/Announce, Card/Icon and Card/Caption,
    // so these object names and their nesting must stay in step with it.
    if (announce) {
        GameObject& an = w.createObject("Announce", &card);
        an.setRect({{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        GameObject& big = w.createObject("Video", &an);
        big.setRect({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-40, -10}, {380, 380}});
        auto& bi = big.addComponent<Image>();
        bi.sprite = "ui/icon_video.svg";
        bi.preserveAspect = true;
        bi.raycastTarget = false;
        GameObject& play = w.createObject("Play", &an);
        play.setRect({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {190, -120}, {170, 170}});
        auto& pi = play.addComponent<Image>();
        pi.sprite = "ui/btn_round_green.svg";
        pi.raycastTarget = false;
        GameObject& tri = w.createObject("Icon", &play);
        tri.setRect({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {6, 6}, {96, 96}});
        auto& ti = tri.addComponent<Image>();
        ti.sprite = "ui/icon_play.svg";
        ti.preserveAspect = true;
        ti.raycastTarget = false;
        icon.SetActive(false);
        label.SetActive(false);
    }
    // Large enough for a small finger and for a parent to spot at once.
    GameObject& close = w.createObject("Close", &card);
    close.setRect({{1, 1}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {180, 180}});
    auto& ci = close.addComponent<Image>();
    ci.sprite = "ui/btn_round.svg";
    close.addComponent<Button>().onClick = std::move(onClose);
    GameObject& x = w.createObject("X", &close);
    x.setRect({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 6}, {100, 100}});
    auto& xi = x.addComponent<Image>();
    xi.sprite = "ui/icon_no.svg";
    // The cross lies over the button, so it is left out of hit testing and the tap lands on the
    // button's own image.
    xi.raycastTarget = false;
    close.SetActive(false);  // shown once the ad may be closed
    return root;
}

// The announcement gives way to the video itself.
void startVideo(GameObject* overlay) {
    // Repeated calls are expected, since the second network makes one at each Update after the
    // announcement; each asks for the same end state.
    if (!overlay) return;
    if (GameObject* an = overlay->FindChild("Card/Announce")) an->SetActive(false);
    for (const char* p : {"Card/Icon", "Card/Caption"})
        if (GameObject* o = overlay->FindChild(p)) o->SetActive(true);
}
}  // namespace

// ---------------------------------------------------------------- first network

void SimulatedAdNetwork::initialise(const std::string& appId) {
    initialised_ = true;
    // Only the length of the id goes into the log, not the id itself.
    Log::write("ads: network ready (" + std::to_string(appId.size()) + "-character application id)");
}

// Shared by rewarded and interstitial loads, so lastRequest_ belongs to whichever was asked for
// last. Banners are not counted.
void SimulatedAdNetwork::noteRequest(const AdRequest& r) {
    lastRequest_ = r;
    requests_ += 1;
    Log::write(std::string("ads: request, child-directed ") + (r.childDirected ? "yes" : "no"));
}

// Nothing is reported here: Update settles the load once loadSeconds have passed. Asking again
// restarts the wait, and an ad already loaded goes back to Loading.
void SimulatedAdNetwork::loadRewarded(const std::string&, const AdRequest& request) {
    noteRequest(request);
    rewardedState_ = Loading;
    rewardedReadyAt_ = world().unscaledTime() + loadSeconds;
}

// Has its own state and deadline, so both kinds can be loading at once.
void SimulatedAdNetwork::loadInterstitial(const std::string&, const AdRequest& request) {
    noteRequest(request);
    interstitialState_ = Loading;
    interstitialReadyAt_ = world().unscaledTime() + loadSeconds;
}

// A second call returns early, without calling onBannerLoaded again. The banner starts inactive
// and waits for setBannerVisible.
void SimulatedAdNetwork::loadBanner(const std::string&) {
    if (banner_) return;
    GameObject& root = world().createObject("AdBanner");
    root.setRect({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, world().shownSize()});
    auto& cv = root.addComponent<Canvas>();
    cv.sortingLayer = sortingLayers().back();  // in front of every layer
    cv.sortingOrder = 900;
    world().DontDestroyOnLoad(&root);
    GameObject& strip = world().createObject("Strip", &root);
    strip.setRect({{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {728, 90}});
    strip.addComponent<Image>().color = {1, 0.95f, 0.86f, 1};
    root.SetActive(false);
    // Stored before the callback, so that the callback can already make the banner visible.
    banner_ = ObjRef(&root);
    if (onBannerLoaded) onBannerLoaded();
}

// Without a banner this does nothing, and the wish is not remembered for a later load.
void SimulatedAdNetwork::setBannerVisible(bool on) {
    if (GameObject* b = banner_.get()) b->SetActive(on);
}

void SimulatedAdNetwork::openOverlay(const std::string& caption, bool video, bool announce) {
    // The handler keeps a plain pointer to this network, so the network must outlive the overlay's
    // button.
    overlay_ = ObjRef(&makeOverlay(world(), caption, video, announce, [this] { closeShown(); }));
}

// Ignored without a callback unless an ad is loaded and none is showing. Showing uses the ad up,
// so the next one needs a new load.
void SimulatedAdNetwork::showRewarded() {
    if (rewardedState_ != Loaded || shown_ != Shown::None) return;
    rewardedState_ = Empty;
    shown_ = Shown::Rewarded;
    rewardedGiven_ = false;
    started_ = false;
    shownAt_ = world().unscaledTime();
    shownUntil_ = shownAt_ + videoSeconds;  // the announcement included
    openOverlay("A short video", true, true);
    if (onRewardedOpening) onRewardedOpening();
}

void SimulatedAdNetwork::showInterstitial() {
    if (interstitialState_ != Loaded || shown_ != Shown::None) return;
    interstitialState_ = Empty;
    shown_ = Shown::Interstitial;
    shownAt_ = world().unscaledTime();
    shownUntil_ = shownAt_ + interstitialSeconds;
    openOverlay("Advertisement", false, false);
    if (onInterstitialOpening) onInterstitialOpening();
}

// Clearing the reference lets the second network's isReady and Update see that no ad is up.
static void closeOverlay(World& w, ObjRef& overlay) {
    if (GameObject* o = overlay.get()) w.Destroy(o);
    overlay = ObjRef();
    w.timeScale = 1;
}

void SimulatedAdNetwork::finishShown() {
    if (GameObject* o = overlay_.get()) world().Destroy(o);
    world().timeScale = 1;
    overlay_ = ObjRef();
    const Shown was = shown_;
    // Cleared before the callbacks, with the kind kept in was, so that a callback can show the
    // next ad at once and its overlay and stopped clock are not undone here.
    shown_ = Shown::None;
    if (was == Shown::Rewarded && onRewardedClosed) onRewardedClosed();
    if (was == Shown::Interstitial && onInterstitialClosed) onInterstitialClosed();
}

void SimulatedAdNetwork::closeShown() {
    // Only once the close button shows; a rewarded video closed before its end grants nothing.
    if (shown_ == Shown::None) return;
    GameObject* close = overlay_ ? overlay_->FindChild("Card/Close") : nullptr;
    // The button's active flag is the rule itself; Update decides when to set it.
    if (!close || !close->activeSelf()) return;
    finishShown();
}

void SimulatedAdNetwork::Update() {
    const double now = world().unscaledTime();
    if (rewardedState_ == Loading && now >= rewardedReadyAt_) {
        if (failLoads) {
            // The state is set before the callback, so a new load requested from inside it is not
            // overwritten.
            rewardedState_ = Empty;
            if (onRewardedFailedToLoad) onRewardedFailedToLoad("No fill");
        } else {
            rewardedState_ = Loaded;
            if (onRewardedLoaded) onRewardedLoaded();
        }
    }
    if (interstitialState_ == Loading && now >= interstitialReadyAt_) {
        if (failLoads) {
            interstitialState_ = Empty;
            if (onInterstitialFailedToLoad) onInterstitialFailedToLoad("No fill");
        } else {
            interstitialState_ = Loaded;
            if (onInterstitialLoaded) onInterstitialLoaded();
        }
    }
    if (shown_ == Shown::None) return;
    // Despite its name, card holds the close button.
    GameObject* card = overlay_ ? overlay_->FindChild("Card/Close") : nullptr;
    // A video shorter than the announcement starts at its own end instead, so the start is still
    // reported before the reward.
    if (shown_ == Shown::Rewarded && !started_ && now >= shownAt_ + std::min<double>(kVideoAnnounceSeconds, videoSeconds)) {
        started_ = true;
        startVideo(overlay_.get());
        if (onRewardedStarted) onRewardedStarted();
    }
    // Given once and before the closing below, so even one late Update past both deadlines reports
    // start, reward and close in that order.
    if (shown_ == Shown::Rewarded && !rewardedGiven_ && now >= shownUntil_) {
        rewardedGiven_ = true;
        if (onRewardedRewarded) onRewardedRewarded();
    }
    // The close button shows once the ad may be closed, never later than kAdClosableAfterAtMost; left alone,
    // the ad closes by itself a little after its end.
    const double closeAt = shown_ == Shown::Interstitial ? shownUntil_ - interstitialSeconds / 2 : shownUntil_;
    // An interstitial shown at 100 for 6 seconds has shownUntil_ 106 and closeAt 103; a cap under
    // 3 seconds brings the button forward. Left alone, it closes at 108.
    const bool closable = now >= std::min(closeAt, shownAt_ + kAdClosableAfterAtMost);
    if (card && closable && !card->activeSelf()) card->SetActive(true);
    if (now >= shownUntil_ + 2.0) finishShown();
}

// ---------------------------------------------------------------- second network

void SimulatedVideoNetwork::initialise(const std::string&) {
    initialised_ = true;
    readyAt_ = world().unscaledTime() + readySeconds;
}

// False while an ad is up, so a second show fails at once and leaves the first one's callback in
// place.
bool SimulatedVideoNetwork::isReady() const {
    return initialised_ && !neverReady && !overlay_ && world().unscaledTime() >= readyAt_;
}

void SimulatedVideoNetwork::show(const std::string& placement, std::function<void(ShowResult)> done) {
    if (!isReady()) {
        if (done) done(ShowResult::Failed);
        return;
    }
    done_ = std::move(done);
    shownAt_ = world().unscaledTime();
    shownUntil_ = shownAt_ + videoSeconds;
    // Other placements skip the announcement and show the icon and caption immediately.
    const bool rewarded = placement == "rewardedVideo";
    overlay_ = ObjRef(&makeOverlay(world(), rewarded ? "A short video" : "Advertisement", true, rewarded, [this] {
        // Closing before the end skips the video.
        closeOverlay(world(), overlay_);
        // Moved out and cleared before the call, so the result is given once and the callback may
        // start another show without losing its own callback.
        auto cb = std::move(done_);
        done_ = {};
        // The clock decides: a 10-second video closed after 4 seconds is Skipped.
        if (cb) cb(world().unscaledTime() >= shownUntil_ ? ShowResult::Finished : ShowResult::Skipped);
    }));
    // Closable from the first moment, unlike in the first network, where Update reveals the
    // button.
    if (GameObject* close = overlay_->FindChild("Card/Close")) close->SetActive(true);
}

void SimulatedVideoNetwork::Update() {
    if (!overlay_) return;
    if (world().unscaledTime() >= shownAt_ + std::min<double>(kVideoAnnounceSeconds, videoSeconds)) startVideo(overlay_.get());
    if (world().unscaledTime() < shownUntil_) return;
    closeOverlay(world(), overlay_);
    // The new wait is set before the callback runs, so isReady already takes it into account
    // there.
    readyAt_ = world().unscaledTime() + readySeconds;
    auto cb = std::move(done_);
    done_ = {};
    if (cb) cb(ShowResult::Finished);
}

}  // namespace tr
