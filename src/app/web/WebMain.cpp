// The game in a browser page. The page's animation frames drive the game in fixed steps, as many as the
// elapsed time holds, so a slow device plays at the same speed. With the driver (?driver=1) the page runs
// no frames of its own: window.tidyrooms.command steps it, one driver command at a time.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "app/Driver.h"
#include "app/Game.h"
#include "app/Host.h"
#include "app/Monkey.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Translations.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebSettings.h"
#include "platform/web/WebWindow.h"
#include "room/play/RoomScene.h"
#include "state/GameData.h"
#include "state/PrefKeys.h"
#include "state/RoomCount.h"

using namespace tr;
using nlohmann::json;

namespace {

constexpr double kStep = 1.0 / 60;
constexpr int kMaxStepsPerFrame = 4;  // after a longer stall the game slows down instead of jumping

struct Page {
    std::unique_ptr<WebSettings> settings;
    std::unique_ptr<WebWindow> window;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<Game> game;  // when not driven, with its host
    std::unique_ptr<Host> host;
    std::unique_ptr<Driver> driver;
    // The monkey run through the driver (the "monkey SEED EVENTS" command), continued from call to call.
    std::unique_ptr<monkey::Session> monkey;
    std::mt19937 monkeyRng;
    unsigned monkeySeed = 0;
    long monkeyEvents = 0;
    double last = -1, acc = 0;
    bool hidden = false;
    // The page's own loop builds the first scene a task after main and draws it once before a page opened
    // hidden or upright stands still; until then the page's word on that waits here.
    bool framed = false;
    bool hiddenAtStart = false;
    Game& g() { return driver ? driver->game() : *game; }
    Host& h() { return driver ? driver->host() : *host; }
};
Page* page = nullptr;

char* copyOut(const std::string& s) {
    char* out = static_cast<char*>(std::malloc(s.size() + 1));
    if (out) std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

bool openInNewTab(const std::string& url) {
    const std::string web = webAddressFor(url);
    if (web.empty()) {
        Log::warn("refused to open " + url + ": it has no web address");
        return false;
    }
    return tr_web_open_url(web.c_str()) != 0;
}

// EVENTS more monkey events through the driver, with the monkey's invariants after each and every save
// copied to storage as after a command; every DRAW-EVERY-th event's frame is drawn on the canvas. A new
// SEED starts a new run.
json runMonkey(Driver& d, unsigned seed, long events, long drawEvery) {
    Page& h = *page;
    if (!h.monkey || seed != h.monkeySeed) {
        h.monkey = std::make_unique<monkey::Session>(d);
        h.monkeyRng.seed(seed);
        h.monkeySeed = seed;
        h.monkeyEvents = 0;
    }
    const double start = emscripten_get_now();
    for (long i = 0; i < events; ++i) {
        const std::string e = h.monkey->next(h.monkeyRng);
        h.monkey->apply(e);
        ++h.monkeyEvents;
        if (h.monkeyEvents % drawEvery == 0 && h.window->hasFrame()) h.window->drawLast();
        h.settings->sync(d.game().prefs);
        if (const std::string what = h.monkey->check(); !what.empty())
            return {{"ok", false},
                    {"error",
                     "seed " + std::to_string(seed) + ", event " + std::to_string(h.monkeyEvents) + " (" + e + "): " + what}};
    }
    return {{"ok", true},
            {"events", h.monkeyEvents},
            {"seconds", (emscripten_get_now() - start) / 1000},
            {"wasmBytes", static_cast<double>(__builtin_wasm_memory_size(0)) * 65536},
            {"artBytes", tr_web_art_bytes()},
            {"scene", d.game().world.sceneName()}};
}

void setHidden(bool hidden) {
    if (hidden == page->hidden) return;
    page->hidden = hidden;
    page->h().pause(hidden);
    if (hidden) page->settings->sync(page->g().prefs);
}

void firstFrameDrawn();

void step() { page->host->frame(static_cast<float>(kStep)); }

EM_BOOL onAnimationFrame(double nowMs, void*) {
    Page& h = *page;
    if (h.hidden) {
        h.last = -1;
        return EM_TRUE;
    }
    if (h.last < 0) h.last = nowMs - kStep * 1000;  // the first animation frame runs one step
    h.acc += std::min(0.25, (nowMs - h.last) / 1000);
    h.last = nowMs;
    int n = 0;
    // A little slack: animation frames at the display's rate would otherwise skip a step now and then.
    while (h.acc >= kStep - 0.002 && n < kMaxStepsPerFrame) {
        step();
        h.acc -= kStep;
        ++n;
    }
    if (n == kMaxStepsPerFrame) h.acc = 0;
    if (n) h.window->drawLast();
    if (!h.framed) firstFrameDrawn();
    h.host->saveWhenDue(nowMs / 1000);
    h.settings->sync(h.g().prefs);
    return EM_TRUE;
}

// What follows the first scene's build: the stored settings merged, links opened in a new tab.
void afterStart() {
    if (!page->game && !page->driver) return;
    page->settings->afterLoad(page->g().prefs);
    // Driven, the page lists what it would open instead of opening tabs (see tidyrooms.opened).
    page->g().device.allowLaunch(true);
    page->g().device.setOpener(openInNewTab);
}

// The first frame is drawn: what the page said about being hidden meanwhile is told now.
void firstFrameDrawn() {
    page->framed = true;
    if (page->hiddenAtStart) setHidden(true);
}

// The page's own loop builds the first scene in a task after the one that made the game, so that neither
// holds a slow device's page for long; its frames start once the scene is there.
void startGame(void*) {
    try {
        page->game->start();
    } catch (const std::exception& e) {
        Log::warn(std::string("tidyrooms: the game cannot start: ") + e.what());
    }
    afterStart();
    emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
}

}  // namespace

extern "C" {

// The page was hidden (another tab, the home screen) or shown again.
// Turned upright counts as hidden: the picture asking to turn the device covers the game.
EMSCRIPTEN_KEEPALIVE void tr_page_visibility(int hidden) {
    if (!page || !(page->game || page->driver)) return;
    if (page->framed)
        setHidden(hidden != 0);
    else
        page->hiddenAtStart = hidden != 0;
}

// The page is going away: what is not saved yet is saved now.
EMSCRIPTEN_KEEPALIVE void tr_page_close() {
    if (!page) return;
    page->g().prefs.save();
    page->settings->sync(page->g().prefs);
}

// One driver command; the answer is one line of JSON (malloc'd, the page frees it).
EMSCRIPTEN_KEEPALIVE char* tr_command(const char* line) {
    json r;
    if (page && (page->game || page->driver) && line && std::strcmp(line, "clock") == 0) {
        // Readable without the driver too: whether the game stands still, for the page's own tests.
        const World& w = page->g().world;
        r = {{"ok", true}, {"time", w.unscaledTime()}, {"timeLeft", GameData::TimeLeft}, {"paused", page->hidden}};
    } else if (!page || !page->driver) {
        r = {{"ok", false}, {"error", "the driver is off: open the page with ?driver=1"}};
    } else {
        const std::string cmd = line ? line : "";
        const auto words = commandWords(cmd);
        const std::string first = words.empty() ? "" : words[0];
        Driver& d = *page->driver;
        if (first == "screenshot") {
            page->window->present(d.game().world.buildDrawList());
            std::string err;
            if (page->window->screenshot("", err))
                r = {{"ok", true}, {"png", page->window->lastPng()}};
            else
                r = {{"ok", false}, {"error", err}};
        } else if (first == "monkey") {
            unsigned long seed = 0;
            long events = 0, drawEvery = 1;
            const auto whole = [&](std::size_t i, auto& out) {  // word i all digits (a sign allowed), in range
                if (i >= words.size()) return false;
                char* end = nullptr;
                errno = 0;
                if constexpr (std::is_unsigned_v<std::remove_reference_t<decltype(out)>>)
                    out = std::strtoul(words[i].c_str(), &end, 10);
                else
                    out = std::strtol(words[i].c_str(), &end, 10);
                return errno == 0 && *end == '\0';
            };
            const bool read = whole(1, seed) && whole(2, events) && (words.size() < 4 || whole(3, drawEvery));
            r = read && events > 0 && events <= 10000000 && drawEvery > 0
                    ? runMonkey(d, static_cast<unsigned>(seed), events, drawEvery)
                    : json{{"ok", false}, {"error", "monkey needs SEED EVENTS [DRAW-EVERY] (events 1 to 10000000)"}};
        } else {
            r = d.handle(cmd);
            if (page->window->hasFrame()) page->window->drawLast();
        }
        page->settings->sync(d.game().prefs);
    }
    return copyOut(r.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // extern "C"

int main(int argc, char** argv) {
    bool driven = false;
    int room = 0;
    int drivenW = 1920, drivenH = 1080;
    std::string key = "tidyrooms-settings";
    GameOptions go;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--driver") {
            driven = true;
        } else if (a == "--window" && more) {
            // The driven canvas's size (benchmarks that place a finger on a tablet's layout).
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 && w >= 64 && h >= 64 && w <= 8192 && h <= 8192) {
                drivenW = w;
                drivenH = h;
            }
        } else if (a == "--prefs" && more) {
            key = argv[++i];
        } else if (a == "--seed" && more) {
            go.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
            go.seeded = true;
        } else if (a == "--verbose") {
            Log::setToStderr(true);  // the game's chatter in the console too
        } else if (a == "--scene" && more) {
            go.firstScene = argv[++i];
        } else if (a == "--room" && more) {
            // Straight into a room (benchmarks), as the desktop's --room.
            room = std::clamp(std::atoi(argv[++i]), 1, rooms::count());
            go.firstScene = "Room";
        }
    }
    setAssetRoot("/assets");
    i18n::useEnvironmentLanguage();  // LANGUAGE comes from the browser's languages (boot.js)
    page = new Page;                 // lives as long as the page
    // Progress that only grows, for merging with another tab's saves.
    page->settings = std::make_unique<WebSettings>(key, MergeRules{{keys::LastLevel}, {keys::FinishedRooms}});
    page->settings->restore();
    go.prefsPath = page->settings->path();
    page->window = driven ? std::make_unique<WebWindow>(drivenW, drivenH) : std::make_unique<WebWindow>();
    page->audio = createWebAudio();
    try {
        if (driven) {
            Log::keepBuffer(true);
            DriverOptions o;
            o.game = go;
            o.hostWindow = page->window.get();
            o.hostAudio = page->audio.get();
            page->driver = std::make_unique<Driver>(o);
        } else {
            page->game = std::make_unique<Game>(go);
            page->host = std::make_unique<Host>(*page->game, *page->window, *page->audio);
            if (room > 0) {
                GameData::CurrentLevel = room;
                RoomScene::selectedRoom = room;
            }
        }
    } catch (const std::exception& e) {
        Log::warn(std::string("tidyrooms: the game cannot start: ") + e.what());
    }
    if (page->game && page->host) {
        emscripten_async_call(startGame, nullptr, 0);
    } else {
        afterStart();
        firstFrameDrawn();
    }
    return 0;
}
