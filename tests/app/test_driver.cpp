// The driver protocol, through the real program: commands on standard input, one JSON line out for each.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Prefs.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// What one run of the program left behind. `err` is kept whole while `out` is cut into lines,
// since a test counts answers by line but searches errors as text. `status` is the raw wait
// status, to be read with WIFEXITED and WEXITSTATUS; it stays -1 if the program could not be
// started.
struct Output {
    std::vector<std::string> out;  // standard output, by line
    std::string err;
    int status = -1;
    // Parsing with exceptions off turns a malformed line into a discarded value instead of
    // throwing, and that value keeps its place: answer i is always the parse of out[i].
    std::vector<json> answers() const {
        std::vector<json> v;
        for (const auto& l : out) v.push_back(json::parse(l, nullptr, false));
        return v;
    }
};

// Gives each test a directory of its own and two ways to start the program. run() feeds a finished
// script and returns when the program has ended; spawn() leaves it running, for tests that must
// signal it, cut its output or limit its files midway.
class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep tests running side by side in separate processes
        // apart. Anything left under the same name is removed first, so old settings cannot leak
        // in.
        dir_ = fs::temp_directory_path() / ("tidyrooms-driver-" + std::string(t->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // SetUp only makes the directory, so a test starts with no settings file unless it writes one
    // here itself.
    std::string prefs() const { return (dir_ / "settings.json").string(); }

    // Runs the program with `args` (the driver on this test's settings file when empty), `commands` on its input.
    Output run(const std::string& commands, const std::string& args = "") {
        // Both files are overwritten by the next run() in the same test, whereas the settings file
        // beside them carries over.
        const fs::path in = dir_ / "commands.txt", err = dir_ / "stderr.txt";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the shell opens it as input.
        std::ofstream(in) << commands;
        // The dummy drivers let SDL start without a display or sound device. Errors go to a file
        // because popen reads back a single stream. `args` is pasted in as shell text, so callers
        // quote their own values, as in --prefs ''.
        const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(TIDYROOMS_BIN) + "' " +
                                (args.empty() ? "--driver --prefs '" + prefs() + "'" : args) + " < '" + in.string() + "' 2> '" +
                                err.string() + "'";
        Output r;
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) {
            ADD_FAILURE() << "cannot start " << cmd;
            return r;
        }
        std::string line;
        char buf[65536];
        // One fgets call gives at most 65535 characters, so a long answer comes in pieces and is
        // joined until its newline arrives. A line of 100000 characters plus newline takes two
        // reads: 65535, then 34466.
        while (std::fgets(buf, sizeof buf, p)) {
            line += buf;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
                r.out.push_back(line);
                line.clear();
            }
        }
        // A last line with no newline still counts as output, so stray text at the end shows up in
        // the line counts.
        if (!line.empty()) r.out.push_back(line);
        // pclose waits for the command to end, so the error file is complete when it is read
        // below.
        r.status = ::pclose(p);
        std::ifstream e(err);
        std::stringstream ss;
        ss << e.rdbuf();
        r.err = ss.str();
        return r;
    }

    // The program started directly (no shell between), with pipes to its input and output.
    struct Child {
        pid_t pid = -1;
        FILE* in = nullptr;
        FILE* out = nullptr;
        // The newline stays on the returned text, so a blank line is "\n" and an empty string
        // means end of output or no stream. The loops that read until empty depend on this.
        std::string line() {
            char buf[1 << 16];
            return out && std::fgets(buf, sizeof buf, out) ? std::string(buf) : std::string();
        }
        // Sends `sig`, then collects the exit status. The signal goes before the input is closed;
        // the other way round, the end of input could be what stops the program. With 0, kill
        // sends nothing, which suits a program already told to quit.
        int stop(int sig) {
            ::kill(pid, sig);
            if (in) std::fclose(in);
            while (!line().empty()) {
            }  // read to the end, so that it never waits on a full pipe
            int st = 0;
            ::waitpid(pid, &st, 0);
            if (out) std::fclose(out);
            return st;
        }
    };
    // `fileLimit`: bytes any file the program writes may hold (0: no limit).
    Child spawn(const std::vector<std::string>& args, bool withErrors = false, rlim_t fileLimit = 0) {
        // In each pair, index 0 is the reading end and index 1 the writing end: the test writes to
        // toKid[1], the program reads toKid[0], and fromKid runs the other way.
        int toKid[2], fromKid[2];
        Child c;
        if (::pipe(toKid) != 0 || ::pipe(fromKid) != 0) return c;
        c.pid = ::fork();
        // The new process does not leave this branch: it becomes the program or, if that fails,
        // exits with 127. _exit skips the cleanup and buffered output copied from the test
        // process.
        if (c.pid == 0) {
            ::dup2(toKid[0], 0);
            ::dup2(fromKid[1], 1);
            // Errors then share the pipe with normal output, and line() returns both in the order
            // written. Without this they go wherever the test's own errors go.
            if (withErrors) ::dup2(fromKid[1], 2);
            ::close(toKid[1]);
            ::close(fromKid[0]);
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            // Set after the fork, the limit binds the new process and not the test; it survives
            // execv. With soft and hard limit equal, an ordinary process cannot raise it again.
            if (fileLimit > 0) {
                const rlimit lim{fileLimit, fileLimit};
                ::setrlimit(RLIMIT_FSIZE, &lim);
            }
            // execv wants the program path first and a null pointer last. The pointers lead into
            // `args`, which stays alive until the process image is replaced.
            std::vector<char*> argv{const_cast<char*>(TIDYROOMS_BIN)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(TIDYROOMS_BIN, argv.data());
            ::_exit(127);
        }
        ::close(toKid[0]);
        ::close(fromKid[1]);
        // The program's ends were closed here first: were fromKid[1] still open in the test,
        // line() would wait forever instead of seeing the end of output. `in` is buffered, so
        // commands need an fflush to arrive.
        c.in = ::fdopen(toKid[1], "w");
        c.out = ::fdopen(fromKid[0], "r");
        return c;
    }

    fs::path dir_;
};

}  // namespace

