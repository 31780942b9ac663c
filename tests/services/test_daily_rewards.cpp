/*
 * Checks the daily coin reward by setting the device clock, storing a last-seen time and a streak,
 * and then opening the home screen, which decides from these whether the panel appears. The
 * decision depends on calendar dates: the same day or an earlier one gives nothing, the next day
 * advances the streak, and a gap restarts it at 1. Clock and stored values must be in place before
 * the screen loads. Collecting counts the coins up, sounds the chime once and sends the panel
 * away, except on day six, where it stays until closed.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "TestGame.h"
#include "platform/Components.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "services/DailyRewards.h"

using namespace tr;
using tr::test::TestGame;
using V = DailyRewards::Visit;

namespace {
// Builds a local time from a calendar date. The C time structure counts years from 1900 and months
// from 0, so both are shifted.
Device::Clock::time_point at(int y, int m, int d, int h = 10) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    // A negative value lets the library work out whether daylight saving applies, so the hour
    // stays right in summer and winter.
    tm.tm_isdst = -1;
    return Device::Clock::from_time_t(std::mktime(&tm));
}
// Opens the home screen on `today` with a last-seen time and streak day stored.
void visit(TestGame& g, Device::Clock::time_point today, const std::string& lastSeen, int streak) {
    // The clock and both stored values go in before the load, because the screen reads them as it
    // starts.
    g.driver->game().device.setNow(today);
    // An empty time or a negative streak leaves its key absent, which is how a first start is set
    // up.
    if (!lastSeen.empty()) g.prefs().SetString("VremeQuit", lastSeen);
    if (streak >= 0) g.prefs().SetInt("LevelReward", streak);
    g.cmd("load Home");
    g.frames(1);
}
std::string counter(TestGame& g) {
    return g.comp<Text>("DailyReward/AnimationHolder/Body/CoinsHolder/AnimationHolder/Text")->text;
}
std::string panelState(TestGame& g) { return g.comp<Animator>("DailyReward")->currentState(); }
}  // namespace

TEST(DailyRewards, CalendarRules) {
    // The first three numbers of a case are the day of the visit and the next three the last-seen
    // day, as the failure message prints them. The 1st follows the last day of the previous month:
    // 1.4. after 30.3. restarts because March has 31 days, while 1.3.2024 after 28.2. still
    // advances although the 29th was missed.
    struct Case {
        int eD, eM, eY, qD, qM, qY;
        V v;
    } cases[] = {
        {23, 12, 2026, 23, 12, 2026, V::Nothing},                                            // later the same day
        {22, 12, 2026, 23, 12, 2026, V::Nothing},                                            // clock set back
        {24, 12, 2026, 23, 12, 2026, V::Advance}, {25, 12, 2026, 23, 12, 2026, V::Restart},  // a day missed
        {1, 5, 2026, 30, 4, 2026, V::Advance},    {1, 4, 2026, 30, 3, 2026, V::Restart},
        {1, 3, 2026, 28, 2, 2026, V::Advance},    {1, 3, 2024, 28, 2, 2024, V::Advance},  // leap year too
        {1, 3, 2026, 31, 1, 2026, V::Advance},                                            // months are not compared
        {2, 5, 2026, 30, 4, 2026, V::Restart},    {1, 1, 2027, 31, 12, 2026, V::Advance},
        {2, 1, 2027, 31, 12, 2026, V::Restart},   {1, 1, 2028, 30, 12, 2026, V::Restart},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DailyRewards::Classify(c.eD, c.eM, c.eY, c.qD, c.qM, c.qY), c.v)
            << c.eD << "." << c.eM << "." << c.eY << " after " << c.qD << "." << c.qM << "." << c.qY;
}

TEST(DailyRewards, FirstStartShowsNothingAndThePauseStoresTheTime) {
    TestGame g;
    visit(g, at(2026, 12, 23), "", -1);
    EXPECT_EQ(g.prefs().GetInt("LevelReward", -1), 0);
    EXPECT_EQ(panelState(g), "Hidden");
    // Opening the screen alone does not store a time; the pause below does.
    EXPECT_FALSE(g.prefs().HasKey("VremeQuit"));
    g.world().notifyPause(true);
    EXPECT_TRUE(g.prefs().HasKey("VremeQuit"));
    // Reading the text back proves that what the pause wrote can be parsed on the next visit.
    const auto back = g.driver->game().device.parseLocal(g.prefs().GetString("VremeQuit"));
    ASSERT_TRUE(back.has_value());
}

TEST(DailyRewards, NextDayCountsUpInTenStepsThenLeaves) {
    TestGame g;
    Device& dev = g.driver->game().device;
    // Only 16 hours lie between 18:00 and 10:00, yet the date has changed, so this counts as the
    // next day and the streak goes from 0 to 1.
    visit(g, at(2026, 12, 24), dev.formatLocal(at(2026, 12, 23, 18)), 0);
    EXPECT_EQ(DailyRewards::LevelReward, 1);
    EXPECT_EQ(g.prefs().GetInt("LevelReward", -1), 1);
    EXPECT_EQ(g.comp<Image>("Day1/Image")->color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(g.comp<Animator>("Day1")->currentState(), "DailyRewardDay");
    // Gives the arrival animation time to finish before the button is tapped.
    g.advance(0.6);
    const std::string seenBefore = g.prefs().GetString("VremeQuit");
    g.cmd("tap BtnCollect");
    std::vector<std::string> shown;
    // Samples the counter once a frame and keeps a value only when it differs from the last, so
    // the list holds the steps however many frames each lasts. The limit of 60 frames ends the
    // loop if the panel never departs.
    for (int i = 0; i < 60 && panelState(g) != "DailyRewardDeparting"; ++i) {
        if (shown.empty() || shown.back() != counter(g)) shown.push_back(counter(g));
        g.frames(1);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}));
    EXPECT_NE(g.prefs().GetString("VremeQuit"), seenBefore);  // written when the count-up ends
    g.cmd("tap BtnCollect");                                  // taken already
    g.advance(1);
    EXPECT_EQ(counter(g), "100");
}

TEST(DailyRewards, SameDayShowsNothingAndStoresNothing) {
    TestGame g;
    Device& dev = g.driver->game().device;
    // Seen at 8:00 and opened at 20:00 on the same date: the streak of 4 and the stored text must
    // both stay untouched.
    const std::string seen = dev.formatLocal(at(2026, 12, 23, 8));
    visit(g, at(2026, 12, 23, 20), seen, 4);
    EXPECT_EQ(panelState(g), "Hidden");
    EXPECT_EQ(g.prefs().GetInt("LevelReward", -1), 4);
    EXPECT_EQ(g.prefs().GetString("VremeQuit"), seen);
}

TEST(DailyRewards, StreakWrapsAfterDaySixAndRestartsAfterAGap) {
    {
        TestGame g;
        // There is no day seven: a stored 6 followed by the next day gives 1.
        visit(g, at(2026, 12, 24), g.driver->game().device.formatLocal(at(2026, 12, 23)), 6);
        EXPECT_EQ(DailyRewards::LevelReward, 1);
    }
    {
        TestGame g;
        // Three days lie between the visits, so the streak of 4 is lost and starts again at 1.
        visit(g, at(2026, 12, 26), g.driver->game().device.formatLocal(at(2026, 12, 23)), 4);
        EXPECT_EQ(DailyRewards::LevelReward, 1);
    }
    {
        TestGame g;  // day six: collecting marks the reward taken, the panel stays until it is closed
        visit(g, at(2026, 12, 24), g.driver->game().device.formatLocal(at(2026, 12, 23)), 5);
        EXPECT_EQ(DailyRewards::LevelReward, 6);
        g.advance(0.6);
        g.cmd("tap BtnCollect");
        g.advance(2);
        // Two seconds would be ample for the count-up of the other days, so a counter still at 0
        // shows that day six has none.
        EXPECT_EQ(counter(g), "0");
        EXPECT_EQ(panelState(g), "Shown");
        g.cmd("tap DailyReward/AnimationHolder/Body/BtnClose");
        g.frames(1);
        EXPECT_EQ(panelState(g), "DailyRewardDeparting");
    }
}

TEST(DailyRewards, UnreadableLastSeenTimeRestartsTheStreak) {
    TestGame g;
    // A text that cannot be parsed is handled as a gap: the streak of 3 becomes 1 and the panel
    // still arrives.
    visit(g, at(2026, 12, 24), "not a date", 3);
    EXPECT_EQ(DailyRewards::LevelReward, 1);
    EXPECT_EQ(panelState(g), "DailyRewardArrival");
}

// Coins are praise: the reward chime sounds once when they are collected, not for a second tap.
TEST(DailyRewards, CollectingTheCoinsSoundsTheRewardChimeOnce) {
    TestGame g;
    Device& dev = g.driver->game().device;
    visit(g, at(2026, 12, 24), dev.formatLocal(at(2026, 12, 23, 18)), 0);
    g.advance(0.6);
    // Empties the list of sounds heard so far, so that only those caused by the tap are counted.
    g.sounds();
    g.cmd("tap BtnCollect");
    g.advance(1.5);
    EXPECT_EQ(TestGame::count(g.sounds(), "taskCompleted"), 1);
    g.cmd("tap BtnCollect");
    g.advance(1);
    EXPECT_EQ(TestGame::count(g.sounds(), "taskCompleted"), 0);
}
