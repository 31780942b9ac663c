// Drawing only what changed, from pictures made once at their drawn size, must show what drawing every
// item afresh shows. Two offscreen windows get the same frames of a played room; every frame is compared.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestGame.h"
#include "platform/sdl/SdlWindow.h"
#include "room/content/Item.h"

using namespace tr;
using tr::test::TestGame;

namespace {

// Plays one room through a real game whose window is a pair of offscreen windows, one that draws
// afresh and one that reuses frames. Whatever the world presents goes to both, and the two results
// are read back and compared before the call returns. The test runs its moments in order, each
// starting from the state the last one left, and judges the worst frame seen in each. At the end
// the reusing window's counters must show that reuse took place, or equal pictures would prove
// nothing.
constexpr int W = 960, H = 540;

std::unique_ptr<Window> offscreen(bool reuse) {
    SdlOptions o;
    o.offscreen = true;
    o.width = W;
    o.height = H;
    o.reuseFrames = reuse;
    std::string error;
    auto w = createSdlWindow(o, error);
    EXPECT_TRUE(w) << error;
    return w;
}

struct Difference {
    double mean = 0;  // average of the largest channel difference per pixel
    double off = 0;   // share of pixels off by more than a filtering error
};

// Hands every frame to both windows and compares what they show.
class Both : public Window {
public:
    Both() : plain_(offscreen(false)), reusing_(offscreen(true)) {}
    void size(int& w, int& h) const override { plain_->size(w, h); }
    void poll(std::vector<PlatformEvent>&) override {}
    bool realTime() const override { return false; }
    bool screenshot(const std::string&, std::string&) override { return false; }
    // The two maxima are kept apart, so worst.mean and worst.off may come from different frames.
    void present(const DrawList& l) override {
        plain_->present(l);
        reusing_->present(l);
        ++frames;
        const Difference d = compare();
        worst.mean = std::max(worst.mean, d.mean);
        worst.off = std::max(worst.off, d.off);
    }

    Difference compare() {
        std::vector<unsigned char> a, b;
        int w = 0, h = 0;
        std::string err;
        EXPECT_TRUE(sdl(plain_)->readFrame(a, w, h, err)) << err;
        EXPECT_TRUE(sdl(reusing_)->readFrame(b, w, h, err)) << err;
        Difference d;
        // Frames of unequal size, or none at all, score as badly as possible, which fails both
        // limits of the test.
        if (a.size() != b.size() || a.empty()) return {255, 1};
        long off = 0;
        double sum = 0;
        for (std::size_t i = 0; i < a.size(); i += 3) {
            int m = 0;
            // A pixel counts by its worst channel: (10,20,30) against (12,70,30) differs by 2, 50
            // and 0, so it adds 50 to the sum and, being over 40, one to off.
            for (int c = 0; c < 3; ++c) m = std::max(m, std::abs(int(a[i + c]) - int(b[i + c])));
            sum += m;
            off += m > 40 ? 1 : 0;
        }
        const double n = static_cast<double>(a.size() / 3);
        return {sum / n, static_cast<double>(off) / n};
    }

    // Both frames as PNGs, to look at when TIDYROOMS_SHOTS names a folder.
    void save(const std::string& name) {
        const char* dir = std::getenv("TIDYROOMS_SHOTS");
        if (!dir) return;
        std::string err;
        plain_->screenshot(std::string(dir) + "/" + name + "-plain.png", err);
        reusing_->screenshot(std::string(dir) + "/" + name + "-reusing.png", err);
    }

    SdlWindow* reusing() { return sdl(reusing_); }

    int frames = 0;
    Difference worst;

private:
    // readFrame and figures are reached through the concrete class, so the interface pointer is
    // cast back here.
    static SdlWindow* sdl(const std::unique_ptr<Window>& w) { return dynamic_cast<SdlWindow*>(w.get()); }
    std::unique_ptr<Window> plain_, reusing_;
};

// An item that a press on its centre would pick up.
GameObject* draggableItem(TestGame& g) {
    // Stays null if no item qualifies; once one is found, later visits return at once.
    GameObject* found = nullptr;
    g.world().visitActive([&](GameObject& o) {
        const Item* it = o.GetComponent<Item>();
        if (found || !it || it->itemActionType != ItemActionType::move) return;
        const Vec2 c = g.screenOf(o);
        // The hit may be a child of the item, so the walk climbs the parents until it meets the
        // item. An item covered by something else is not met and is passed over.
        for (GameObject* h = g.world().hitTest(c.x, c.y); h; h = h->parent())
            if (h == &o) {
                for (const auto& comp : o.components())
                    if (comp->isActiveAndEnabled() && comp->handlesPointer(PointerKind::BeginDrag)) found = &o;
                break;
            }
    });
    return found;
}

std::string at(float x, float y) { return std::to_string(x) + "," + std::to_string(y); }

}  // namespace

TEST(FrameReuse, ScriptedMomentsLookTheSameAsDrawingEverythingAfresh) {
    TestGame g(8);
    Both both;
    g.world().setScreenSize(W, H);
    g.world().setWindow(both);
    struct Moment {
        const char* name;
        std::function<void()> play;
    };
    Vec2 from, to;
    const Moment moments[] = {
        {"room start", [&] { g.room(8); }},
        {"mid-drag",
         [&] {
             GameObject* item = draggableItem(g);
             ASSERT_NE(item, nullptr);
             from = g.screenOf(*item);
             to = {from.x + 180, from.y - 90};
             // Twenty moves of 9 pixels right and 4.5 up, about 201 pixels in all; the item must
             // end more than 100 from its start.
             g.cmd("down " + at(from.x, from.y));
             for (int i = 1; i <= 20; ++i)
                 g.cmd("move " + at(from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20));
             const Vec2 now = g.screenOf(*item);
             EXPECT_GT(std::hypot(now.x - from.x, now.y - from.y), 100) << "the item follows the pointer";
         }},
        {"dropped",
         [&] {
             g.cmd("up");
             g.advance(1);
         }},
        {"pop-up",
         [&] {
             g.cmd("tap Canvas/TopBar/BtnPause");
             g.advance(1.5);
         }},
        {"resumed",
         [&] {
             g.cmd("tap Canvas/PopUps/PopUpPause/AnimationHolder/Body/BtnResume");
             g.advance(3.5);
         }},
        {"hint",
         [&] {
             g.cmd("tap Canvas/TopBar/BtnHint");
             g.advance(0.8);
         }},
    };
    for (const Moment& m : moments) {
        // Starting again from zero lets a failure name the moment it belongs to.
        both.worst = {};
        const int before = both.frames;
        m.play();
        both.save(m.name);
        EXPECT_GT(both.frames, before) << m.name;
        // At 960 x 540 there are 518400 pixels, so at most 1036 of them may be clearly off.
        EXPECT_LT(both.worst.mean, 0.5) << m.name;
        EXPECT_LT(both.worst.off, 0.002) << m.name;
    }
    // The reusing window really took its short cuts.
    const RenderFigures f = both.reusing()->figures();
    EXPECT_GT(f.partialRedraws, 0);
    EXPECT_GT(f.skipped, 0);
    // More hits than pictures made means they were drawn again after being made.
    EXPECT_GT(f.bakedHits, f.baked);
    // The pair is declared after the game and so destroyed first; the world has to let go of it
    // before that.
    g.world().clearWindow();
}