TEST_F(Driver, SnapshotThenQuit) {
    const Output r = run("snapshot\nquit\n");
    ASSERT_EQ(r.out.size(), 2u) << r.err;
    const auto a = r.answers();
    EXPECT_EQ(a[0].value("ok", false), true);
    EXPECT_EQ(a[0].value("scene", ""), "Intro");
    for (const char* k : {"time", "frame", "state", "prefs", "sounds", "log", "objects"}) EXPECT_TRUE(a[0].contains(k)) << k;
    // Compared whole, so the answer to quit must carry nothing besides ok.
    EXPECT_EQ(a[1], (json{{"ok", true}}));
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
    EXPECT_TRUE(fs::exists(prefs()));  // quit saves the settings
}

TEST_F(Driver, BadCommandsAnswerWithAnErrorAndTheDriverGoesOn) {
    // Covers unknown commands, missing arguments, text where a number belongs, values out of range
    // and names that do not exist. Rooms run from 1 to 8, so 0 and 9 test both edges.
    const char* bad[] = {"frobnicate", "advance",    "advance soon", "advance -1",  "advance nan",     "room",
                         "room two",   "room 0",     "room 9",       "load",        "load Attic",      "tap",
                         "tap Nobody", "tap 10,x",   "down Nobody",  "drag 1,1",    "drag 1,1 Nobody", "drag 1,1 2,2 x",
                         "pref-int",   "pref-int K", "pref-int K v", "find Nobody", "screenshot"};
    std::string in;
    for (const char* b : bad) in += std::string(b) + "\n";
    in += "\n   \nsnapshot\nquit\n";  // blank lines get no answer
    const Output r = run(in);
    const auto a = r.answers();
    // The 23 bad commands plus snapshot and quit make 25 answers. One answer to a blank line would
    // break the count.
    ASSERT_EQ(a.size(), std::size(bad) + 2) << r.err;
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        // The default is the failing value, so an answer without "ok" does not pass as a refusal.
        // Checks for success use false for the same reason.
        EXPECT_EQ(a[i].value("ok", true), false) << bad[i];
        EXPECT_FALSE(a[i].value("error", "").empty()) << bad[i];
    }
    EXPECT_EQ(a[std::size(bad)].value("ok", false), true);
    // Still the starting scene: none of the refused load and room commands changed it.
    EXPECT_EQ(a[std::size(bad)].value("scene", ""), "Intro");
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
}

