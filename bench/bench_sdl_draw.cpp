// Cost of drawing a busy room frame with the software renderer, the slowest path the game can end up on.
// The counters show the frame time against the 60 Hz budget and that a repeated frame rasterises nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/sdl/SdlWindow.h"

namespace fs = std::filesystem;
using namespace tr;

namespace {

// About 16.67 ms, so a frame of 8.33 ms shows as 50 in budget_%.
constexpr double kBudgetMs = 1000.0 / 60.0;

// std::ofstream does not create folders, so the parents are made first. The temporary stream
// closes at the end of its statement, which puts the text on disk before the constructor walks the
// folder.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// A private asset folder: the game's art when there is some, plus a generated room picture so that the
// full-screen background is always a real SVG of room size.
struct BenchArt {
    std::vector<std::string> items;
    // A path relative to the art folder, like the entries of items. It stays in use unless the
    // walk finds a background under rooms/.
    std::string background = "bench/room_bg.svg";

    std::vector<std::string> roomBackgrounds;

    // The order matters: empty the folder, copy the game's art, add the generated room picture,
    // list what is there, and only then point the asset root at the result.
    BenchArt() {
        const fs::path root = fs::temp_directory_path() / "tidyrooms_bench_assets";
        const fs::path art = root / "art";
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::create_directories(root, ec);
        // assetRoot() has to be read before setAssetRoot() below redirects it to the temporary
        // folder.
        const fs::path gameArt = fs::path(assetRoot()) / "art";
        if (fs::is_directory(gameArt, ec)) fs::copy(gameArt, art, fs::copy_options::recursive, ec);

        std::string bg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1920" height="1080" viewBox="0 0 1920 1080">
<rect width="1920" height="760" fill="#ffe6c4"/><rect y="760" width="1920" height="320" fill="#c98b5a"/>)";
        for (int i = 0; i < 12; ++i)
            bg += "<rect x=\"" + std::to_string(60 + i * 155) +
                  "\" y=\"120\" width=\"120\" height=\"180\" rx=\"16\" fill=\"#a7d3f2\" stroke=\"#3b2a4d\" stroke-width=\"8\"/>";
        // Five rows of dots on the floor: x runs from 30 to 30 + 39 * 48 = 1902 and y from 820 to
        // 1020, all inside the 1920 x 1080 picture.
        for (int i = 0; i < 40; ++i)
            bg += "<circle cx=\"" + std::to_string(30 + i * 48) + "\" cy=\"" + std::to_string(820 + (i % 5) * 50) +
                  "\" r=\"18\" fill=\"#b07345\" opacity=\"0.6\"/>";
        bg += "</svg>";
        writeFile(art / background, bg);

        for (auto& e : fs::recursive_directory_iterator(art, ec))
            if (e.path().extension() == ".svg") {
                const std::string rel = fs::relative(e.path(), art).generic_string();
                // rfind with position 0 is a prefix test. The generated file's stem is room_bg,
                // which does not start with bg, so it needs its own comparison to stay out of
                // items. A bg file outside rooms/ goes into neither list.
                if (e.path().stem().string().rfind("bg", 0) == 0 || rel == background) {
                    if (rel.rfind("rooms/", 0) == 0) roomBackgrounds.push_back(rel);
                } else {
                    items.push_back(rel);
                }
            }
        // Directory iteration has no guaranteed order. Sorting makes index i pick the same art on
        // each run over the same files.
        std::sort(items.begin(), items.end());
        std::sort(roomBackgrounds.begin(), roomBackgrounds.end());
        // A real room picture when the game has one.
        if (!roomBackgrounds.empty()) background = roomBackgrounds.front();
        // heavyFrame() takes indexes modulo items.size(), so the list must not stay empty. Four
        // generated shapes stand in when no other art was found.
        if (items.empty()) {
            const char* colours[] = {"#ff7b6b", "#7fd9b0", "#6ba8ff", "#ffd166"};
            for (int i = 0; i < 4; ++i) {
                const std::string name = "bench/item" + std::to_string(i) + ".svg";
                writeFile(art / name, std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">)") +
                                          "<circle cx=\"100\" cy=\"100\" r=\"90\" fill=\"" + colours[i] +
                                          "\" stroke=\"#3b2a4d\" stroke-width=\"10\"/><rect x=\"60\" y=\"60\" width=\"80\" "
                                          "height=\"50\" rx=\"12\" fill=\"#fff\"/></svg>");
                items.push_back(name);
            }
        }
        setAssetRoot(root.string());
    }
};

// Built on the first call and shared by both window sizes. That first call also redirects the
// asset root, and heavyFrame() makes it before the benchmark creates its window.
const BenchArt& benchArt() {
    static BenchArt a;
    return a;
}

