// settings_kill: kills a writer of the settings file at random moments (SIGKILL, so nothing is tidied up)
// and checks after each kill that the file reads back whole and that no saved progress went back.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/Log.h"
#include "platform/Prefs.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    int kills = 200;
    unsigned seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--kills") kills = std::atoi(argv[i + 1]);
        if (a == "--seed") seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    }
    tr::Log::setToStderr(false);
    const fs::path dir = fs::temp_directory_path() / ("tidyrooms-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "settings.json").string();
    std::mt19937 rng(seed);
    int confirmed = 0;
    for (int k = 0; k < kills; ++k) {
        int fds[2];
        if (::pipe(fds) != 0) return 2;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            tr::Prefs p(file);
            std::string why;
            if (!p.lock(why) || !p.load().empty()) ::_exit(3);
            int n = p.GetInt("n");
            std::mt19937 r(seed + static_cast<unsigned>(k));
            for (;;) {
                p.SetInt("n", ++n);
                p.SetInt("LastLevel", 1 + n % 8);
                p.SetString("pad", std::string(r() % 20000, static_cast<char>('a' + n % 26)));
                if (!p.save()) ::_exit(4);
                if (::write(fds[1], "s", 1) != 1) ::_exit(5);
            }
        }
        ::close(fds[1]);
        // Let it finish a few saves, then kill it somewhere inside the next one (or between two).
        const int wait = static_cast<int>(rng() % 4);
        char c;
        for (int i = 0; i < wait && ::read(fds[0], &c, 1) == 1; ++i) ++confirmed;
        for (unsigned i = rng() % 400000; i > 0; --i) asm volatile("" ::: "memory");  // a busy moment, not a sleep
        ::kill(pid, SIGKILL);
        int st = 0;
        ::waitpid(pid, &st, 0);
        while (::read(fds[0], &c, 1) == 1) ++confirmed;
        ::close(fds[0]);
        if (!WIFSIGNALED(st)) {
            std::fprintf(stderr, "settings_kill: the writer ended by itself (status %d) before kill %d\n", st, k + 1);
            return 1;
        }
        tr::Prefs check(file);
        const std::string line = check.load();
        if (!line.empty()) {
            std::fprintf(stderr, "settings_kill: after kill %d the file does not read back: %s\n", k + 1, line.c_str());
            return 1;
        }
        const int n = check.GetInt("n");
        // One save may have landed without its confirmation getting out.
        if (n < confirmed || n > confirmed + 1) {
            std::fprintf(stderr, "settings_kill: after kill %d the file holds save %d, %d were confirmed\n", k + 1, n, confirmed);
            return 1;
        }
        confirmed = n;
    }
    int left = 0;
    for (const auto& e : fs::directory_iterator(dir))
        left += e.path().filename() != "settings.json" && e.path().filename() != "settings.json.lock";
    fs::remove_all(dir);
    std::printf(
        "settings_kill: %d kills at random moments, %d saves confirmed; the file read back whole every time "
        "and never lost a confirmed save (%d stray files)\n",
        kills, confirmed, left);
    return left <= 1 ? 0 : 1;
}