TEST_F(Driver, LogLinesGoToStandardErrorOnly) {
    const Output r = run("room 1\nadvance 2.5\nload Home\nadvance 0.1\nback\nsnapshot\nquit\n");
    // Seven commands, seven lines: a log line straying into standard output would make eight.
    ASSERT_EQ(r.out.size(), 7u) << r.err;
    for (const std::string& l : r.out) {
        const json j = json::parse(l, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << l;
        EXPECT_TRUE(j.is_object()) << l;
    }
    EXPECT_NE(r.err.find("엑시트게임"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Drawer"), std::string::npos);
    // The snapshot carries the lines too, as data.
    const json snap = r.answers()[5];
    // Index 5 is the sixth command, the snapshot.
    bool exitLine = false;
    for (const auto& l : snap["log"]) exitLine = exitLine || l == "엑시트게임";
    EXPECT_TRUE(exitLine);
}

TEST_F(Driver, DamagedSettingsAreKeptAside) {
    // Cut off in the middle of a value, so it cannot parse as JSON.
    std::ofstream(prefs()) << "{\"values\": {\"SoundOn\": ";
    const Output r = run("advance 0.1\nsnapshot\nquit\n");
    ASSERT_EQ(r.out.size(), 3u) << r.err;
    const auto a = r.answers();
    EXPECT_EQ(a[1].value("ok", false), true);
    // The default of -1 tells a missing key from the expected 1.
    EXPECT_EQ(a[1]["prefs"].value("SoundOn", -1), 1);  // started from defaults
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().rfind("settings.json.damaged-", 0) == 0) {
            // The copy must hold the damaged text byte for byte, so that nothing the player had is
            // lost.
            ++aside;
            std::ifstream f(e.path());
            std::stringstream ss;
            ss << f.rdbuf();
            EXPECT_EQ(ss.str(), "{\"values\": {\"SoundOn\": ");
        }
    EXPECT_EQ(aside, 1);
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
}

TEST_F(Driver, RoomCommandBuildsTheRoom) {
    const Output r = run("room 1\nsnapshot\nquit\n");
    ASSERT_EQ(r.out.size(), 3u) << r.err;
    const auto a = r.answers();
    EXPECT_EQ(a[0], (json{{"ok", true}}));
    const json& s = a[1];
    EXPECT_EQ(s.value("scene", ""), "Room");
    EXPECT_EQ(s["state"]["GameData"]["TotalTasks"], 24);
    EXPECT_EQ(s["state"]["GameData"]["CurrentLevel"], 1);
    EXPECT_EQ(s["state"]["RoomScene"]["ToolActionsLeft"], json::array({2, 2, 2}));
    bool pillow = false;
    const std::string tail = "HelpImageBG/Room1/E2/HLP_Pillow_B";
    for (const auto& o : s["objects"]) {
        const std::string p = o.value("path", "");
        // The size check comes first because the subtraction is unsigned: a path shorter than the
        // tail would wrap to a huge position and make compare throw.
        if (p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0) pillow = true;
    }
    EXPECT_TRUE(pillow);
}

TEST_F(Driver, SettingsCommands) {
    const Output r =
        run("pref-int LastLevel 4\npref-string str a  b\npref-string VremeQuit 2024-05-01 10:00:00\nsnapshot\n"
            "pref-clear\nsnapshot\nquit\n");
    ASSERT_EQ(r.out.size(), 7u) << r.err;
    const auto a = r.answers();
    EXPECT_EQ(a[3]["prefs"]["LastLevel"], 4);
    // Both spaces survive, so the value is the rest of the line rather than its next word.
    EXPECT_EQ(a[3]["prefs"]["str"], "a  b");
    EXPECT_EQ(a[3]["prefs"]["VremeQuit"], "2024-05-01 10:00:00");
    EXPECT_EQ(a[5]["prefs"], json::object());
}

TEST_F(Driver, TapAndFindByPath) {
    const Output r = run("load Home\nadvance 0.1\nfind BtnPlay\ntap BtnPlay\nadvance 0.4\nsnapshot\nquit\n");
    ASSERT_EQ(r.out.size(), 7u) << r.err;
    const auto a = r.answers();
    EXPECT_EQ(a[2]["object"]["path"], "Canvas/BtnPlay");
    EXPECT_EQ(a[2]["object"]["screen"], json::array({960.0, 660.0}));
    // Tapping by name lands on the same point that find reported for the button.
    EXPECT_EQ(a[3]["at"], json::array({960.0, 660.0}));
    EXPECT_EQ(a[5].value("scene", ""), "Map");
    bool click = false;
    for (const auto& s : a[5]["sounds"]) click = click || s == "buttonClick";
    EXPECT_TRUE(click);
}

TEST_F(Driver, ASecondGameOnOneSettingsFileSaysSoAndLeavesTheFirstAlone) {
    tr::Prefs running(prefs());  // stands for the first game: it holds the file
    std::string why;
    ASSERT_TRUE(running.lock(why)) << why;
    running.SetInt("LastLevel", 5);
    // Level 5 is on disk before the others start, so a write of 1 by either of them would show in
    // the final check.
    ASSERT_TRUE(running.save());
    for (const std::string& args : {"--headless --after 0.5 --prefs '" + prefs() + "'", "--driver --prefs '" + prefs() + "'"}) {
        const Output r = run("pref-int LastLevel 1\nquit\n", args);
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) != 0) << args;
        // The complaint may come on standard error or as the first output line; the empty check
        // guards out[0] when nothing was printed.
        EXPECT_NE((r.err + (r.out.empty() ? "" : r.out[0])).find("already running"), std::string::npos) << r.err;
    }
    tr::Prefs check(prefs());
    check.load();
    EXPECT_EQ(check.GetInt("LastLevel"), 5);
    // The driver with a file of its own is not held up.
    const Output own = run("snapshot\nquit\n", "--driver --prefs '" + (dir_ / "own.json").string() + "'");
    EXPECT_TRUE(WIFEXITED(own.status) && WEXITSTATUS(own.status) == 0) << own.err;
}

