// Animation controllers: triggers, flags, chained states, events and restarts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/World.h"

using namespace tr;

namespace {

// Records the operations that animation events call.
class Listener : public Component {
public:
    const char* typeName() const override { return "Listener"; }
    std::vector<std::uint64_t> opened, closed;
    void menuOpened() { opened.push_back(world().frameCount()); }
    void menuClosed() { closed.push_back(world().frameCount()); }
    const MessageTable* messages() const override {
        static const MessageTable t =
            Messages<Listener>().on("MenuOpened", &Listener::menuOpened).on("MenuClosed", &Listener::menuClosed).table();
        return &t;
    }
};

// A pop-up: Idle -> Open (0.35 s, grows, then "next" Shown) -> Close (0.2 s) -> Idle, plus a blink on a flag.
std::shared_ptr<Animator::Controller> popup() {
    auto c = std::make_shared<Animator::Controller>();
    c->defaultState = "Idle";
    c->states["Idle"] = {};
    Animator::State open;
    open.length = 0.35f;
    open.next = "Shown";
    open.tracks.push_back({"", "scale", {{0, 0.2f}, {0.25f, 1.08f}, {0.35f, 1}}});
    open.events.push_back({0.35f, "MenuOpened"});
    c->states["Open"] = open;
    c->states["Shown"] = {};
    Animator::State close;
    close.length = 0.2f;
    close.next = "Idle";
    close.events.push_back({0.2f, "MenuClosed"});
    close.events.push_back({0.1f, "NobodyListens"});
    c->states["Close"] = close;
    Animator::State blink;
    blink.length = 0.5f;
    blink.loop = true;
    c->states["Blink"] = blink;
    c->transitions.push_back({"*", "Open", "tOpen", "", true});
    c->transitions.push_back({"Shown", "Close", "tClose", "", true});
    c->transitions.push_back({"Idle", "Blink", "", "bBlink", true});
    c->transitions.push_back({"Blink", "Idle", "", "bBlink", false});
    return c;
}

struct Rig {
    Prefs prefs;
    Device device{1};
    Resources res;
    World world{prefs, device, res};
    GameObject& o = world.createObject("PopUp");
    Animator& anim = o.addComponent<Animator>();
    Listener& ears = o.addComponent<Listener>();
    Rig() { anim.setController(popup()); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(1.0f / 60);
    }
};

}  // namespace

TEST(Animator, TriggerPlaysTheStateThenItsNextWithTheEventOnTheLastFrame) {
    Rig r;
    r.frames(3);
    EXPECT_EQ(r.anim.currentState(), "Idle");
    EXPECT_EQ(r.anim.currentStateLength(), 0);
    r.anim.SetTrigger("tOpen");
    r.frames(1);  // frame 4: the state changes in the animation step
    EXPECT_EQ(r.anim.currentState(), "Open");
    EXPECT_FLOAT_EQ(r.anim.currentStateLength(), 0.35f);
    EXPECT_NEAR(r.o.localScale().x, 0.2f + (1.08f - 0.2f) * (1.0f / 60) / 0.25f, 1e-4);
    r.frames(14);  // 15 frames into the state: 0.25 s, the top of the overshoot
    EXPECT_NEAR(r.o.localScale().x, 1.08f, 1e-3);
    r.frames(5);  // 20 frames: 0.333 s
    EXPECT_EQ(r.anim.currentState(), "Open");
    EXPECT_TRUE(r.ears.opened.empty());
    r.frames(1);  // 21 frames: 0.35 s
    EXPECT_EQ(r.ears.opened, (std::vector<std::uint64_t>{24}));
    EXPECT_EQ(r.anim.currentState(), "Shown");
    EXPECT_NEAR(r.o.localScale().x, 1.0f, 1e-4);
    r.frames(30);
    EXPECT_EQ(r.ears.opened.size(), 1u);
    EXPECT_EQ(r.anim.currentState(), "Shown");
}

TEST(Animator, TriggersWaitUntilATransitionUsesThem) {
    Rig r;
    r.anim.SetTrigger("tClose");  // only leaves Shown
    r.frames(5);
    EXPECT_EQ(r.anim.currentState(), "Idle");
    r.anim.SetTrigger("tOpen");
    r.frames(21);
    EXPECT_EQ(r.anim.currentState(), "Shown");
    r.frames(1);  // the waiting close trigger fires now
    EXPECT_EQ(r.anim.currentState(), "Close");
    r.frames(11);
    EXPECT_EQ(r.ears.closed, (std::vector<std::uint64_t>{38}));  // 12 frames = 0.2 s, the event with no listener is harmless
    EXPECT_EQ(r.anim.currentState(), "Idle");

    // A trigger used once is gone; a reset trigger never fires.
    r.anim.SetTrigger("tOpen");
    r.anim.ResetTrigger("tOpen");
    r.frames(2);
    EXPECT_EQ(r.anim.currentState(), "Idle");
}

TEST(Animator, FlagsSwitchStatesWhileTheyHold) {
    Rig r;
    r.anim.SetBool("bBlink", true);
    EXPECT_TRUE(r.anim.GetBool("bBlink"));
    EXPECT_FALSE(r.anim.GetBool("unknown"));
    r.frames(1);
    EXPECT_EQ(r.anim.currentState(), "Blink");
    r.frames(60);  // loops, stays
    EXPECT_EQ(r.anim.currentState(), "Blink");
    EXPECT_LT(r.anim.stateTime(), 0.5f);
    r.anim.SetBool("bBlink", false);
    r.frames(1);
    EXPECT_EQ(r.anim.currentState(), "Idle");
    r.frames(5);
    EXPECT_EQ(r.anim.currentState(), "Idle");
}

TEST(Animator, RestartsFromTheDefaultStateAfterBeingInactive) {
    Rig r;
    r.anim.SetTrigger("tOpen");
    r.frames(25);
    ASSERT_EQ(r.anim.currentState(), "Shown");
    r.o.SetActive(false);
    r.frames(3);
    r.o.SetActive(true);
    r.frames(1);
    EXPECT_EQ(r.anim.currentState(), "Idle");

    // Shown again and opened in the same frame: the open is not lost to the restart.
    r.anim.SetTrigger("tOpen");
    r.frames(25);
    r.o.SetActive(false);
    r.frames(2);
    r.o.SetActive(true);
    r.anim.SetTrigger("tOpen");
    r.frames(1);
    EXPECT_EQ(r.anim.currentState(), "Open");

    // Nor is a state played by name right after activation.
    r.o.SetActive(false);
    r.frames(2);
    r.o.SetActive(true);
    r.anim.Play("Close");
    r.frames(1);
    EXPECT_EQ(r.anim.currentState(), "Close");
    EXPECT_FLOAT_EQ(r.anim.currentStateLength(), 0.2f);

    // A disabled animator holds still.
    r.anim.setEnabled(false);
    r.frames(30);
    EXPECT_EQ(r.anim.currentState(), "Close");
    r.anim.Play("NoSuchState");  // ignored
    EXPECT_EQ(r.anim.currentState(), "Close");
}
