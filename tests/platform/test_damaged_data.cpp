// Scene data that is damaged or absurd costs a bounded amount: what is drawn stays within a few screens, and
// objects nested without end are an error, not a stack overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/EngineFixture.h"
#include "platform/Resources.h"

using namespace tr;
using tr::test::Engine;

// A scene holding one sprite is built per case and its draw list is measured. Finite but huge
// scales are still drawn, shrunk to a cap, while an infinite scale, a NaN position or a place 1e30
// units away yields no item.
TEST(DamagedScenes, WhatIsDrawnStaysWithinAFewScreens) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vec3 pos, scale;
        bool drawn;
    };
    const Case cases[] = {
        {"a huge scale", {0, 0, 0}, {1e6f, 1e6f, 1}, true},
        {"a huge scale one way", {0, 0, 0}, {3e7f, 2, 1}, true},
        {"a place far away", {1e30f, -1e30f, 0}, {1, 1, 1}, false},
        {"an endless scale", {0, 0, 0}, {inf, 1, 1}, false},
        {"not a number", {nan, 0, 0}, {1, 1, 1}, false},
        {"an ordinary sprite", {1, 1, 0}, {2, 2, 1}, true},
    };
    for (const Case& c : cases) {
        // A fresh engine per case, so the item count below is this sprite's alone.
        Engine e;
        e.world.setScreenSize(1280, 720);
        GameObject& o = e.world.createObject("Thing");
        auto s = std::make_unique<SpriteRenderer>();
        s->sprite = "ui/bin.svg";
        o.attach(std::move(s));
        o.setLocalPosition(c.pos);
        o.setLocalScale(c.scale);
        const DrawList list = e.world.buildDrawList();
        ASSERT_EQ(list.items.size(), c.drawn ? 1u : 0u) << c.what;
        for (const DrawItem& d : list.items) {
            // The longer side may reach three screen widths, 3 * 1280 = 3840, plus one pixel of
            // slack.
            EXPECT_LE(std::max(std::fabs(d.w), std::fabs(d.h)), 3 * 1280.0f + 1) << c.what;
            EXPECT_LE(std::fabs(d.cx), 5 * 1280.0f) << c.what;
            EXPECT_LE(std::fabs(d.cy), 5 * 1280.0f) << c.what;
        }
    }
    // A picture shrunk to the cap keeps its shape.
    Engine e;
    e.world.setScreenSize(1280, 720);
    GameObject& o = e.world.createObject("Wide");
    o.attach(std::make_unique<SpriteRenderer>());
    o.GetComponent<SpriteRenderer>()->sprite = "ui/bin.svg";
    // Scales of 4e6 and 1e6 must come out as 4 to 1. Capping the two sides separately would make
    // them equally long and give 1.
    o.setLocalScale({4e6f, 1e6f, 1});
    const DrawList list = e.world.buildDrawList();
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_NEAR(list.items[0].w / list.items[0].h, 4.0f, 0.01f);
}

TEST(DamagedScenes, ObjectsNestedWithoutEndAreAnErrorNamingThePlace) {
    nlohmann::json deep = {{"name", "Leaf"}};
    // Wraps from the inside out: 100,000 passes leave 100,001 nested objects. Moving the old tree
    // in saves copying it whole on every pass.
    for (int i = 0; i < 100000; ++i) deep = {{"name", "N"}, {"children", nlohmann::json::array({std::move(deep)})}};
    Engine e;
    SceneLoader loader(e.world, nullptr);
    try {
        loader.build(deep, nullptr);
        // Reached only if the build returns; gtest reports an exception of another type as a
        // failure too.
        FAIL() << "built a scene 100,000 objects deep";
    } catch (const std::runtime_error& err) {
        EXPECT_NE(std::string(err.what()).find("nested more than"), std::string::npos) << err.what();
    }
    // What scenes really hold still builds.
    nlohmann::json fine = {{"name", "Leaf"}};
    for (int i = 0; i < 30; ++i) fine = {{"name", "N"}, {"children", nlohmann::json::array({std::move(fine)})}};
    // A second loader on the same world, which has just been through the failed build.
    SceneLoader ok(e.world, nullptr);
    EXPECT_NO_THROW(ok.build(fine, nullptr));
}
