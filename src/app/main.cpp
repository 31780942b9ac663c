// tidyrooms: the game, its screenshot mode and its automation driver.
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/Driver.h"
#include "app/Game.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlWindow.h"
#include "room/play/RoomScene.h"
#include "state/GameData.h"

using namespace tr;

namespace {

const auto g_started = std::chrono::steady_clock::now();

std::atomic<bool> g_stop{false};
extern "C" void onStopSignal(int) { g_stop = true; }

const char* kHelp =
    "Usage: tidyrooms [options]\n"
    "A room-tidying game for young children.\n\n"
    "  --window WxH        window size in pixels (default 1280x720)\n"
    "  --fullscreen        start in full screen (F11 toggles)\n"
    "  --prefs FILE        settings file (default: the user's data folder)\n"
    "  --seed N            seed for the random choices\n"
    "  --log FILE          write the debug log to FILE (default: tidyrooms.log in the user's state folder)\n"
    "  --verbose           also print the debug log on the terminal\n"
    "  --scene NAME        first scene (default: Intro)\n"
    "  --room N            start in room N (1 to 8)\n"
    "  --first-frame-time  print how long after start the first frame was shown\n"
    "  --screenshot FILE   run for --after seconds, write that frame as PNG and exit\n"
    "  --after SECONDS     see --screenshot (default 3)\n"
    "  --headless          run without a window for --after seconds, then exit\n"
    "  --driver            read driver commands on standard input (headless unless --window)\n"
    "  --fps N             frames per second of the simulated clock (default 60)\n"
    "  --help, --version\n";

struct Cli {
    GameOptions game;
    int w = 1280, h = 720;
    bool windowGiven = false, fullscreen = false, driver = false, headless = false, verbose = false, firstFrameTime = false;
    int room = 0;
    std::string screenshot, log;
    double after = 3;
    float fps = 60;
};

bool parseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    try {
        w = std::stoi(s.substr(0, x));
        h = std::stoi(s.substr(x + 1));
    } catch (...) {
        return false;
    }
    return w >= 64 && h >= 64 && w <= 16384 && h <= 16384;
}

int usageError(const std::string& msg) {
    std::cerr << "tidyrooms: " << msg << "\nTry 'tidyrooms --help'.\n";
    return 2;
}