// A settings file that cannot be made (its parent is a plain file: a read-only folder or a full disk end the
// same way) used to end the game at once. Now it plays, says so once, and keeps progress in memory.
TEST_F(Driver, SettingsThatCannotBeSavedStillPlay) {
    std::ofstream(dir_ / "plain") << "not a folder";
    const std::string file = (dir_ / "plain" / "settings.json").string();
    const Output game = run("", "--headless --after 0.5 --prefs '" + file + "'");
    EXPECT_TRUE(WIFEXITED(game.status) && WEXITSTATUS(game.status) == 0) << game.err;
    // One newline means one line of complaint, however often saving was tried.
    EXPECT_EQ(std::count(game.err.begin(), game.err.end(), '\n'), 1) << game.err;
    for (const char* part : {file.c_str(), "Not a directory", "--prefs"})
        EXPECT_NE(game.err.find(part), std::string::npos) << game.err;
    // The level changes after the first three seconds and six more follow, leaving room for
    // repeated warnings that the count below would catch.
    const Output d =
        run("load Home\nadvance 3\npref-int LastLevel 4\nadvance 6\nsnapshot\nquit\n", "--driver --prefs '" + file + "'");
    const auto a = d.answers();
    ASSERT_EQ(a.size(), 6u) << d.err;
    for (const auto& answer : a) EXPECT_EQ(answer.value("ok", false), true) << answer.dump().substr(0, 200);
    EXPECT_EQ(a[4]["prefs"]["LastLevel"], 4);
    EXPECT_NE(a[4].value("prefsUnsaved", "").find("Not a directory"), std::string::npos) << a[4].value("prefsUnsaved", "");
    std::size_t warnings = 0;  // the driver prints its log too: one line of it is about the settings
    for (std::size_t at = d.err.find("cannot save progress"); at != std::string::npos;
         at = d.err.find("cannot save progress", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << d.err;
}

TEST_F(Driver, ASettingsPipeIsRefusedAtOnce) {
    const std::string pipe = (dir_ / "pipe").string();
    // Opening a pipe for reading normally waits for a writer, and none exists here, so a program
    // that simply opened it would hang.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const Output r = run("", "--headless --after 0.5 --prefs '" + pipe + "'");
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 2);
    EXPECT_NE(r.err.find("is a pipe, not a plain file"), std::string::npos) << r.err;
}

// Every option checks its value: a clear complaint and exit status 2, never a hang, a crash or a NaN clock.
TEST_F(Driver, EveryOptionChecksItsValue) {
    const std::string longName(300, 'n');
    const struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"--scene " + longName, "--scene needs a scene name"},
        {"--scene ../Home", "--scene needs a scene name"},
        {"--headless --after nan", "--after needs seconds"},
        {"--headless --after inf", "--after needs seconds"},
        {"--headless --after -1", "--after needs seconds"},
        {"--headless --after 3s", "--after needs seconds"},
        {"--headless --fps nan", "--fps needs a number from 1 to 1000"},
        {"--headless --fps 0", "--fps needs a number from 1 to 1000"},
        {"--seed -1", "--seed needs a whole number"},
        {"--seed 12abc", "--seed needs a whole number"},
        {"--seed 99999999999", "--seed needs a whole number"},
        {"--window 1280x", "--window needs WxH"},
        {"--window 1280x720x9", "--window needs WxH"},
        {"--window 10x10", "--window needs WxH"},
        {"--prefs", "--prefs needs a file"},
        {"--prefs ''", "--prefs is empty"},
        {"--log --driver", "--log looks like an option"},
        {"--screenshot " + longName + ".png", "--screenshot has a part longer"},
        {"--prefs " + std::string(5000, 'p'), "--prefs is longer"},
        {"--frobnicate", "unknown option --frobnicate"},
    };
    for (const auto& c : cases) {
        const Output r = run("", "--driver " + c.args);  // the driver would wait for input: a good complaint comes first
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 2) << c.args.substr(0, 60) << ": " << r.status;
        std::string said = r.err;
        // "the file given to --prefs is empty" reads as "--prefs is empty" for the check.
        if (const auto at = said.find("the file given to "); at != std::string::npos) said.erase(at, 18);
        EXPECT_NE(said.find(c.says), std::string::npos) << c.args.substr(0, 60) << ": " << r.err;
        // Some values are thousands of characters long, so the bound shows they are not echoed in
        // full.
        EXPECT_LT(r.err.size(), 400u) << c.args.substr(0, 60);
    }
    // And every option that takes a value against every kind of value it cannot take. Numbers past 64 bits
    // once threw out of the number parsing and aborted the program.
    const std::string past64 = "18446744073709551616", huge(100000, '7'), hugeName(100000, 'a');
    const std::vector<std::string> numbers = {past64,  "99999999999999999999999999",
                                              "-1",    "-18446744073709551616",
                                              "",      "abc",
                                              "12abc", " 12",
                                              "nan",   "NaN",
                                              "inf",   "1e400",
                                              "0x10",  huge};
    const std::vector<std::pair<std::string, std::vector<std::string>>> matrix = {
        {"--seed", numbers},
        {"--room", numbers},
        {"--fps", numbers},
        {"--after", numbers},
        {"--window",
         {past64 + "x720", "1280x" + past64, "-1280x720", "", "abc", "nanxnan", "1280x", "x720", "1280*720",
          huge.substr(0, 50000) + "x" + huge.substr(0, 50000)}},
        {"--scene", {"", "../Home", "Home Map", hugeName}},
        {"--prefs", {"", "-1", "--seed", hugeName, hugeName.substr(0, 300) + "/settings.json"}},
        {"--log", {"", "-1", hugeName}},
        {"--screenshot", {"", "-nan", hugeName}},
    };
    for (const auto& [option, bad] : matrix)
        for (const std::string& v : bad) {
            const std::string shown = option + " '" + v.substr(0, 40) + "'";
            // The quotes keep an empty value or one with a space as a single argument; unquoted,
            // '' would vanish and test a missing value instead.
            const Output r = run("", "--driver " + option + " '" + v + "'");
            EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 2)
                << shown << ": " << r.status << " " << r.err.substr(0, 200);
            // No answer was printed, so the refusal came before the driver handled any command.
            EXPECT_TRUE(r.out.empty()) << shown;
            EXPECT_EQ(r.err.rfind("tidyrooms: ", 0), 0u) << shown << ": " << r.err.substr(0, 200);
            EXPECT_NE(r.err.find(option), std::string::npos) << shown << ": " << r.err.substr(0, 200);
            EXPECT_LT(r.err.size(), 400u) << shown;
        }
}

