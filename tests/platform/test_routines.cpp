// Timed routines and repeating timers on the simulated clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/World.h"

#include "platform/EngineFixture.h"

using namespace tr;

namespace {

using tr::test::Engine;

// Counts operation calls and can run a callback in Update.
class Owner : public Component {
public:
    const char* typeName() const override { return "Owner"; }
    // Frame numbers rather than a plain count, so that a test can check when the timer called as
    // well as how often.
    std::vector<std::uint64_t> ticks;
    std::function<void()> onUpdate;
    // The frame is recorded before the callback runs, so a callback that looks at ticks.size()
    // already counts the current call.
    void tick() {
        ticks.push_back(world().frameCount());
        if (onTick) onTick();
    }
    std::function<void()> onTick;
    void Update() override {
        if (onUpdate) onUpdate();
    }
    // InvokeRepeating is given the text "tick", and this table ties that name to the method. It is
    // static, so it is built once and shared by all owners.
    const MessageTable* messages() const override {
        static const MessageTable t = Messages<Owner>().on("tick", &Owner::tick).table();
        return &t;
    }
};

// Sets a flag when the coroutine frame holding it is destroyed.
struct Guard {
    bool* gone;
    ~Guard() { *gone = true; }
};

// Both results are written after the last wait, so a doneFrame still at 0 tells the tests that the
// loop has not finished.
Routine waitLoop(World& w, int n, double seconds, std::uint64_t* doneFrame, double* doneTime) {
    // The waits run one after another and what one overshoots is not credited to the next. Four
    // waits of 0.025 s take 4 x 2 = 8 frames at 60 per second, though 0.1 s in one piece would
    // take 6.
    for (int i = 0; i < n; ++i) co_await WaitSeconds(seconds);
    *doneFrame = w.frameCount();
    *doneTime = w.time();
}

Routine everyFrame(World& w, std::vector<std::uint64_t>* frames, bool* gone) {
    // The loop below has no exit, so the flag can be set only by the destruction of the coroutine
    // frame, which is how the tests see that a stop really freed the routine.
    Guard g{gone};
    for (;;) {
        // Waiting before recording means that starting the routine adds no entry; the first one
        // belongs to the frame that resumes it.
        co_await NextFrame();
        frames->push_back(w.frameCount());
    }
}

// Hands back the object and, through out, its component, because several tests drive the component
// while they destroy or switch the object.
GameObject& makeOwner(Engine& e, Owner** out, GameObject* parent = nullptr) {
    GameObject& o = e.world.createObject("owner", parent);
    *out = &o.addComponent<Owner>();
    return o;
}

}  // namespace

TEST(Routines, WaitLoopsFinishOnTheFrameTheirSummedTimeIsReached) {
    struct Case {
        int waits;
        double seconds;
        float timeScale;
        std::uint64_t frames;
    };
    // The expected frame is the sum of the waits, each rounded up to whole frames at the given
    // speed. At double speed 0.1 s passes in 3 frames, so ten waits end in frame 30.
    const Case cases[] = {
        {20, 0.05, 1.0f, 60},                       // the game's countdown step: 20 x 0.05 s = 1 s
        {1, 1.0, 1.0f, 60},   {1, 1.0, 0.5f, 120},  // scaled time: half speed takes twice the frames
        {10, 0.1, 2.0f, 30},  {3, 0.0, 1.0f, 3},    // a zero wait still yields one frame
        {4, 0.025, 1.0f, 8},                        // each wait counts from the frame it resumed in: 1.5 frames round up to 2
    };
    for (const Case& c : cases) {
        Engine e;
        Owner* own;
        makeOwner(e, &own);
        e.world.timeScale = c.timeScale;
        std::uint64_t done = 0;
        double t = 0;
        own->StartRoutine("loop", waitLoop(e.world, c.waits, c.seconds, &done, &t));
        // Stops one frame short of the expected one, so that finishing too early is caught here
        // and finishing too late by the check after the next frame.
        e.frames(static_cast<int>(c.frames) - 1);
        EXPECT_EQ(done, 0u) << c.waits << " x " << c.seconds << " at " << c.timeScale;
        e.frames(1);
        EXPECT_EQ(done, c.frames) << c.waits << " x " << c.seconds << " at " << c.timeScale;
        // World time is scaled: 120 frames at half speed are 120 / 60 x 0.5 = 1 s. The tolerance
        // allows for rounding in the summed frame times.
        EXPECT_NEAR(t, c.frames * (1.0 / 60) * c.timeScale, 1e-4);
        EXPECT_FALSE(own->isRoutineRunning("loop"));
    }
}

