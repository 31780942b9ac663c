// What a frame of room 8 costs the software renderer, drawn the plain way (every item afresh: reuse:0) and
// the reusing way (the kept frame redrawn only where it changed: reuse:1), side by side in one run.
//   BM_FullScreenCopy   one full-screen texture copy: the floor of any frame that shows anything
//   BM_Room8Idle        the room running with nothing touched for 50 s (the clock text changes once a second)
//   BM_Room8MidPlay     a recorded stretch of play: an item dragged across the room, a duster stroke over
//                       a cobweb and the particles of its cleaning
//   BM_Room8FirstFrame  the first frame of a built room (the screen before was another scene; art cached)
// Counters: frame_ms, budget_% of 16.7 ms, x_copy (frame over one full-screen copy at that size).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Driver.h"
#include "platform/Log.h"
#include "platform/sdl/SdlWindow.h"
#include "room/content/Item.h"

using namespace tr;

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;
using Clock = std::chrono::steady_clock;

std::unique_ptr<Window> offscreen(int w, int h, bool reuse) {
    SdlOptions o;
    o.offscreen = true;
    o.width = w;
    o.height = h;
    o.reuseFrames = reuse;
    std::string err;
    return createSdlWindow(o, err);
}

std::unique_ptr<Driver> newDriver(int w, int h) {
    resetAllStatics();
    Log::setToStderr(false);
    DriverOptions o;
    o.game.prefsInMemory = true;
    o.game.seeded = true;
    o.game.seed = 8;
    o.width = w;
    o.height = h;
    auto d = std::make_unique<Driver>(o);
    d->game().prefs.SetInt("TUTORIAL", 1);
    return d;
}

// Keeps every frame it is given.
class Recorder : public Window {
public:
    explicit Recorder(int w, int h) : w_(w), h_(h) {}
    void size(int& w, int& h) const override { w = w_, h = h_; }
    void poll(std::vector<PlatformEvent>&) override {}
    void present(const DrawList& l) override { frames.push_back(l); }
    bool screenshot(const std::string&, std::string&) override { return false; }
    bool realTime() const override { return false; }
    std::vector<DrawList> frames;

private:
    int w_, h_;
};

std::string at(Vec2 p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

GameObject* draggableItem(World& w) {
    GameObject* found = nullptr;
    w.visitActive([&](GameObject& o) {
        const Item* it = o.GetComponent<Item>();
        if (found || !it || it->itemActionType != ItemActionType::move) return;
        const Vec2 c = w.WorldToScreenPoint(o.position());
        for (GameObject* h = w.hitTest(c.x, c.y); h; h = h->parent())
            if (h == &o) {
                found = &o;
                break;
            }
    });
    return found;
}

// Frames of play in room 8 at a window size, recorded once per size.
const std::vector<DrawList>& midPlay(int w, int h) {
    static std::map<std::pair<int, int>, std::vector<DrawList>> cache;
    auto& frames = cache[{w, h}];
    if (!frames.empty()) return frames;
    auto d = newDriver(w, h);
    World& world = d->game().world;
    Recorder rec(w, h);
    d->handle("room 8");
    d->advance(2.1);
    world.setWindow(rec);
    if (GameObject* item = draggableItem(world)) {
        const Vec2 from = world.WorldToScreenPoint(item->position());
        const Vec2 to{static_cast<float>(w) * 0.7f, static_cast<float>(h) * 0.35f};
        d->handle("down " + at(from));
        for (int i = 1; i <= 45; ++i)
            d->handle("move " + at({from.x + (to.x - from.x) * i / 45.0f, from.y + (to.y - from.y) * i / 45.0f}));
        d->handle("up");
        d->advance(0.4);
    }
    GameObject* duster = world.Find("Duster");
    GameObject* cobweb = world.Find("Cobweb");
    if (duster && cobweb) {
        const Vec2 from = world.WorldToScreenPoint(duster->position());
        const Vec2 to = world.WorldToScreenPoint(cobweb->position());
        d->handle("down " + at(from));
        for (int i = 1; i <= 30; ++i)
            d->handle("move " + at({from.x + (to.x - from.x) * i / 30.0f, from.y + (to.y - from.y) * i / 30.0f}));
        for (int i = 0; i < 30; ++i)  // the stroke: small circles over the cobweb
            d->handle("move " + at({to.x + 20 * std::cos(i * 0.6f), to.y + 20 * std::sin(i * 0.6f)}));
        d->handle("up");
        d->advance(1.0);  // the cleaning and its particles
    }
    world.clearWindow();
    frames = std::move(rec.frames);
    return frames;
}

const DrawList& roomFrame(int w, int h, const char* scene) {
    static std::map<std::tuple<int, int, std::string>, DrawList> cache;
    auto key = std::make_tuple(w, h, std::string(scene));
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto d = newDriver(w, h);
    if (std::string(scene) == "Room") {
        d->handle("room 8");
        d->advance(2.1);
    } else {
        d->handle(std::string("load ") + scene);
        d->advance(1.0);
    }
    return cache[key] = d->game().world.buildDrawList();
}

// An offscreen software renderer with an opaque window-sized texture to copy.
struct FullCopy {
    SDL_Surface* surf = nullptr;
    SDL_Renderer* ren = nullptr;
    SDL_Texture* tex = nullptr;
    FullCopy(int w, int h) {
        surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        ren = SDL_CreateSoftwareRenderer(surf);
        tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        std::vector<Uint32> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0xff806040u);
        SDL_UpdateTexture(tex, nullptr, px.data(), w * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    }
    ~FullCopy() {
        SDL_DestroyTexture(tex);
        SDL_DestroyRenderer(ren);
        SDL_FreeSurface(surf);
    }
    void copy() {
        SDL_RenderCopy(ren, tex, nullptr, nullptr);
        SDL_RenderFlush(ren);
    }
};

// Milliseconds of one full-screen copy at this size, for the x_copy counter.
double fullCopyMs(int w, int h, int reps = 60) {
    FullCopy c(w, h);
    c.copy();
    const auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) c.copy();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / reps;
}

