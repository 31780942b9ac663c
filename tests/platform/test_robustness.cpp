/*
 * Runs three frames with a component that throws in its update, next to a healthy one whose
 * routine throws after a wait, and checks that neither failure stops the frame. The evidence is
 * the shared log, which is drained beforehand and put back to its usual output afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/EngineFixture.h"
#include "platform/Log.h"

using namespace tr;
using tr::test::Engine;

namespace {
class Thrower : public Component {
public:
    const char* typeName() const override { return "Thrower"; }
    void Update() override { throw std::runtime_error("missing resource Items/Nowhere"); }
};
class Counter : public Component {
public:
    const char* typeName() const override { return "Counter"; }
    int updates = 0;
    void Update() override { ++updates; }
};
// The wait comes first so that the exception leaves a step resumed by the frame, not the
// StartRoutine call.
Routine throwsAfterAFrame() {
    co_await NextFrame();
    throw std::runtime_error("bad data");
}
}  // namespace

TEST(Robustness, AThrowingStepOrRoutineIsLoggedAndTheFrameGoesOn) {
    Log::keepBuffer(true);
    Log::setToStderr(false);
    Log::drain();
    {
        Engine e;
        e.world.createObject("bad").addComponent<Thrower>();
        auto& good = e.world.createObject("good").addComponent<Counter>();
        good.StartRoutine("r", throwsAfterAFrame());
        e.frames(3);
        EXPECT_EQ(good.updates, 3);
        EXPECT_FALSE(good.isRoutineRunning("r"));
        const auto lines = Log::drain();
        // Three lines for three frames: a component that threw is stepped again in the next frame,
        // while the failed routine below is over after one.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Thrower on bad failed in Update: missing resource Items/Nowhere"), 3);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "a timed routine failed: bad data"), 1);
    }
    Log::keepBuffer(false);
    Log::setToStderr(true);
}