TEST_F(Driver, AnswersAboutHugeLinesAreShortAndScreenshotWriteErrorsAreReported) {
    const std::string huge(1 << 20, 'x');
    const Output r = run("tap " + huge + "\n" + huge + "\nfind " + huge + "\nload " + huge + "\nscreenshot /dev/full\nquit\n");
    const auto a = r.answers();
    ASSERT_EQ(a.size(), 6u) << r.err.substr(0, 400);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a[i].value("ok", true), false) << i;
        EXPECT_LT(r.out[i].size(), 300u) << r.out[i].substr(0, 300);
    }
    // /dev/full opens normally but fails on writing, so the error is found only if the write
    // itself is checked.
    EXPECT_EQ(a[4].value("ok", true), false) << r.out[4];
    EXPECT_NE(a[4].value("error", "").find("/dev/full"), std::string::npos) << r.out[4];
    EXPECT_NE(a[4].value("error", "").find("No space left"), std::string::npos) << r.out[4];
}

// A stop asked for by the system saves what was played, in the driver and in the game: a terminal that
// closes, a quit key, a user signal and an alarm are stops like SIGTERM.
TEST_F(Driver, SigtermSavesTheSettings) {
    // By default each of these signals ends a process on the spot, without a chance to save.
    for (const int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
        const std::string name = strsignal(sig);
        fs::remove(prefs());
        {
            Child c = spawn({"--driver", "--prefs", prefs()});
            std::fputs("pref-int LastLevel 6\n", c.in);
            std::fflush(c.in);
            EXPECT_NE(c.line().find("\"ok\":true"), std::string::npos) << name;  // handled: now the stop
            const int st = c.stop(sig);
            // A normal exit with 0 shows the signal was handled; dying from it would make
            // WIFEXITED false.
            EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << name << ": " << st;
            tr::Prefs p(prefs());
            p.load();
            EXPECT_EQ(p.GetInt("LastLevel"), 6) << name;
        }
        fs::remove(prefs());
        {
            // The game counts its start on the splash and reads it back on the home screen; a stop then keeps it.
            Child c = spawn({"--headless", "--verbose", "--after", "86400", "--prefs", prefs(), "--log", (dir_ / "log").string()},
                            true);
            std::string l;
            // Stops at the wanted log line or at the end of output, which the assertion below then
            // reports. The 86400 seconds keep the game from ending by itself first.
            do l = c.line();
            while (!l.empty() && l.find("appStartedNumber") == std::string::npos);
            ASSERT_FALSE(l.empty()) << name << ": the home screen never came";
            const int st = c.stop(sig);
            tr::Prefs p(prefs());
            p.load();
            EXPECT_EQ(p.GetInt("appStartedNumber"), 1) << name;
            EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << name << ": " << st;
        }
    }
}

