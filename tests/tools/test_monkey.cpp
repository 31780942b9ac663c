// The monkey itself: the same seed gives the same events, and a broken invariant is cut down to a short list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/Monkey.h"
#include "platform/Log.h"
#include "ui/MenuManager.h"

using namespace tr;

namespace {
std::string scratch(const char* what) {
    return (std::filesystem::temp_directory_path() / ("tidyrooms-monkey-test-" + std::to_string(::getpid()) + what)).string();
}
// Stands for a fault: an open pause pop-up counts as broken, so the shortest list must reach it.
std::string pausedIsBroken(Game&) { return MenuManager::activeMenu == "PopUpPause" ? "paused" : ""; }
}  // namespace

TEST(Monkey, TheSameSeedGivesTheSameEvents) {
    Log::setToStderr(false);
    const std::string f = scratch("a");
    const monkey::Result a = monkey::run(7, 400, f), b = monkey::run(7, 400, f), c = monkey::run(8, 400, f);
    EXPECT_FALSE(a.failed) << a.what;
    EXPECT_EQ(a.events, b.events);
    EXPECT_NE(a.events, c.events);
    std::filesystem::remove(f);
    Log::setToStderr(true);
}

TEST(Monkey, AFailureIsCutDownToAShortListThatStillFails) {
    Log::setToStderr(false);
    const std::string f = scratch("b");
    const monkey::Result r = monkey::run(3, 20000, f, pausedIsBroken);
    ASSERT_TRUE(r.failed) << "seed 3 never paused";
    EXPECT_EQ(r.what, "paused");
    EXPECT_EQ(monkey::replay(r.events, f, nullptr, pausedIsBroken), static_cast<long>(r.events.size()) - 1);
    const monkey::Events shortest =
        monkey::minimise(r.events, [&](const monkey::Events& e) { return monkey::replay(e, f, nullptr, pausedIsBroken) >= 0; });
    // Far shorter than the soak, still failing, and every event of it needed: without any one it passes.
    EXPECT_LE(shortest.size(), 30u) << testing::PrintToString(shortest);
    EXPECT_LT(shortest.size() * 10, r.events.size());
    EXPECT_GE(monkey::replay(shortest, f, nullptr, pausedIsBroken), 0);
    for (std::size_t i = 0; i < shortest.size(); ++i) {
        monkey::Events without = shortest;
        without.erase(without.begin() + static_cast<long>(i));
        EXPECT_LT(monkey::replay(without, f, nullptr, pausedIsBroken), 0) << "not needed: " << shortest[i];
    }
    std::filesystem::remove(f);
    Log::setToStderr(true);
}