int runDriver(const Cli& cli) {
    Log::setToStderr(true);
    Log::keepBuffer(true);
    DriverOptions o;
    o.game = cli.game;
    o.fps = cli.fps;
    o.window = cli.windowGiven;
    if (cli.windowGiven) {
        o.width = cli.w;
        o.height = cli.h;
    }
    std::unique_ptr<Driver> d;
    try {
        d = std::make_unique<Driver>(o);
    } catch (const std::exception& e) {
        std::cout << nlohmann::json{{"ok", false}, {"error", e.what()}}.dump() << std::endl;
        return 1;
    }
    std::string line;
    while (!d->quit() && std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::cout << d->handle(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    }
    if (!d->quit()) d->game().world.notifyQuit();
    return 0;
}

int runGame(const Cli& cli) {
    const bool shot = !cli.screenshot.empty();
    const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!shot && !cli.headless && !haveDisplay) {
        std::cerr << "tidyrooms: no display found; run it in a desktop session, or use --headless, --driver or "
                     "--screenshot FILE to run without one.\n";
        return 3;
    }
    Game game(cli.game);
    if (!game.prefsError.empty()) {
        std::cerr << "tidyrooms: " << game.prefsError << "\n";
        return 2;
    }
    World& w = game.world;
    std::unique_ptr<Window> window;
    std::unique_ptr<AudioDevice> audio;
    if (!cli.headless) {
        SdlOptions so;
        so.width = cli.w;
        so.height = cli.h;
        so.fullscreen = cli.fullscreen;
        so.offscreen = shot && !haveDisplay;
        so.paceFps = cli.fps;  // a still screen sleeps out each tick
        std::string err;
        window = createSdlWindow(so, err);
        if (!window && shot) {
            so.offscreen = true;
            window = createSdlWindow(so, err);
        }
        if (!window) {
            std::cerr << "tidyrooms: " << err << "\n";
            return 3;
        }
        int ww = 0, wh = 0;
        window->size(ww, wh);
        w.setScreenSize(ww, wh);
        w.setWindow(window.get());
        if (!so.offscreen) {
            std::string note;
            audio = createSdlAudio(note);
            if (!note.empty()) Log::warn(note);
            w.setAudio(audio.get());
        }
    }
    game.device.allowLaunch(!shot && !cli.headless);  // store links open only for a real player
    if (cli.room > 0) {
        GameData::CurrentLevel = cli.room;
        RoomScene::selectedRoom = cli.room;
    }
    game.start();
    const bool realTime = window && window->realTime();
    const double step = 1.0 / cli.fps;
    auto last = std::chrono::steady_clock::now();
    auto lastSave = last;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    bool running = true;
    while (running && !g_stop) {
        if (window) {
            std::vector<PlatformEvent> evs;
            window->poll(evs);
            for (const auto& e : evs) switch (e.kind) {
                    case PlatformEvent::Kind::PointerDown:
                    case PlatformEvent::Kind::PointerMove:
                    case PlatformEvent::Kind::PointerUp: w.queuePointer(e.kind, e.x, e.y); break;
                    case PlatformEvent::Kind::Back: w.pressBack(); break;
                    case PlatformEvent::Kind::Paused:
                        w.notifyPause(true);
                        game.prefs.save();
                        break;
                    case PlatformEvent::Kind::Resumed: w.notifyPause(false); break;
                    case PlatformEvent::Kind::Resized: w.setScreenSize(e.w, e.h); break;
                    case PlatformEvent::Kind::Quit: running = false; break;
                    default: break;
                }
        }
        if (!running) break;
        float dt = static_cast<float>(step);
        if (realTime) {
            const auto now = std::chrono::steady_clock::now();
            dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
            last = now;
        }
        w.runFrame(dt);
        if (cli.firstFrameTime && w.frameCount() == 1) {
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_started).count();
            std::cout << "first frame shown " << static_cast<long>(std::lround(ms)) << " ms after start" << std::endl;
        }
        if ((shot || cli.headless) && w.unscaledTime() >= cli.after) break;
        // Progress reaches the disk within seconds even if the app is killed later.
        if (realTime && game.prefs.dirty() && std::chrono::steady_clock::now() - lastSave > std::chrono::seconds(5)) {
            game.prefs.save();
            lastSave = std::chrono::steady_clock::now();
        }
    }
    int rc = 0;
    if (shot) {
        std::string err;
        if (!window->screenshot(cli.screenshot, err)) {
            std::cerr << "tidyrooms: screenshot failed: " << err << "\n";
            rc = 1;
        }
    }
    w.setWindow(nullptr);
    w.notifyQuit();
    w.setAudio(nullptr);  // the sources outlive the device: the world is torn down after it
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    Cli cli;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::cout << kHelp;
            return 0;
        } else if (a == "--version") {
            std::cout << "tidyrooms " << TIDYROOMS_VERSION << "\n";
            return 0;
        } else if (a == "--window") {
            if (!next(v) || !parseSize(v, cli.w, cli.h)) return usageError("--window needs WxH, for example 1280x720");
            cli.windowGiven = true;
        } else if (a == "--fullscreen") {
            cli.fullscreen = true;
        } else if (a == "--prefs") {
            if (!next(cli.game.prefsPath)) return usageError("--prefs needs a file");
        } else if (a == "--seed") {
            try {
                if (!next(v)) throw 0;
                cli.game.seed = static_cast<unsigned>(std::stoul(v));
                cli.game.seeded = true;
            } catch (...) {
                return usageError("--seed needs a number");
            }
        } else if (a == "--log") {
            if (!next(cli.log)) return usageError("--log needs a file");
        } else if (a == "--scene") {
            if (!next(cli.game.firstScene)) return usageError("--scene needs a name");
        } else if (a == "--room") {
            try {
                if (!next(v)) throw 0;
                cli.room = std::stoi(v);
                if (cli.room < 1 || cli.room > 8) throw 0;
            } catch (...) {
                return usageError("--room needs a room number from 1 to 8");
            }
            cli.game.firstScene = "Room";
        } else if (a == "--first-frame-time") {
            cli.firstFrameTime = true;
        } else if (a == "--screenshot") {
            if (!next(cli.screenshot)) return usageError("--screenshot needs a file");
        } else if (a == "--after") {
            try {
                if (!next(v)) throw 0;
                cli.after = std::stod(v);
            } catch (...) {
                return usageError("--after needs seconds");
            }
        } else if (a == "--fps") {
            try {
                if (!next(v)) throw 0;
                cli.fps = std::stof(v);
                if (cli.fps < 1 || cli.fps > 1000) throw 0;
            } catch (...) {
                return usageError("--fps needs a number from 1 to 1000");
            }
        } else if (a == "--driver") {
            cli.driver = true;
        } else if (a == "--headless") {
            cli.headless = true;
        } else if (a == "--verbose") {
            cli.verbose = true;
        } else {
            return usageError("unknown option " + a);
        }
    }
    if (!assetRootUsable()) {
        std::string looked;
        for (const auto& c : assetCandidates()) looked += (looked.empty() ? "" : ", ") + c;
        std::cerr << "tidyrooms: the game's data folder was not found (looked in " << looked
                  << "); set TIDYROOMS_ASSETS to the folder that holds scenes/\n";
        return 2;
    }
    Log::setToStderr(cli.verbose);
    // The driver's own runs keep no log file unless asked: its lines go to its snapshots.
    if (!cli.log.empty())
        Log::setFile(cli.log);
    else if (!cli.driver)
        if (const std::string f = Log::defaultFile(); !f.empty()) Log::setFile(f);
    if (!Resources().hasScene(cli.game.firstScene)) {
        std::cerr << "tidyrooms: no scene named " << cli.game.firstScene << " under the game's data folder\n";
        return 2;
    }
    return cli.driver ? runDriver(cli) : runGame(cli);
}
