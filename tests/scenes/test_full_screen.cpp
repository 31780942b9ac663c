// Every scene fills the screen from 4:3 to 21:9 and past it: its interface at the real screen's corners,
// clear of a phone's notch, and the dark veils behind pop-ups over everything shown.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestGame.h"
#include "platform/Components.h"
#include "services/AdControl.h"
#include "ui/MenuManager.h"

using namespace tr;
using tr::test::TestGame;

namespace {

struct Screen {
    const char* what;
    int w, h;
};
const Screen kScreens[] = {{"16:9", 1920, 1080}, {"4:3", 1024, 768},         {"16:10", 1280, 800},
                           {"21:9", 2560, 1080}, {"19.5:9 phone", 844, 390}, {"upright-ish window", 900, 1100}};

// The screen box of an object's rectangle, in window pixels.
ClipRect screenBox(TestGame& g, const GameObject& o) {
    const Affine m = o.worldMatrix();
    const Vec2 mn = o.rectMin(), sz = o.rectSize();
    const Vec2 a = m.apply(mn.x, mn.y), b = m.apply(mn.x + sz.x, mn.y + sz.y);
    const Vec2 p = g.world().WorldToScreenPoint({a.x, b.y, 0}), q = g.world().WorldToScreenPoint({b.x, a.y, 0});
    return {p.x, p.y, q.x - p.x, q.y - p.y};
}

// Where a corner button's centre belongs: `from` is its distance in design units from the corner it is
// anchored to (x from the left or right edge, y from the top or bottom edge).
struct Corner {
    const char* path;
    bool right, bottom;
    Vec2 from;
    bool touch = true;  // takes a touch (a button, the bin)
};

void expectAtCorners(TestGame& g, const Corner* corners, std::size_t n, float notchLeft) {
    const ClipRect a = g.world().shownArea();
    const float s = g.world().designScale();
    const float left = a.x + std::max(0.0f, notchLeft - a.x);
    for (std::size_t i = 0; i < n; ++i) {
        const Corner& c = corners[i];
        GameObject* o = g.find(c.path);
        ASSERT_NE(o, nullptr) << c.path;
        const Vec2 p = g.screenOf(*o);
        const float x = c.right ? a.x + a.w - c.from.x * s : left + c.from.x * s;
        const float y = c.bottom ? a.y + a.h - c.from.y * s : a.y + c.from.y * s;
        EXPECT_NEAR(p.x, x, 0.1) << c.path;
        EXPECT_NEAR(p.y, y, 0.1) << c.path;
        // Nothing of it cut by the screen's edge.
        const ClipRect b = screenBox(g, *o);
        EXPECT_GE(b.x, a.x - 0.5f) << c.path;
        EXPECT_GE(b.y, a.y - 0.5f) << c.path;
        EXPECT_LE(b.x + b.w, a.x + a.w + 0.5f) << c.path;
        EXPECT_LE(b.y + b.h, a.y + a.h + 0.5f) << c.path;
        // What is drawn there takes the touch there.
        if (!c.touch) continue;
        GameObject* hit = g.world().hitTest(p.x, p.y);
        bool inside = false;
        for (GameObject* h = hit; h; h = h->parent()) inside = inside || h == o;
        EXPECT_TRUE(inside) << c.path << " got " << (hit ? hit->path() : "nothing");
    }
}

void expectCoversScreen(TestGame& g, const std::string& path) {
    GameObject* o = g.world().FindAnywhere(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path;
    const ClipRect a = g.world().shownArea(), b = screenBox(g, *o);
    EXPECT_NEAR(b.x, a.x, 0.5) << path;
    EXPECT_NEAR(b.y, a.y, 0.5) << path;
    EXPECT_NEAR(b.w, a.w, 0.5) << path;
    EXPECT_NEAR(b.h, a.h, 0.5) << path;
}

}  // namespace

TEST(FullScreen, TheRoomsInterfaceSitsAtTheScreensCornersAndItsVeilCoversIt) {
    const Corner corners[] = {{"Canvas/TopBar/TaskCounter", false, false, {230, 80}, false},
                              {"Canvas/TopBar/BtnHint", true, false, {100, 85}},
                              {"Canvas/ToolBar/ToolSlot1", false, true, {115, 95}},
                              {"Canvas/Bin", true, true, {130, 130}}};
    for (const Screen& sc : kScreens)
        for (float notch : {0.0f, 80.0f}) {
            SCOPED_TRACE(std::string(sc.what) + (notch > 0 ? ", a notch on the left" : ""));
            TestGame g;
            g.world().setScreenSize(sc.w, sc.h);
            g.world().setSafeInsets(notch, 0, 0, 0);
            g.room(1);
            expectAtCorners(g, corners, std::size(corners), notch);
            g.cmd("tap Canvas/TopBar/BtnPause");
            g.advance(1);
            ASSERT_EQ(MenuManager::activeMenu, "PopUpPause");
            expectCoversScreen(g, "Canvas/PopUps/PopUpPause/Dim");
        }
}

TEST(FullScreen, HomeAndMapButtonsSitAtTheCornersAndTheGatesVeilCoversTheScreen) {
    const Corner home[] = {{"Canvas/BtnSound", true, false, {110, 100}},
                           {"Canvas/BtnHelp", false, true, {110, 100}},
                           {"Canvas/BtnParents", true, true, {200, 126}}};
    const Corner map[] = {{"Canvas/BtnBack", false, false, {100, 90}}, {"Canvas/BtnSound", true, false, {100, 90}}};
    for (const Screen& sc : kScreens) {
        SCOPED_TRACE(sc.what);
        TestGame g;
        g.world().setScreenSize(sc.w, sc.h);
        g.world().setSafeInsets(60, 0, 0, 0);
        g.cmd("load Map");
        g.advance(1);
        expectAtCorners(g, map, std::size(map), 60);
        g.cmd("load Home");
        g.advance(2);
        expectAtCorners(g, home, std::size(home), 60);
        g.cmd("tap Canvas/BtnMoreGames");  // a way out: behind the grown-ups' question
        g.advance(1);
        expectCoversScreen(g, "Canvas/GateLayer/PopUpParentalGate/Dim");
    }
}

TEST(FullScreen, ASimulatedAdCoversTheWholeScreen) {
    for (const Screen& sc : kScreens) {
        SCOPED_TRACE(sc.what);
        TestGame g;
        g.world().setScreenSize(sc.w, sc.h);
        g.room(2);
        g.comp<adControl>("serviceManager")->ViewRewardVideo();
        g.frames(1);
        expectCoversScreen(g, "AdOverlay/Dim");
    }
}
