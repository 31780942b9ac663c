#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TestGame.h"

using namespace tr;
using tr::test::TestGame;

namespace {
// Plays the same inputs on a fresh game and returns the whole scene as text.
std::string play(unsigned seed) {
    TestGame g(seed);
    g.cmd("pref-int TUTORIAL 1");
    g.cmd("room 3");
    g.advance(2.2);
    g.cmd("drag 900,900 1750,950 0.4");
    g.cmd("tap 600,300");
    g.advance(1.5);
    g.cmd("drag 200,980 960,500 0.5");  // a tool out of its slot
    g.advance(3);
    nlohmann::json s = g.driver->snapshot();
    s.erase("log");
    return s.dump();
}
}  // namespace

TEST(Determinism, SameSeedSameInputsSameScene) {
    const std::string a = play(7), b = play(7);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, play(8));  // the seed really chooses where things start
}
