// Building the biggest room (room 8, 39 rows): headless, and with the SDL back end drawing its first frame
// from a cold texture cache (new window) and a warm one (same window, room built again). Also the full
// frame of that room drawn by the software renderer at two window sizes.
#include <benchmark/benchmark.h>

#include "app/Game.h"
#include "platform/Log.h"
#include "platform/sdl/SdlWindow.h"
#include "room/play/RoomScene.h"

using namespace tr;

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;

std::unique_ptr<Game> newGame() {
    resetAllStatics();
    Log::setToStderr(false);
    GameOptions o;
    o.prefsInMemory = true;
    o.seeded = true;
    o.seed = 8;
    auto g = std::make_unique<Game>(o);
    g->prefs.SetInt("TUTORIAL", 1);
    return g;
}

void buildRoom(Game& g, int room) {
    RoomScene::selectedRoom = room;
    g.world.loadSceneNow("Room");
    g.world.runFrame(1.0f / 60);  // start steps: the room is built here
}

void BM_BuildRoom8Headless(benchmark::State& state) {
    auto g = newGame();
    for (auto _ : state) buildRoom(*g, 8);
}
BENCHMARK(BM_BuildRoom8Headless)->Unit(benchmark::kMillisecond);

std::unique_ptr<Window> offscreen(int w, int h) {
    SdlOptions so;
    so.offscreen = true;
    so.width = w;
    so.height = h;
    std::string err;
    return createSdlWindow(so, err);
}

void BM_BuildRoom8SdlCold(benchmark::State& state) {
    auto g = newGame();
    long raster = 0;
    for (auto _ : state) {
        auto win = offscreen(1280, 720);  // a new window starts with an empty texture cache
        g->world.setScreenSize(1280, 720);
        g->world.setWindow(*win);
        buildRoom(*g, 8);
        g->world.clearWindow();
        raster = static_cast<SdlWindow*>(win.get())->rasterisedCount();
    }
    state.counters["rasterised_per_build"] = static_cast<double>(raster);
}
BENCHMARK(BM_BuildRoom8SdlCold)->Unit(benchmark::kMillisecond);

void BM_BuildRoom8SdlWarm(benchmark::State& state) {
    auto g = newGame();
    auto win = offscreen(1280, 720);
    g->world.setScreenSize(1280, 720);
    g->world.setWindow(*win);
    buildRoom(*g, 8);
    auto* sdl = static_cast<SdlWindow*>(win.get());
    const long before = sdl->rasterisedCount();
    long builds = 0;
    for (auto _ : state) {
        buildRoom(*g, 8);
        ++builds;
    }
    // A reloaded scene must reuse the art already rasterised.
    state.counters["rasterised_per_build"] = static_cast<double>(sdl->rasterisedCount() - before) / static_cast<double>(builds);
    g->world.clearWindow();
}
BENCHMARK(BM_BuildRoom8SdlWarm)->Unit(benchmark::kMillisecond);

void BM_DrawRoom8Frame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    auto g = newGame();
    auto win = offscreen(w, h);
    g->world.setScreenSize(w, h);
    buildRoom(*g, 8);
    g->world.runFrame(1.0f / 60);
    const DrawList list = g->world.buildDrawList();
    win->present(list);  // warm the cache
    for (auto _ : state) win->present(list);
    state.counters["items"] = static_cast<double>(list.items.size());
    state.counters["budget_ms"] = kBudgetMs;
}
BENCHMARK(BM_DrawRoom8Frame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