// A reader that goes away is a write error, not a death: the driver saves what it was told and ends.
TEST_F(Driver, AReaderThatGoesAwayEndsTheDriverAfterASave) {
    Child c = spawn({"--driver", "--prefs", prefs()});
    std::fputs("pref-int LastLevel 5\n", c.in);
    std::fflush(c.in);
    EXPECT_NE(c.line().find("\"ok\":true"), std::string::npos);
    // This was the last reading end, so the program's next answer fails to write.
    std::fclose(c.out);
    c.out = nullptr;
    std::fputs("pref-int LastLevel 7\nsnapshot\nsnapshot\n", c.in);
    std::fflush(c.in);
    // Waits without stop(): no signal is sent and the input stays open, so the failed write is
    // what ends the driver.
    int st = 0;
    ::waitpid(c.pid, &st, 0);
    std::fclose(c.in);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << st;
    tr::Prefs p(prefs());
    p.load();
    EXPECT_EQ(p.GetInt("LastLevel"), 7);
}

// Under a file-size limit smaller than the settings, the save fails as on a full disk: the program goes on
// to its end, says so, and the file from before stays whole.
TEST_F(Driver, AFileSizeLimitIsAFailedSaveNotADeath) {
    {
        tr::Prefs before(prefs());
        before.SetInt("LastLevel", 3);
        // The 200 characters alone push the file past the 64-byte limit used below.
        before.SetString("VremeQuit", std::string(200, 'x'));
        ASSERT_TRUE(before.save());
    }
    const std::string was = [&] {
        std::ifstream in(prefs());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }();
    Child c = spawn({"--driver", "--prefs", prefs()}, true, 64);
    std::fputs("pref-int LastLevel 6\nquit\n", c.in);
    std::fflush(c.in);
    std::string said;
    for (std::string l; !(l = c.line()).empty();) said += l;
    // The output has already ended after quit, so 0 just closes the pipes and collects the status.
    const int st = c.stop(0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st << ": " << said;
    EXPECT_NE(said.find("cannot save"), std::string::npos) << said;
    // EFBIG is what a write past the limit reports once SIGXFSZ, which kills by default, is
    // ignored or handled.
    EXPECT_NE(said.find(std::strerror(EFBIG)), std::string::npos) << said;
    std::ifstream in(prefs());
    std::stringstream now;
    now << in.rdbuf();
    EXPECT_EQ(now.str(), was);
}