void counters(benchmark::State& state, double totalMs, int w, int h, SdlWindow* sdl) {
    const double frameMs = totalMs / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["frame_ms"] = frameMs;
    state.counters["budget_%"] = 100.0 * frameMs / kBudgetMs;
    state.counters["x_copy"] = frameMs / fullCopyMs(w, h);
    if (sdl) {
        const RenderFigures f = sdl->figures();
        state.counters["drawn_%"] = f.presents ? 100.0 * static_cast<double>(f.drawn) / static_cast<double>(f.presents) : 0;
        state.counters["baked_MB"] = static_cast<double>(f.bakedBytes) / (1 << 20);
    }
}

void BM_FullScreenCopy(benchmark::State& state) {
    FullCopy c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        c.copy();
        total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    const double ms = total / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["frame_ms"] = ms;
    state.counters["budget_%"] = 100.0 * ms / kBudgetMs;
}

void BM_Room8Idle(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const bool reuse = state.range(2) != 0;
    auto d = newDriver(w, h);
    d->handle("room 8");
    d->advance(2.1);
    auto win = offscreen(w, h, reuse);
    World& world = d->game().world;
    world.setWindow(*win);
    world.runFrame(1.0f / 60);  // the first frame
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        world.runFrame(1.0f / 60);
        total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    world.clearWindow();
    counters(state, total, w, h, dynamic_cast<SdlWindow*>(win.get()));
}

void BM_Room8MidPlay(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const bool reuse = state.range(2) != 0;
    const auto& frames = midPlay(w, h);
    if (frames.size() < 100) {
        state.SkipWithError("the recorded play is too short");
        return;
    }
    auto win = offscreen(w, h, reuse);
    for (const DrawList& l : frames) win->present(l);  // pictures made once, as in a played room
    std::size_t i = 0;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        win->present(frames[i]);
        total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        // Back and forth through the recording, so that no step jumps from the end to the start.
        i = (i + 1) % (2 * frames.size() - 2);
        if (i >= frames.size()) i = 2 * frames.size() - 2 - i;
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    counters(state, total, w, h, dynamic_cast<SdlWindow*>(win.get()));
}

void BM_Room8FirstFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const bool reuse = state.range(2) != 0;
    const DrawList& room = roomFrame(w, h, "Room");
    const DrawList& other = roomFrame(w, h, "Home");
    auto win = offscreen(w, h, reuse);
    win->present(other);
    win->present(room);
    double total = 0;
    for (auto _ : state) {
        win->present(other);
        const auto t0 = Clock::now();
        win->present(room);
        total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    counters(state, total, w, h, dynamic_cast<SdlWindow*>(win.get()));
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"w", "h", "reuse"});
    // 2048 x 1536: a 4:3 tablet, the room with its bleed above and below the 16:9 core.
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {2048, 1536}})
        for (int reuse : {0, 1}) b->Args({w, h, reuse});
}

BENCHMARK(BM_FullScreenCopy)->Args({1280, 720})->Args({1920, 1080})->Args({2048, 1536})->Unit(benchmark::kMillisecond);
// 50 s of the room's three minutes, so that the clock never runs out during the measurement.
BENCHMARK(BM_Room8Idle)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(3000);
BENCHMARK(BM_Room8MidPlay)->Apply(sizes)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Room8FirstFrame)->Apply(sizes)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