// Builds 86 items: 1 background, 60 sprites, 5 clipped tools and 20 texts.
DrawList heavyFrame(int w, int h) {
    const BenchArt& art = benchArt();
    // Sizes are written for a height of 1080 and scaled to the window: at 720 the factor is 0.667,
    // so a 180 pixel tool becomes 120.
    const float s = static_cast<float>(h) / 1080.0f;
    DrawList l;
    l.width = w;
    l.height = h;
    l.viewport = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    auto image = [&](const std::string& a, float cx, float cy, float iw, float ih) {
        DrawItem d;
        d.art = a;
        d.cx = cx;
        d.cy = cy;
        d.w = iw;
        d.h = ih;
        return d;
    };
    l.items.push_back(image(art.background, w / 2.0f, h / 2.0f, static_cast<float>(w), static_cast<float>(h)));

    // The fixed seed repeats the same layout from run to run, which keeps timings comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ux(0, static_cast<float>(w)), uy(0, static_cast<float>(h)), size(80, 250);
    for (int i = 0; i < 60; ++i) {
        const float px = size(rng) * s;
        DrawItem d = image(art.items[i % art.items.size()], ux(rng), uy(rng), px, px * 0.8f);
        // The angles lie between -30 and 30 degrees: i = 14 gives 15 * (4 - 2) = 30, while i = 7
        // gives 0 and stays upright.
        if (i % 7 == 0) d.rotDeg = 15.0f * static_cast<float>(i % 5 - 2);
        if (i % 11 == 0) d.flipX = true;
        l.items.push_back(d);
    }
    // A scrolling strip of tools: clipped images.
    const ClipRect strip{200 * s, 930 * s, 900 * s, 140 * s};
    for (int i = 0; i < 5; ++i) {
        // Before scaling, the centres run from 260 to 1140 and the strip from 200 to 1100, so the
        // first and last tools are cut at the sides. Each is 180 high in a strip of 140, so all
        // lose their top and bottom too.
        DrawItem d = image(art.items[(i * 3) % art.items.size()], (260 + i * 220) * s, 1000 * s, 180 * s, 180 * s);
        d.clip = strip;
        l.items.push_back(d);
    }
    for (int i = 0; i < 20; ++i) {
        DrawItem t;
        t.kind = DrawItem::Kind::Text;
        t.text = i % 2 ? "Tidy up! " + std::to_string(i * 37) : "Room " + std::to_string(i);
        t.cx = ux(rng);
        t.cy = uy(rng);
        t.w = 300 * s;
        t.h = 60 * s;
        // Four font sizes, 28, 40, 52 and 64 before scaling, mixed with bold and the three
        // alignments -1, 0 and 1.
        t.fontPx = (28 + (i % 4) * 12) * s;
        t.bold = i % 3 == 0;
        t.align = i % 3 - 1;
        l.items.push_back(t);
    }
    return l;
}

void BM_PresentHeavyFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const DrawList list = heavyFrame(w, h);
    SdlOptions o;
    o.offscreen = true;
    o.width = w;
    o.height = h;
    std::string error;
    auto window = createSdlWindow(o, error);
    // dynamic_cast yields null for a null window as well as for another window type, so the one
    // check below covers both.
    auto* sdl = dynamic_cast<SdlWindow*>(window.get());
    if (!sdl) {
        state.SkipWithError(error.c_str());
        return;
    }
    using clock = std::chrono::steady_clock;
    // The first present meets an empty cache and is timed apart from the loop, so its rasterising
    // does not raise the mean.
    const auto t0 = clock::now();
    window->present(list);
    const auto t1 = clock::now();
    const long first = sdl->rasterisedCount();
    window->present(list);
    // What the second present added to the running count. Zero means that the first one left
    // everything cached.
    const long second = sdl->rasterisedCount() - first;

    double totalMs = 0;
    for (auto _ : state) {
        const auto a = clock::now();
        window->present(list);
        totalMs += std::chrono::duration<double, std::milli>(clock::now() - a).count();
    }
    const double frameMs = totalMs / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["frame_ms"] = frameMs;
    state.counters["budget_%"] = 100.0 * frameMs / kBudgetMs;
    state.counters["first_frame_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    state.counters["raster_first"] = static_cast<double>(first);
    state.counters["raster_second"] = static_cast<double>(second);
    state.counters["items"] = static_cast<double>(list.items.size());
    // Checked after the loop, so the timings were already taken, but the run is still reported as
    // an error.
    if (second != 0) state.SkipWithError("a repeated frame rasterised again");
}

BENCHMARK(BM_PresentHeavyFrame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
