// Typed calls upward: whichever end goes first, nothing is called on something gone.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Signal.h"

using namespace tr;

TEST(Signal, CallsEachConnectionInOrderUntilItIsDropped) {
    Signal<int> s;
    std::vector<int> got;
    Connection a = s.connect([&](int v) { got.push_back(v); });
    {
        Connection b = s.connect([&](int v) { got.push_back(v * 10); });
        s.emit(1);
        EXPECT_EQ(s.connections(), 2u);
    }
    s.emit(2);
    a.disconnect();
    s.emit(3);
    EXPECT_EQ(got, (std::vector<int>{1, 10, 2}));
    EXPECT_FALSE(a.connected());
    EXPECT_EQ(s.connections(), 0u);
}

TEST(Signal, AMovedConnectionKeepsCallingAndADestroyedSignalLeavesItEmpty) {
    auto s = std::make_unique<Signal<>>();
    int calls = 0;
    Connection kept;
    {
        Connection first = s->connect([&] { ++calls; });
        kept = std::move(first);
    }
    s->emit();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(kept.connected());
    s.reset();
    EXPECT_FALSE(kept.connected());
    kept.disconnect();  // nothing left to reach: no harm
}

TEST(Signal, ASlotMayDropAnotherOrConnectMoreWhileCalled) {
    Signal<> s;
    std::vector<int> got;
    Connection second, third;
    Connection first = s.connect([&] {
        got.push_back(1);
        second.disconnect();
        if (!third.connected()) third = s.connect([&] { got.push_back(3); });
    });
    second = s.connect([&] { got.push_back(2); });
    s.emit();  // the second is dropped before its turn; the third waits for the next call
    EXPECT_EQ(got, (std::vector<int>{1}));
    got.clear();
    s.emit();
    EXPECT_EQ(got, (std::vector<int>{1, 3}));
    EXPECT_EQ(s.connections(), 2u);
}