TEST(Routines, StartedMidGameCountsFromItsStartFrame) {
    Engine e;
    Owner* own;
    makeOwner(e, &own);
    std::uint64_t done = 0;
    double t = 0;
    own->onUpdate = [&] {
        // Started from Update of frame 10, so the first wait counts from there and the 60 frames
        // of waiting end in frame 70.
        if (e.world.frameCount() == 10) own->StartRoutine("loop", waitLoop(e.world, 20, 0.05, &done, &t));
    };
    e.frames(69);
    EXPECT_EQ(done, 0u);
    e.frames(1);
    EXPECT_EQ(done, 70u);
}

TEST(Routines, TimeScaleZeroHoldsSecondWaitsButNotFrameWaits) {
    Engine e;
    Owner* own;
    makeOwner(e, &own);
    std::uint64_t done = 0;
    double t = 0;
    std::vector<std::uint64_t> frames;
    bool gone = false;
    own->StartRoutine("loop", waitLoop(e.world, 1, 0.5, &done, &t));
    own->StartRoutine("frames", everyFrame(e.world, &frames, &gone));
    e.world.timeScale = 0;
    // At scale zero the world's time stands still, so the half second makes no progress, while the
    // frame wait is resumed in all 100 frames.
    e.frames(100);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(frames.size(), 100u);
    e.world.timeScale = 1;
    e.frames(30);
    // The wait was held, not lost or restarted: 100 still frames and then the 30 that make up 0.5
    // s.
    EXPECT_EQ(done, 130u);
}

TEST(Routines, StopByNameStopsEveryRoutineOfThatNameAndFreesIt) {
    Engine e;
    Owner* own;
    makeOwner(e, &own);
    std::vector<std::uint64_t> a1, a2, b;
    bool gA1 = false, gA2 = false, gB = false;
    own->StartRoutine("a", everyFrame(e.world, &a1, &gA1));
    // A second routine under a name in use runs beside the first instead of replacing it, so
    // stopping by name has to reach both.
    own->StartRoutine("a", everyFrame(e.world, &a2, &gA2));
    own->StartRoutine("b", everyFrame(e.world, &b, &gB));
    e.frames(3);
    own->StopRoutine("a");
    // Checked before another frame runs: a routine suspended at a wait is freed within the
    // StopRoutine call.
    EXPECT_TRUE(gA1);
    EXPECT_TRUE(gA2);
    EXPECT_FALSE(own->isRoutineRunning("a"));
    EXPECT_TRUE(own->isRoutineRunning("b"));
    e.frames(3);
    EXPECT_EQ(a1.size(), 3u);
    EXPECT_EQ(a2.size(), 3u);
    EXPECT_EQ(b.size(), 6u);
    EXPECT_EQ(own->runningRoutines(), 1);

    // The name can be used again right away.
    own->StartRoutine("a", everyFrame(e.world, &a1, &gA1));
    e.frames(1);
    // The same vector goes on filling, so this is the 3 entries from before the stop plus 1 from
    // the new routine.
    EXPECT_EQ(a1.size(), 4u);
    own->StopAllRoutines();
    EXPECT_EQ(own->runningRoutines(), 0);
    EXPECT_TRUE(gB);
    e.frames(2);
    EXPECT_EQ(b.size(), 7u);
    own->StopRoutine("nothing by this name");  // no error
}

