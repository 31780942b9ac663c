// "No ads" switched on by the parents: no full-screen ad of any kind, whoever asks for one.
#include <gtest/gtest.h>

#include <functional>

#include "TestGame.h"
#include "platform/AdSimulation.h"
#include "services/AdControl.h"

using namespace tr;
using tr::test::TestGame;

namespace {

adControl& service(TestGame& g) { return *g.comp<adControl>("serviceManager"); }

// One way of asking for an ad, with the name that appears in the trace when a check fails.
struct Ask {
    const char* name;
    std::function<void(TestGame&)> ask;
};
const Ask kAsks[] = {
    {"five interstitial requests",
     [](TestGame& g) {
         for (int i = 0; i < 5; ++i) service(g).ShowInterstitial();
     }},
    {"a rewarded video", [](TestGame& g) { service(g).ViewRewardVideo(); }},
    {"a rewarded video of the second network", [](TestGame& g) { service(g).ShowVideoRewarded(); }},
    {"a plain video", [](TestGame& g) { service(g).ShowVideoAd(); }},
    {"a rewarded video with the first network empty",
     [](TestGame& g) {
         // The load has to be requested again and given time to fail, so that the rewarded call
         // finds the first network empty and turns to the second.
         service(g).ads()->failLoads = true;
         service(g).LoadReward();
         g.advance(1.2);
         service(g).ViewRewardVideo();
     }},
    {"five room exits",
     [](TestGame& g) {
         // Leaves a room through the pause menu five times, with waits for the animations, since
         // an interstitial comes only at the fifth request.
         for (int i = 0; i < 5; ++i) {
             g.room(2);
             g.cmd("tap Canvas/TopBar/BtnPause");
             g.advance(1);
             g.cmd("tap Canvas/PopUps/PopUpPause/AnimationHolder/Body/BtnHome");
             g.advance(1.5);
         }
     }},
};

}  // namespace

TEST(NoAds, NoFullScreenAdOfAnyKind) {
    // The pass with ads on is the control: it proves that each way really brings up an ad, so its
    // absence in the other pass means something.
    for (const bool noAds : {false, true})
        for (const Ask& a : kAsks) {
            SCOPED_TRACE(std::string(a.name) + (noAds ? ", no ads" : ", ads on"));
            TestGame g;
            // Stored before the first frame, in which the service starts.
            g.prefs().SetInt("noAds", noAds ? 1 : 0);
            g.frames(1);
            g.advance(1.5);  // the first loads are in
            bool seen = false;
            a.ask(g);
            // Watches up to 360 frames, six seconds, and looks in each one, so an ad that appears
            // late or only briefly is still noticed.
            for (int i = 0; i < 6 * 60 && !seen; ++i) {
                // Both networks and the overlay are checked, so an ad counts even if only one of
                // them shows it.
                seen = service(g).ads()->showing() || service(g).videos()->showing() ||
                       g.world().FindAnywhere("AdOverlay") != nullptr;
                g.frames(1);
            }
            EXPECT_EQ(seen, !noAds);
        }
}
