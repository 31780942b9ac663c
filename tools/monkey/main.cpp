// monkey: the seeded soak. Each seed runs in a child process, so that a crash (or a sanitizer's report) is
// caught like a broken invariant; the failing list is then cut down by replaying candidates in more children,
// and the seed and the shortest list found are printed as driver commands.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/Monkey.h"
#include "platform/Log.h"
#include "ui/MenuManager.h"

namespace fs = std::filesystem;
using namespace tr;

namespace {

const char* kHelp =
    "Usage: monkey [--seed N]... [--events N] [--budget N] [--events-to FILE]\n"
    "Feeds N random events per seed (default 10000; seeds default to 1) into the game and checks its\n"
    "invariants after each; on a crash or a broken invariant prints the seed and the shortest event list\n"
    "that repeats it, as commands for tidyrooms --driver.\n"
    "  --events-to FILE    also write the events of the run to FILE\n"
    "  --self-test-crash   crash on purpose when the pause pop-up opens (checks the crash path)\n";

monkey::Check g_extra;

std::string scratch(const std::string& what) {
    return (fs::temp_directory_path() / ("tidyrooms-monkey-" + std::to_string(::getpid()) + "-" + what + ".json")).string();
}

// Runs fn in a child; returns its wait status. The child's standard error goes away when quiet.
template <class F>
int inChild(F fn, bool quiet) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (quiet) std::freopen("/dev/null", "w", stderr);
        ::_exit(fn());
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    return st;
}

std::string describe(int st) {
    if (WIFSIGNALED(st)) return std::string("crashed (") + strsignal(WTERMSIG(st)) + ")";
    if (WIFEXITED(st) && WEXITSTATUS(st) == 1) return "broke an invariant";
    return "crashed (exit status " + std::to_string(WIFEXITED(st) ? WEXITSTATUS(st) : -1) + ")";
}

std::string g_eventsTo;  // where to write the events of a run, for replaying them elsewhere

int soak(unsigned seed, long events, int budget) {
    // The child streams each event before applying it, then one closing line: "#ok SECONDS" or "#fail WHAT".
    int fds[2];
    if (::pipe(fds) != 0) return 2;
    const std::string prefs = scratch("seed" + std::to_string(seed));
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        FILE* out = ::fdopen(fds[1], "w");
        const auto t0 = std::chrono::steady_clock::now();
        const monkey::Result r = monkey::run(seed, events, prefs, g_extra, [&](const std::string& e) {
            std::fputs(e.c_str(), out);
            std::fputc('\n', out);
            std::fflush(out);  // out before it is applied: a crash must not take it with it
        });
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (r.failed)
            std::fprintf(out, "#fail %s\n", r.what.c_str());
        else
            std::fprintf(out, "#ok %.3f\n", secs);
        std::fclose(out);
        ::_exit(r.failed ? 1 : 0);
    }
    ::close(fds[1]);
    FILE* in = ::fdopen(fds[0], "r");
    monkey::Events list;
    std::string closing;
    {
        std::string line;
        char buf[4096];
        while (std::fgets(buf, sizeof buf, in)) {
            line += buf;
            if (line.back() != '\n') continue;
            line.pop_back();
            if (line.rfind("#", 0) == 0)
                closing = line;
            else
                list.push_back(line);
            line.clear();
        }
    }
    std::fclose(in);
    int st = 0;
    ::waitpid(pid, &st, 0);
    std::error_code ec;
    fs::remove(prefs, ec);
    if (!g_eventsTo.empty())
        if (FILE* f = std::fopen(g_eventsTo.c_str(), "w")) {
            for (const auto& e : list) std::fprintf(f, "%s\n", e.c_str());
            std::fclose(f);
        }
    if (WIFEXITED(st) && WEXITSTATUS(st) == 0 && closing.rfind("#ok ", 0) == 0) {
        const double secs = std::atof(closing.c_str() + 4);
        std::printf("monkey: seed %u: %ld events in %.2f s (%.0f events/s), every invariant held\n", seed, events, secs,
                    secs > 0 ? static_cast<double>(events) / secs : 0.0);
        return 0;
    }
    if (closing.rfind("#fail ", 0) == 0)
        std::printf("monkey: seed %u broke an invariant at event %zu: %s\n", seed, list.size(), closing.c_str() + 6);
    else
        std::printf("monkey: seed %u %s at event %zu\n", seed, describe(st).c_str(), list.size());
    std::fflush(stdout);
    // Shortest list: a candidate fails when its replay crashes or breaks an invariant.
    const std::string rp = scratch("replay");
    auto fails = [&](const monkey::Events& e) {
        const int s = inChild([&] { return monkey::replay(e, rp, nullptr, g_extra) >= 0 ? 1 : 0; }, true);
        return !(WIFEXITED(s) && WEXITSTATUS(s) == 0);
    };
    const monkey::Events shortest = monkey::minimise(list, fails, budget);
    fs::remove(rp, ec);
    std::printf("monkey: seed %u: the shortest list found that repeats it (%zu events; replay with tidyrooms --driver):\n", seed,
                shortest.size());
    for (const auto& e : shortest) std::printf("  %s\n", e.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<unsigned> seeds;
    long events = 10000;
    int budget = 300;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        char* end = nullptr;
        if (a == "--help") {
            std::cout << kHelp;
            return 0;
        }
        if (a == "--self-test-crash") {
            g_extra = [](Game&) -> std::string {
                if (MenuManager::activeMenu == "PopUpPause") std::abort();
                return "";
            };
            continue;
        }
        const long long n = v ? std::strtoll(v, &end, 10) : -1;
        const bool number = v && *v && end && *end == '\0' && n >= 0;
        if (a == "--seed" && number && n <= 4294967295LL)
            seeds.push_back(static_cast<unsigned>(n));
        else if (a == "--events" && number && n >= 1 && n <= 1000000000LL)
            events = static_cast<long>(n);
        else if (a == "--budget" && number && n <= 100000)
            budget = static_cast<int>(n);
        else if (a == "--events-to" && v && *v)
            g_eventsTo = v;
        else {
            std::cerr << "monkey: bad option " << a << (v ? std::string(" ") + v : "") << "\n" << kHelp;
            return 2;
        }
        ++i;
    }
    if (seeds.empty()) seeds.push_back(1);
    Log::setToStderr(false);
    Log::keepBuffer(false);
    int rc = 0;
    for (unsigned s : seeds) rc |= soak(s, events, budget);
    return rc;
}