namespace {
Routine selfStopper(Owner& own, int* steps, bool* gone) {
    Guard g{gone};
    for (;;) {
        ++*steps;
        // The routine is executing at this moment, so its frame cannot be destroyed yet; it runs
        // on to the wait below and ends there.
        if (*steps == 3) own.StopRoutine("self");
        co_await NextFrame();
    }
}

// The name is taken by value because the coroutine outlives the call that starts it; a reference
// would point to the temporary string made from the literal.
Routine stopsOther(Owner& own, std::string other, std::uint64_t atFrame) {
    for (;;) {
        if (own.world().frameCount() == atFrame) own.StopRoutine(other);
        co_await NextFrame();
    }
}
}  // namespace

TEST(Routines, ARoutineStoppingItselfEndsAtItsNextWait) {
    Engine e;
    Owner* own;
    makeOwner(e, &own);
    int steps = 0;
    bool gone = false;
    own->StartRoutine("self", selfStopper(*own, &steps, &gone));
    // Two frames are enough for three steps, because the first step already runs inside
    // StartRoutine.
    e.frames(2);
    EXPECT_EQ(steps, 3);  // the step that stopped it ran to its end
    EXPECT_TRUE(gone);
    EXPECT_FALSE(own->isRoutineRunning("self"));
    e.frames(5);
    EXPECT_EQ(steps, 3);
}

TEST(Routines, ARoutineStoppingAnotherBeforeOrAfterItInTheSamePhase) {
    for (bool victimFirst : {true, false}) {
        Engine e;
        Owner* own;
        makeOwner(e, &own);
        std::vector<std::uint64_t> frames;
        bool gone = false;
        // Routines resume in the order they were started, so starting the victim before or after
        // the stopper decides whether it still gets its turn in frame 4.
        if (victimFirst) own->StartRoutine("victim", everyFrame(e.world, &frames, &gone));
        own->StartRoutine("killer", stopsOther(*own, "victim", 4));
        if (!victimFirst) own->StartRoutine("victim", everyFrame(e.world, &frames, &gone));
        e.frames(10);
        EXPECT_TRUE(gone) << victimFirst;
        // Resumed in frames 1..3; in frame 4 it runs only when it comes before the stopper.
        EXPECT_EQ(frames.size(), victimFirst ? 4u : 3u) << victimFirst;
        EXPECT_TRUE(own->isRoutineRunning("killer"));
    }
}

TEST(Routines, EndWhenTheOwnerObjectOrAnAncestorIsDestroyedOrDeactivated) {
    enum class How { DestroySelf, DestroyParent, DeactivateSelf, DeactivateParent };
    for (How how : {How::DestroySelf, How::DestroyParent, How::DeactivateSelf, How::DeactivateParent}) {
        Engine e;
        GameObject& parent = e.world.createObject("parent");
        Owner* own;
        GameObject& o = makeOwner(e, &own, &parent);
        // Sits outside the parent's branch. It makes the change from its own Update, in the middle
        // of a frame, and its routine shows that others are left alone.
        Owner* bystander;
        makeOwner(e, &bystander);
        std::vector<std::uint64_t> frames, other;
        bool gone = false, otherGone = false;
        std::uint64_t done = 0;
        double t = 0;
        own->StartRoutine("frames", everyFrame(e.world, &frames, &gone));
        own->StartRoutine("wait", waitLoop(e.world, 1, 0.5, &done, &t));
        bystander->StartRoutine("frames", everyFrame(e.world, &other, &otherGone));
        bystander->onUpdate = [&] {
            if (e.world.frameCount() != 5) return;
            if (how == How::DestroySelf) e.world.Destroy(&o);
            if (how == How::DestroyParent) e.world.Destroy(&parent);
            if (how == How::DeactivateSelf) o.SetActive(false);
            if (how == How::DeactivateParent) parent.SetActive(false);
        };
        e.frames(5);
        EXPECT_TRUE(gone) << static_cast<int>(how);
        const std::size_t seen = frames.size();
        // An upper bound, because the change comes during frame 5 and the test leaves open whether
        // the routine still had its turn in that frame.
        EXPECT_LE(seen, 5u);
        // In the two destroy cases own and the objects are gone by now, so they may be touched
        // only here. Switching the objects on again must not bring the routines back.
        if (how == How::DeactivateSelf || how == How::DeactivateParent) {
            parent.SetActive(true);
            o.SetActive(true);
            EXPECT_EQ(own->runningRoutines(), 0);
        }
        // Far enough for the 0.5 s wait, due in frame 30, to have ended if it had survived. The
        // bystander reaches 5 + 60 = 65 entries.
        e.frames(60);
        EXPECT_EQ(frames.size(), seen) << static_cast<int>(how);
        EXPECT_EQ(done, 0u) << static_cast<int>(how);
        EXPECT_EQ(other.size(), 65u);
        EXPECT_FALSE(otherGone);
    }
}

