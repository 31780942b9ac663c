// The headless frame loop on the simulated clock: a room-sized scene of 500 objects with 100 running
// routines. Tests and the driver run this loop, so it has to be far faster than real time: the counter
// x_realtime (simulated seconds per real second at 60 fps) must stay at 1000 or more.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/World.h"

using namespace tr;

namespace {

constexpr float kStep = 1.0f / 60;

// A game-like component: a little per-frame work and a routine of its own.
class Busy : public Component {
public:
    const char* typeName() const override { return "Busy"; }
    int frames = 0, waits = 0;
    void Update() override { ++frames; }
    void Start() override {
        if (routine == 1) StartRoutine("waits", waitLoop());
        if (routine == 2) StartRoutine("frames", frameLoop());
    }
    int routine = 0;  // 0 none, 1 loops WaitSeconds(0.05), 2 loops NextFrame

private:
    Routine waitLoop() {
        for (;;) {
            co_await WaitSeconds(0.05);
            ++waits;
        }
    }
    Routine frameLoop() {
        for (;;) {
            co_await NextFrame();
            ++waits;
        }
    }
};

// Takes a frame and throws it away, so that the draw walk runs as with a real window.
class DiscardWindow : public Window {
public:
    void size(int& w, int& h) const override { w = 1920, h = 1080; }
    void poll(std::vector<PlatformEvent>&) override {}
    void present(const DrawList& l) override { items = l.items.size(); }
    bool screenshot(const std::string&, std::string&) override { return false; }
    bool realTime() const override { return false; }
    std::size_t items = 0;
};

struct BenchScene {
    Prefs prefs;
    Device device{1};
    Resources res;
    World world{prefs, device, res};
    int objects = 0;

    GameObject& make(const std::string& name, GameObject* parent) {
        ++objects;
        return world.createObject(name, parent);
    }

    BenchScene() {
        GameObject& cam = make("Main Camera", nullptr);
        cam.addComponent<Camera>();
        cam.setLocalPosition({0, 0, -10});

        // The room: 40 anchors, each holding items with sprites, some with colliders and hint children.
        GameObject& room = make("ImageBG", nullptr);
        room.addComponent<SpriteRenderer>().sprite = "rooms/room1/bg.svg";
        int routines = 0;
        for (int a = 0; a < 40; ++a) {
            GameObject& anchor = make("A" + std::to_string(a), &room);
            anchor.setLocalPosition({-8.0f + 0.4f * a, -3.0f + 0.15f * a, 0});
            for (int i = 0; i < 8; ++i) {
                GameObject& item = make("Item" + std::to_string(a) + "_" + std::to_string(i), &anchor);
                item.setLocalPosition({0.1f * i, 0.05f * i, 0});
                item.setLocalRotation(3.0f * i);
                auto& s = item.addComponent<SpriteRenderer>();
                s.sprite = "items/room1/drawer.svg";
                s.sortingOrder = i;
                if (i % 2 == 0) item.addComponent<Collider2D>().radius = 0.4f;
                if (i % 4 == 1) {
                    GameObject& shadow = make("Shadow", &item);
                    shadow.addComponent<SpriteRenderer>().sprite = "items/room1/shadow.svg";
                    if (a % 3 == 0) shadow.SetActive(false);
                }
                if (routines < 100 && (i == 0 || i == 3 || i == 6)) {
                    Busy& b = item.addComponent<Busy>();
                    b.routine = routines % 2 == 0 ? 1 : 2;
                    ++routines;
                }
            }
        }
        // The UI: a canvas with a top bar, buttons and a tool strip.
        GameObject& canvas = make("Canvas", nullptr);
        canvas.addComponent<Canvas>();
        RectData full;
        full.sizeDelta = {1920, 1080};
        canvas.setRect(full);
        while (objects < 500) {
            GameObject& panel = make("Panel" + std::to_string(objects), &canvas);
            RectData r;
            r.anchoredPosition = {static_cast<float>(objects % 19) * 90 - 860, static_cast<float>(objects % 11) * 90 - 450};
            r.sizeDelta = {80, 80};
            panel.setRect(r);
            panel.addComponent<Image>().sprite = "ui/button.svg";
            if (objects < 500) {
                GameObject& label = make("Label", &panel);
                label.setRect(r);
                label.addComponent<Text>().text = "12";
            }
        }
        // Let everything start and the routines begin.
        world.runFrame(kStep);
    }
};

void runLoop(benchmark::State& state, bool withDrawWalk) {
    BenchScene scene;
    DiscardWindow window;
    if (withDrawWalk) scene.world.setWindow(window);
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    for (auto _ : state) scene.world.runFrame(kStep);
    const double real = std::chrono::duration<double>(clock::now() - t0).count();
    const double simulated = static_cast<double>(state.iterations()) * kStep;
    state.counters["x_realtime"] = real > 0 ? simulated / real : 0;
    state.counters["frame_us"] = real * 1e6 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["objects"] = scene.objects;
    int routines = 0;
    scene.world.visitAll([&](GameObject& o) {
        for (auto& c : o.components()) routines += c->runningRoutines();
    });
    state.counters["routines"] = routines;
    if (routines != 100) state.SkipWithError("the scene should keep 100 routines running");
    if (withDrawWalk) state.counters["draw_items"] = static_cast<double>(window.items);
    scene.world.clearWindow();
}

void BM_HeadlessFrameLoop(benchmark::State& state) { runLoop(state, false); }
void BM_FrameLoopWithDrawWalk(benchmark::State& state) { runLoop(state, true); }

BENCHMARK(BM_HeadlessFrameLoop)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_FrameLoopWithDrawWalk)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
