// tidyrooms: the game, its screenshot mode and its automation driver.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Driver.h"
#include "app/Game.h"
#include "app/Host.h"
#include "platform/Log.h"
#include "platform/NullBackend.h"
#include "platform/Paths.h"
#include "platform/Translations.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlWindow.h"
#include "room/play/RoomScene.h"
#include "state/GameData.h"
#include "state/RoomCount.h"

using namespace tr;

namespace {

const auto g_started = std::chrono::steady_clock::now();

volatile std::sig_atomic_t g_stop = 0;
extern "C" void onStopSignal(int) { g_stop = 1; }

// Installed before anything is loaded, so that a stop asked for at any moment ends with a save. Without
// SA_RESTART a read of the driver's input returns, and the loop sees the stop.
void catchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    // The terminal closing, a quit key, a user signal or an alarm all end the game as a stop does.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) sigaction(sig, &sa, nullptr);
    // A reader that went away or a file-size limit is a failed write, answered where it happens, not a death
    // that loses the last change.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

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
    "  --room N            start in room N (1 to {rooms})\n"
    "  --first-frame-time  print how long after start the first frame was shown\n"
    "  --plain-frames      draw every frame afresh (to compare with the usual redrawing of changes only)\n"
    "  --screenshot FILE   run for --after seconds, write that frame as PNG and exit\n"
    "  --after SECONDS     see --screenshot (default 3)\n"
    "  --headless          run without a window for --after seconds, then exit\n"
    "  --driver            read driver commands on standard input (headless unless --window)\n"
    "  --fps N             frames per second of the simulated clock (default 60)\n"
    "  --help, --version\n";

struct Cli {
    GameOptions game;
    int w = 1280, h = 720;
    bool windowGiven = false, fullscreen = false, driver = false, headless = false, verbose = false, firstFrameTime = false,
         plainFrames = false;
    int room = 0;
    std::string screenshot, log;
    double after = 3;
    float fps = 60;
};

// Whole-string number parsing: "12abc", " 12", "nan", "inf" and out-of-range values are all refused.
// Digits only; a value past 64 bits is out of range like any other, never an exception.
bool parseLong(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= lo && out <= hi;
}
bool parseReal(const std::string& s, double lo, double hi, double& out) {
    // Decimal only: strtod would also take hex ("0x10"), "nan", "inf" and leading blanks.
    if (s.empty() || s.size() > 32 || s.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
    try {
        std::size_t n = 0;
        out = std::stod(s, &n);
        return n == s.size() && std::isfinite(out) && out >= lo && out <= hi;
    } catch (...) {
        return false;
    }
}

bool parseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    long long a = 0, b = 0;
    if (x == std::string::npos || !parseLong(s.substr(0, x), 64, 16384, a) || !parseLong(s.substr(x + 1), 64, 16384, b))
        return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// A file the game is to write or read: not empty, not an option by mistake, short enough for the system.
std::string fileProblem(const std::string& v) {
    if (v.empty()) return "is empty";
    if (v[0] == '-') return "looks like an option (" + v.substr(0, 40) + "); give a file name";
    if (v.size() >= PATH_MAX) return "is longer than the system allows for a path";
    std::size_t part = 0;
    for (char c : v) {
        part = c == '/' ? 0 : part + 1;
        if (part > NAME_MAX) return "has a part longer than the system allows for a file name";
    }
    return "";
}

int usageError(const std::string& msg) {
    std::cerr << "tidyrooms: " << msg << "\nTry 'tidyrooms --help'.\n";
    return 2;
}

int runDriver(const Cli& cli) {
    Log::setToStderr(true);
    Log::keepBuffer(true);
    if (std::string err; cli.windowGiven && !sdlDisplayUsable(err)) {
        std::cerr << "tidyrooms: " << err << "\n";
        return 2;
    }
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
    bool unheard = false;
    while (!d->quit() && !g_stop && std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::cout << d->handle(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
        if (!std::cout) {
            // Nobody reads the answers any more: end, with the exit save below.
            std::cerr << "tidyrooms: cannot write the driver's answers (" << std::strerror(errno) << "); saving and ending\n";
            unheard = true;
            break;
        }
    }
    if (!d->quit()) d->game().world.notifyQuit();
    return unheard ? 1 : 0;
}

int runGame(const Cli& cli) {
    const bool shot = !cli.screenshot.empty();
    const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    // Before the settings are claimed: a start that cannot be seen must not hold them against the next one.
    if (std::string err; !shot && !cli.headless && !sdlDisplayUsable(err)) {
        std::cerr << "tidyrooms: " << err << "\n";
        return 2;
    }
    Game game(cli.game);
    if (!game.prefsError.empty()) {
        std::cerr << "tidyrooms: " << game.prefsError << "\n";
        return 2;
    }
    World& w = game.world;
    std::unique_ptr<Window> window;
    std::unique_ptr<AudioDevice> audio;
    if (cli.headless) {
        window = std::make_unique<NullWindow>();
    } else {
        SdlOptions so;
        so.width = cli.w;
        so.height = cli.h;
        so.fullscreen = cli.fullscreen;
        so.offscreen = shot && !haveDisplay;
        so.paceFps = cli.fps;  // a still screen sleeps out each tick
        so.reuseFrames = !cli.plainFrames;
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
        if (!so.offscreen) {
            std::string note;
            audio = createSdlAudio(note);
            if (!note.empty()) Log::warn(note);
        }
    }
    if (!audio) audio = std::make_unique<NullAudio>();
    Host host(game, *window, *audio);
    game.device.allowLaunch(!shot && !cli.headless);  // store links open only for a real player
    if (cli.room > 0) {
        GameData::CurrentLevel = cli.room;
        RoomScene::selectedRoom = cli.room;
    }
    game.start();
    const bool realTime = window->realTime();
    const double step = 1.0 / cli.fps;
    const auto started = std::chrono::steady_clock::now();
    auto last = started;
    bool running = true;
    while (running && !g_stop) {
        float dt = static_cast<float>(step);
        if (realTime) {
            const auto now = std::chrono::steady_clock::now();
            dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
            last = now;
        }
        if (!host.frame(dt)) break;
        if (cli.firstFrameTime && w.frameCount() == 1) {
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_started).count();
            std::cout << "first frame shown " << static_cast<long>(std::lround(ms)) << " ms after start" << std::endl;
        }
        if ((shot || cli.headless) && w.unscaledTime() >= cli.after) break;
        // Progress reaches the disk within seconds even if the app is killed later.
        if (realTime) host.saveWhenDue(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    int rc = 0;
    if (shot) {
        std::string err;
        if (!window->screenshot(cli.screenshot, err)) {
            std::cerr << "tidyrooms: screenshot failed: " << err << "\n";
            rc = 1;
        }
    }
    w.clearWindow();
    w.notifyQuit();
    return rc;  // the host lets go of the sound device before it goes; the world's sources outlive both
}

}  // namespace

int main(int argc, char** argv) {
    catchStopSignals();
    Cli cli;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::string v;
        const bool hasValue = i + 1 < argc;
        if (hasValue) v = argv[i + 1];
        // Options that take a value: each says what it needs when the value is missing or wrong.
        auto take = [&]() -> bool {
            if (!hasValue) return false;
            ++i;
            return true;
        };
        if (a == "--help" || a == "-h") {
            std::string help = kHelp;
            help.replace(help.find("{rooms}"), 7, std::to_string(rooms::count()));
            std::cout << help;
            return 0;
        } else if (a == "--version") {
            std::cout << "tidyrooms " << TIDYROOMS_VERSION << "\n";
            return 0;
        } else if (a == "--window") {
            if (!take() || !parseSize(v, cli.w, cli.h))
                return usageError("--window needs WxH with both from 64 to 16384, for example 1280x720");
            cli.windowGiven = true;
        } else if (a == "--fullscreen") {
            cli.fullscreen = true;
        } else if (a == "--prefs" || a == "--log" || a == "--screenshot") {
            if (!take()) return usageError(a + " needs a file");
            if (const std::string why = fileProblem(v); !why.empty()) return usageError("the file given to " + a + " " + why);
            (a == "--prefs" ? cli.game.prefsPath : a == "--log" ? cli.log : cli.screenshot) = v;
        } else if (a == "--seed") {
            long long n = 0;
            if (!take() || !parseLong(v, 0, 4294967295LL, n))
                return usageError("--seed needs a whole number from 0 to 4294967295");
            cli.game.seed = static_cast<unsigned>(n);
            cli.game.seeded = true;
        } else if (a == "--scene") {
            if (!take()) return usageError("--scene needs a name");
            if (v.empty() || v.size() > 64 || !std::all_of(v.begin(), v.end(), [](char c) {
                    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
                }))
                return usageError("--scene needs a scene name of up to 64 letters, digits, '-' or '_'");
            cli.game.firstScene = v;
        } else if (a == "--room") {
            long long n = 0;
            if (!take() || !parseLong(v, 1, rooms::count(), n))
                return usageError("--room needs a room number from 1 to " + std::to_string(rooms::count()));
            cli.room = static_cast<int>(n);
            cli.game.firstScene = "Room";
        } else if (a == "--first-frame-time") {
            cli.firstFrameTime = true;
        } else if (a == "--plain-frames") {
            cli.plainFrames = true;
        } else if (a == "--after") {
            if (!take() || !parseReal(v, 0, 86400, cli.after)) return usageError("--after needs seconds from 0 to 86400");
        } else if (a == "--fps") {
            double f = 0;
            if (!take() || !parseReal(v, 1, 1000, f)) return usageError("--fps needs a number from 1 to 1000");
            cli.fps = static_cast<float>(f);
        } else if (a == "--driver") {
            cli.driver = true;
        } else if (a == "--headless") {
            cli.headless = true;
        } else if (a == "--verbose") {
            cli.verbose = true;
        } else {
            return usageError("unknown option " + a.substr(0, 60));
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
    i18n::useEnvironmentLanguage();
    if (!Resources().hasScene(cli.game.firstScene)) {
        std::cerr << "tidyrooms: no scene named " << cli.game.firstScene << " under the game's data folder\n";
        return 2;
    }
    return cli.driver ? runDriver(cli) : runGame(cli);
}