TEST(Routines, StartOnAnInactiveObjectIsRefusedWithALogLine) {
    Engine e;
    Owner* own;
    GameObject& o = makeOwner(e, &own);
    o.SetActive(false);
    std::vector<std::uint64_t> frames;
    bool gone = false;
    Log::setToStderr(false);
    Log::keepBuffer(true);
    // Throws away lines left from before, so that the single line expected below can come only
    // from the refused start.
    Log::drain();
    own->StartRoutine("frames", everyFrame(e.world, &frames, &gone));
    const std::vector<std::string> lines = Log::drain();
    Log::keepBuffer(false);
    Log::setToStderr(true);
    // An assertion that ends the test, since the lines after it read lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'frames'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("'owner' is inactive"), std::string::npos) << lines[0];
    EXPECT_EQ(own->runningRoutines(), 0);
    // The start was refused, not put off: activating the object later does not run the routine.
    o.SetActive(true);
    e.frames(3);
    EXPECT_TRUE(frames.empty());
}

// ---------------------------------------------------------------- next frame and end of frame

namespace {
struct Mark {
    std::string what;
    std::uint64_t frame;
    // Lets whole lists of marks be compared in one check; the output operator below makes a
    // mismatch readable, as in "end@3".
    bool operator==(const Mark&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Mark& m) { return os << m.what << "@" << m.frame; }

Routine endThenNext(World& w, std::vector<Mark>* log) {
    co_await EndOfFrame();
    log->push_back({"end", w.frameCount()});
    co_await EndOfFrame();  // already in the end phase: the next frame's end
    log->push_back({"end", w.frameCount()});
    // Asked for in the end phase, this resumes in the following frame: after "end" in frame 4
    // comes "next" in frame 5.
    co_await NextFrame();
    log->push_back({"next", w.frameCount()});
    co_await NextFrame();
    log->push_back({"next", w.frameCount()});
}
}  // namespace

TEST(Routines, NextFrameAndEndOfFrameResumeInTheirFrames) {
    Engine e;
    Owner* own;
    makeOwner(e, &own);
    std::vector<Mark> fromUpdate, beforeFrames;
    // Update comes before the end phase, so a routine started here in frame 3 still catches the
    // end of that same frame.
    own->onUpdate = [&] { e.world.frameCount() == 3 ? own->StartRoutine("u", endThenNext(e.world, &fromUpdate)) : void(); };
    own->StartRoutine("b", endThenNext(e.world, &beforeFrames));
    e.frames(8);
    EXPECT_EQ(fromUpdate, (std::vector<Mark>{{"end", 3}, {"end", 4}, {"next", 5}, {"next", 6}}));
    EXPECT_EQ(beforeFrames, (std::vector<Mark>{{"end", 1}, {"end", 2}, {"next", 3}, {"next", 4}}));
}

// ---------------------------------------------------------------- repeating timer

TEST(RepeatingTimer, FirstCallAfterTheDelayThenEveryPeriod) {
    struct Case {
        double delay, period;
        std::uint64_t startFrame;  // 0: before the first frame, else from Update of that frame
        std::vector<std::uint64_t> calls;
    };
    // Later calls are timed from the start, not from the first call. Started before the first
    // frame with a period of 0.5 s, the timer is due at once, which means frame 1, and then at
    // frames 30, 60 and 90 rather than 31, 61 and 91.
    const Case cases[] = {
        {0, 0.5, 0, {1, 30, 60, 90}},
        {0, 0.5, 10, {10, 40, 70}},  // a zero delay from Update calls in the same frame
        {1, 0.25, 0, {60, 75, 90}},
        {0, 1.0 / 60, 0, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        Engine e;
        Owner* own;
        makeOwner(e, &own);
        if (c.startFrame == 0)
            own->InvokeRepeating("tick", c.delay, c.period);
        else
            own->onUpdate = [&] {
                if (e.world.frameCount() == c.startFrame) own->InvokeRepeating("tick", c.delay, c.period);
            };
        // Runs up to the last expected call, and the whole list is compared, so an extra call on
        // the way fails too.
        e.frames(static_cast<int>(c.calls.back()));
        EXPECT_EQ(own->ticks, c.calls) << c.delay << " " << c.period << " from " << c.startFrame;
        EXPECT_TRUE(own->isInvoking());
    }
}

TEST(RepeatingTimer, CancelStopsIt_AlsoFromInsideTheCall) {
    Engine e;
    Owner* own;
    makeOwner(e, &own);
    own->InvokeRepeating("tick", 0, 0.1);
    e.frames(20);
    EXPECT_EQ(own->ticks.size(), 4u);  // frames 1, 6, 12, 18
    own->CancelInvoke();
    EXPECT_FALSE(own->isInvoking());
    // Sixty frames are ten periods of 0.1 s, ample time for a timer that was not really cancelled
    // to show itself.
    e.frames(60);
    EXPECT_EQ(own->ticks.size(), 4u);

    Owner* other;
    makeOwner(e, &other);
    other->onTick = [&] {
        // Cancels the timer while its own call is in progress. The second call is already counted,
        // so the total must stay at 2.
        if (other->ticks.size() == 2) other->CancelInvoke();
    };
    other->InvokeRepeating("tick", 0, 0.1);
    e.frames(60);
    EXPECT_EQ(other->ticks.size(), 2u);

    // Started again after a cancel, it runs again.
    other->onTick = nullptr;
    other->InvokeRepeating("tick", 0, 0.1);
    e.frames(1);
    // The new timer has no delay, so one frame adds its first call to the 2 already recorded.
    EXPECT_EQ(other->ticks.size(), 3u);
}

TEST(RepeatingTimer, EndsWithItsObject) {
    Engine e;
    Owner* own;
    GameObject& o = makeOwner(e, &own);
    own->InvokeRepeating("tick", 0, 0.1);
    e.frames(1);
    e.world.Destroy(&o);
    e.frames(60);  // must not touch the destroyed component
    // A new owner after the destruction shows that the timers still work once one of them has lost
    // its object.
    Owner* fresh;
    makeOwner(e, &fresh);
    fresh->InvokeRepeating("tick", 0, 0.1);
    e.frames(1);
    EXPECT_EQ(fresh->ticks.size(), 1u);
}

// ---------------------------------------------------------------- awaiting

namespace {
Routine child(World& w, std::vector<std::string>* log, bool* gone) {
    Guard g{gone};
    log->push_back("child starts " + std::to_string(w.frameCount()));
    co_await WaitSeconds(0.1);
    log->push_back("child waited " + std::to_string(w.frameCount()));
    co_await EndOfFrame();
    log->push_back("child at end " + std::to_string(w.frameCount()));
}
Routine parent(World& w, std::vector<std::string>* log, bool* childGone) {
    log->push_back("parent starts " + std::to_string(w.frameCount()));
    // The awaited routine starts at once, in the same frame, and its waits hold up this one until
    // it has ended.
    co_await child(w, log, childGone);
    log->push_back("parent goes on " + std::to_string(w.frameCount()));
    co_await child(w, log, childGone);  // twice: a fresh one each time
    co_await NextFrame();
    log->push_back("parent done " + std::to_string(w.frameCount()));
}
Routine nothingToWaitFor(std::vector<std::string>* log) {
    log->push_back("quick");
    // With no wait in the body, this is what makes the function a coroutine.
    co_return;
}
Routine awaitsAQuickOne(World& w, std::vector<std::string>* log) {
    co_await nothingToWaitFor(log);
    log->push_back("same frame " + std::to_string(w.frameCount()));
}
}  // namespace

TEST(Routines, AwaitedRoutineRunsInsideItsCallerWithItsOwnWaits) {
    Engine e;
    Owner* own;
    makeOwner(e, &own);
    // Moves to frame 1, so that the frame numbers in the log are counted from a start in mid-game
    // and not from zero.
    e.frames(1);
    std::vector<std::string> log;
    bool childGone = false;
    own->StartRoutine("p", parent(e.world, &log, &childGone));
    e.frames(20);
    // 0.1 s from frame 1 ends in frame 7; its end-of-frame wait in the same frame; the caller goes on at once.
    EXPECT_EQ(log, (std::vector<std::string>{"parent starts 1", "child starts 1", "child waited 7", "child at end 7",
                                             "parent goes on 7", "child starts 7", "child waited 13", "child at end 13",
                                             "parent done 14"}));
    EXPECT_TRUE(childGone);
    EXPECT_FALSE(own->isRoutineRunning("p"));

    log.clear();
    own->StartRoutine("q", awaitsAQuickOne(e.world, &log));
    // No frame has run since the start: neither routine waits, so both finish inside StartRoutine.
    // The clock stands at 1 + 20 = 21.
    EXPECT_EQ(log, (std::vector<std::string>{"quick", "same frame 21"}));
}

TEST(Routines, StoppingTheCallerEndsTheRoutineItAwaits) {
    Engine e;
    Owner* own;
    makeOwner(e, &own);
    std::vector<std::string> log;
    bool childGone = false;
    own->StartRoutine("p", parent(e.world, &log, &childGone));
    // Two frames are short of the 6 that 0.1 s takes, so the stop arrives while the inner routine
    // is still waiting.
    e.frames(2);
    EXPECT_FALSE(childGone);
    own->StopRoutine("p");
    e.frames(1);
    EXPECT_TRUE(childGone);
    e.frames(10);
    // The two lines are the starts of the caller and of the routine it awaits, both written before
    // the first frame.
    EXPECT_EQ(log.size(), 2u);  // nothing ran after the stop
}

namespace {
Routine waitFor(World& w, std::function<bool()> cond, double timeout, std::vector<std::string>* log) {
    // The wait yields true when the condition held and false when the time ran out. On a tie the
    // condition wins: holding from frame 31, exactly when 0.5 s from frame 1 is up, still counts
    // as held.
    const bool held = co_await WaitUntil(std::move(cond), timeout);
    log->push_back((held ? "held " : "timed out ") + std::to_string(w.frameCount()));
}
}  // namespace

TEST(Routines, WaitUntilGoesOnWhenItHoldsOrAtTheTimeout) {
    struct Case {
        const char* what;
        int holdsFrom;  // frame from which the condition holds; 0: never
        double timeout;
        std::string expected;
    };
    const Case cases[] = {
        {"holds already: no wait", 1, 1.0, "held 1"},
        {"holds later", 5, 1.0, "held 5"},
        {"never: the timeout, counted like WaitSeconds", 0, 0.5, "timed out 31"},
        {"holds exactly at the timeout", 31, 0.5, "held 31"},
        {"as a wait inside an awaited routine", 9, 2.0, "held 9"},
    };
    for (const Case& c : cases) {
        Engine e;
        Owner* own;
        makeOwner(e, &own);
        e.frames(1);
        std::vector<std::string> log;
        auto cond = [&e, from = c.holdsFrom] { return from > 0 && e.world.frameCount() >= static_cast<std::uint64_t>(from); };
        // The wording of the case picks the path: without "inside" in its text, that case would
        // quietly run the direct wait instead.
        if (std::string(c.what).find("inside") != std::string::npos) {
            // Everything comes in as parameters, which the coroutine frame keeps. Captures would
            // belong to the lambda object, which is gone at the end of this block while the
            // routine is still waiting.
            auto outer = [](World& w, std::function<bool()> f, double t, std::vector<std::string>* l) -> Routine {
                co_await waitFor(w, std::move(f), t, l);
            };
            own->StartRoutine("w", outer(e.world, cond, c.timeout, &log));
        } else {
            own->StartRoutine("w", waitFor(e.world, cond, c.timeout, &log));
        }
        e.frames(60);
        // Comparing the whole list also shows that the routine went on exactly once, well before
        // the 60 frames were over.
        EXPECT_EQ(log, (std::vector<std::string>{c.expected})) << c.what;
    }
}
