// Damaged room layouts and art through the real program, under a memory and time cap: each is a clear warning
// and a bounded cost, the damaged room still opens with every item at its table's size, and the other rooms
// are untouched.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Paths.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The check is nested because a compiler without __has_feature cannot parse the inner condition.
// Such compilers may announce the sanitizer through __SANITIZE_ADDRESS__ instead, which is tested
// below.
#define TR_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TR_UNDER_ASAN)
// The sanitizer reserves far more address space than any cap on it allows: its own limits stand in.
const std::string kCapped = "ASAN_OPTIONS=\"$ASAN_OPTIONS:hard_rss_limit_mb=1536:malloc_limit_mb=1024\" timeout 240 ";
#else
// ulimit counts in KiB, so this is 1 GiB of address space. It binds the shell that std::system
// starts, not the test process, and timeout turns a hang into a failing status.
const std::string kCapped = "ulimit -v 1048576; timeout 60 ";
#endif

// A file that cannot be opened reads as an empty string, so callers notice it through the missing
// content.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the real program on a private data folder in which one entry can be damaged, and collects
// its answers, warnings and exit status for the tests to compare.
class DamagedData : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id keep parallel runs apart; the folder is cleared first in case
        // an earlier process with the same id left one behind.
        dir_ = fs::temp_directory_path() / ("tidyrooms-damaged-" + std::string(t->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A data folder of links to the game's own, with `damaged` (a path under it) as a real file or folder.
    fs::path dataWith(const std::string& damaged) {
        const fs::path root = dir_ / "assets";
        // Each call rebuilds the same folder, so a path returned earlier now shows the new data.
        // remove_all deletes the links themselves and leaves the files they point to alone.
        fs::remove_all(root);
        // The links need absolute targets: a relative one would be resolved from the link's own
        // folder.
        const fs::path real = fs::canonical(tr::assetRoot());
        std::function<void(const fs::path&)> mirror = [&](const fs::path& rel) {
            fs::create_directories(root / rel);
            for (const auto& e : fs::directory_iterator(real / rel)) {
                const fs::path r = rel / e.path().filename();
                const std::string rs = r.generic_string();
                // The damaged entry is left out, and the test creates it afterwards.
                if (rs == damaged) continue;
                // A folder on the way to the damaged entry has to be a real one. For
                // layouts/room1.json, layouts is created and its other files are linked; were
                // layouts itself a link, the test would write into the game's own data. The added
                // slash stops a name that is merely the beginning of another from matching.
                if (damaged.rfind(rs + "/", 0) == 0)
                    mirror(r);
                else
                    fs::create_symlink(e.path(), root / r);
            }
        };
        mirror("");
        return root;
    }

    struct Run {
        std::vector<json> answers;
        std::string err;
        int status = -1;
    };
    // Feeds the commands through standard input and reads one JSON answer per output line. env
    // takes extra NAME=value settings for the program. The settings file lies in dir_, so all runs
    // of one test share it.
    Run drive(const fs::path& data, const std::string& commands, const std::string& env = "") {
        const fs::path in = dir_ / "commands.txt", out = dir_ / "out.txt", err = dir_ / "err.txt";
        std::ofstream(in) << commands;
        const std::string cmd = kCapped + "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env + " TIDYROOMS_ASSETS='" +
                                data.string() + "' '" + TIDYROOMS_BIN + "' --driver --window 640x360 --seed 3 --prefs '" +
                                (dir_ / "settings.json").string() + "' < '" + in.string() + "' > '" + out.string() + "' 2> '" +
                                err.string() + "'";
        Run r;
        // This is the raw wait status, zero only for a normal exit with code 0; a run stopped by
        // timeout is therefore non-zero too.
        r.status = std::system(cmd.c_str());
        std::istringstream lines(slurp(out));
        // With exceptions off, a line that is not JSON becomes a discarded value and still counts,
        // so the answers keep their positions.
        for (std::string l; std::getline(lines, l);) r.answers.push_back(json::parse(l, nullptr, false));
        r.err = slurp(err);
        return r;
    }

    // The items of `room` as a snapshot shows them: name -> how many, each under one of the room's anchors
    // and drawn at a place on the screen.
    static std::map<std::string, int> itemsOf(const json& snap, int room, std::string& misplaced) {
        std::map<std::string, int> items;
        // The closing slash keeps Room1 from also matching Room10.
        const std::string group = "RoomCanvas/ImageBG/Room" + std::to_string(room) + "/";
        for (const auto& o : snap.value("objects", json::array())) {
            const std::string path = o.value("path", "");
            if (path.rfind(group, 0) != 0 || !o.contains("sprite")) continue;
            const std::string rest = path.substr(group.size());
            const auto slash = rest.find('/');
            // Exactly one slash may remain, the one between anchor and item: A8/Dirt counts, while
            // A8 alone and anything nested below an item do not.
            if (slash == std::string::npos || rest.find('/', slash + 1) != std::string::npos) continue;
            items[rest.substr(slash + 1)] += 1;
            const auto s = o.value("screen", json::array());
            // These limits are the window size that drive passes on the command line, so the two
            // must change together. Misplaced items are collected as text, which lets the caller
            // report them all at once.
            if (s.size() != 2 || s[0].get<double>() < 0 || s[0].get<double>() > 640 || s[1].get<double>() < 0 ||
                s[1].get<double>() > 360)
                misplaced += path + " at " + s.dump() + "; ";
        }
        return items;
    }
    // Both outer keys must be present, since a const lookup cannot add them; a missing TotalTasks
    // gives -1.
    static int totalTasks(const json& snap) { return snap["state"]["GameData"].value("TotalTasks", -1); }

    fs::path dir_;
};

// Eight commands give eight answers, and the test reads them by position: 3 is the snapshot of
// room 1 and 6 that of room 2. Adding a command shifts those indexes.
const char* kPlay = "room 1\nadvance 0.5\nscreenshot {shot}\nsnapshot\nroom 2\nadvance 0.2\nsnapshot\nquit\n";

// Opens depth objects, each inside the children list of the one before, around an empty object.
// The text is built in loops, so the depth costs the test no recursion.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"name":"N","children":[)";
    s += "{}";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s;
}

// room1.json with its entry `anchor` replaced by `entry` (text), or removed when `entry` is empty.
std::string layoutWith(const std::string& anchor, const std::string& entry) {
    const json j = json::parse(slurp(tr::assetPath("layouts/room1.json")));
    std::string out = R"({"children": [)";
    bool first = true;
    for (const auto& e : j["children"]) {
        // The new entry is pasted in as text and never parsed here, so it can hold what this JSON
        // library would reject, such as 1e400. Other top-level keys of the original are dropped.
        const std::string text = e.value("name", "") == anchor ? entry : e.dump();
        if (text.empty()) continue;
        // The comma depends on what has been written, not on the position, so removing the first
        // entry leaves no stray comma.
        out += (first ? "" : ",\n") + text;
        first = false;
    }
    return out + "]}";
}

TEST_F(DamagedData, ADamagedLayoutCostsItsOwnAnchorsOnly) {
    // The undamaged data goes through the same links and gives the reference for room contents and
    // task counts. Its checks are ASSERTs because the comparisons below mean nothing without it.
    const fs::path good = dataWith("");
    std::string cmds = kPlay;
    cmds.replace(cmds.find("{shot}"), 6, (dir_ / "good.png").string());
    const Run ref = drive(good, cmds);
    ASSERT_EQ(ref.status, 0) << ref.err;
    ASSERT_EQ(ref.answers.size(), 8u);
    std::string misplaced;
    const auto room1 = itemsOf(ref.answers[3], 1, misplaced);
    const auto room2 = itemsOf(ref.answers[6], 2, misplaced);
    ASSERT_EQ(misplaced, "");
    // Guards against an empty reference, which an equally empty damaged room would match.
    ASSERT_GT(room1.size(), 10u);
    const int tasks1 = totalTasks(ref.answers[3]), tasks2 = totalTasks(ref.answers[6]);

    // Put in the place of A9, this both repeats A8 and leaves A9 missing.
    const std::string a8 = R"({"name": "A8", "tag": "ANCHOR", "rect": {"pos": [-790, -125], "size": [10, 10]}})";
    struct Case {
        const char* what;
        std::string text;  // the new room1.json; empty: see `kind`
        const char* says;  // in the warnings
        char kind = 'f';   // 'f' a file, 'p' a pipe, 'd' a folder
    };
    // The two number rows differ in kind: 1e308 still fits a double and has to be refused as a
    // value, while 1e400 overflows it, so that row expects just the file's name in the warning.
    const std::vector<Case> cases = {
        {"a missing anchor", layoutWith("A8", ""), "row Dirt*2: no start anchor \"A8\""},
        {"no anchors at all", R"({"children": []})", "no start anchor"},
        {"a list at the top", "[]", "not a list of objects"},
        {"no children key", R"({"anchors": []})", "not a list of objects"},
        {"children not a list", R"({"children": {"A1": {}}})", "not a list of objects"},
        {"an empty name", layoutWith("A8", R"({"name": "", "rect": {"pos": [0, 0]}})"), "has no name"},
        {"a duplicate name", layoutWith("A9", a8), "the name of an earlier entry"},
        {"a slashed name", layoutWith("A8", R"({"name": "A8/x", "rect": {"pos": [0, 0]}})"), "cannot be looked up"},
        {"huge numbers", layoutWith("A8", R"({"name": "A8", "rect": {"pos": [1e308, -1e308]}})"), "not a sensible number"},
        {"outside the room", layoutWith("A8", R"({"name": "A8", "rect": {"pos": [5000, 0]}})"), "lies outside the room"},
        {"a number past what JSON readers hold", layoutWith("A8", R"({"name": "A8", "rect": {"pos": [1e400, 0]}})"),
         "layouts/room1.json"},
        {"not an object", layoutWith("A8", "17"), "is not an object"},
        {"deep nesting", layoutWith("A8", nested(100000)), "nested more than"},
        {"not JSON", "{\"children\": [", "layouts/room1.json"},
        {"a pipe", "", "is a pipe", 'p'},
        {"a folder", "", "is a folder", 'd'},
    };
    for (const Case& c : cases) {
        const fs::path data = dataWith("layouts/room1.json");
        const fs::path file = data / "layouts" / "room1.json";
        // Opening a pipe that nobody writes to blocks, so a program that did not check the file
        // type first would hang until the timeout.
        if (c.kind == 'p')
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        else if (c.kind == 'd')
            fs::create_directories(file / "x");
        else
            std::ofstream(file) << c.text;
        std::string play = kPlay;
        const fs::path shot = dir_ / "shot.png";
        play.replace(play.find("{shot}"), 6, shot.string());
        const Run r = drive(data, play);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.status << "\n" << r.err.substr(0, 2000);
        ASSERT_EQ(r.answers.size(), 8u) << c.what;
        // Damage may cause warnings but must not make any command fail.
        for (const json& a : r.answers) EXPECT_TRUE(a.value("ok", false)) << c.what << ": " << a.dump().substr(0, 300);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err.substr(0, 2000);
        // Every row's item is in room 1, under an anchor or a stand-in, on the screen; room 2 is as always.
        std::string bad;
        EXPECT_EQ(itemsOf(r.answers[3], 1, bad), room1) << c.what;
        EXPECT_EQ(totalTasks(r.answers[3]), tasks1) << c.what;
        EXPECT_EQ(itemsOf(r.answers[6], 2, bad), room2) << c.what;
        EXPECT_EQ(totalTasks(r.answers[6]), tasks2) << c.what;
        EXPECT_EQ(bad, "") << c.what;
        // Each damage is told once, not once for each of the two layers that share the file and each room load.
        std::istringstream lines(r.err);
        // Lines are counted by the file's name, whatever they warn about, and up to six are
        // accepted for the whole run.
        int aboutFile = 0;
        for (std::string l; std::getline(lines, l);) aboutFile += l.find("room1.json") != std::string::npos ? 1 : 0;
        EXPECT_LE(aboutFile, 6) << c.what << ": " << r.err.substr(0, 2000);
        EXPECT_TRUE(fs::exists(shot)) << c.what;
        // Removed so that the next case cannot pass its check on this case's picture.
        fs::remove(shot);
    }
}

std::string svg(const std::string& body) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="1920" height="1200" viewBox="0 0 1920 1200">)" + body + "</svg>\n";
}
// Points alternate between the lower left and the upper right, so the strokes of the outline span
// most of the picture and are costly to fill as well as to read. path(2) gives M0 0 L3 1190 L1900
// 7. A point takes 8 bytes and two numbers.
std::string path(int points) {
    std::string d = "M0 0";
    for (int i = 0; i < points; ++i) d += i % 2 ? " L1900 7" : " L3 1190";
    return R"(<path fill="#c84" d=")" + d + R"("/>)";
}
std::string stops(int n) {
    std::string g = R"(<defs><linearGradient id="g">)";
    // Offsets run from 0% to 99% and then start again, so a long list is not in rising order.
    for (int i = 0; i < n; ++i) g += R"(<stop offset=")" + std::to_string(i % 100) + R"(%" stop-color="#48c"/>)";
    // The raw string needs its own delimiter because url(#g) is followed by a quote, which would
    // end a plain one.
    return g + R"x(</linearGradient></defs><rect width="1920" height="1200" fill="url(#g)"/>)x";
}

// Art, sounds, fonts and scenes that are pipes, folders or far over any picture's size are refused at once
// with a warning naming them; the room still opens and plays.
TEST_F(DamagedData, ArtSoundsFontsAndScenesOutsideTheirBoundsAreRefused) {
    struct Case {
        const char* what;
        std::string file;  // under the data folder
        std::string text;  // its new contents; empty: a pipe
        const char* says;
    };
    const std::string bg = "art/rooms/room1/bg.svg";
    // The sizes choose which bound is hit. 50,000 points are about 400 KB and are refused for
    // their numbers, while 50,000 stops come to about 1.9 MB and are refused for the file's size;
    // 300 stops are small and are refused for their count.
    const std::vector<Case> cases = {
        {"a picture that is a pipe", bg, "", "is a pipe"},
        {"a million-point path", bg, svg(path(1000000)), "is larger than"},
        {"a path of 50,000 points", bg, svg(path(50000)), "numbers"},
        {"50,000 gradient stops", bg, svg(stops(50000)), "is larger than"},
        {"300 gradient stops", bg, svg(stops(300)), "gradient stops"},
        {"a sound that is a pipe", "sounds/gameplay_music.wav", "", "is a pipe"},
        {"a scene that is a pipe", "scenes/Map.json", "", "is a pipe"},
        {"a font that is a pipe", "fonts/Andika-Bold.ttf", "", "is a pipe"},
    };
    for (const Case& c : cases) {
        const fs::path data = dataWith(c.file);
        const fs::path file = data / c.file;
        // Does nothing where the mirror already made the folder, and creates it where the game's
        // data has none.
        fs::create_directories(file.parent_path());
        if (c.text.empty())
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << c.what;
        else
            std::ofstream(file) << c.text;
        const fs::path shot = dir_ / "shot.png";
        // The fonts setting points at this case's own folder, so that the damaged font is the one
        // the program is told to use.
        const Run r = drive(
            data, "room 1\nadvance 0.5\nscreenshot " + shot.string() + "\nload Map\nadvance 0.2\nroom 1\nadvance 0.2\nquit\n",
            "TIDYROOMS_FONTS='" + (data / "fonts").string() + "'");
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.status << "\n" << r.err.substr(0, 2000);
        ASSERT_EQ(r.answers.size(), 8u) << c.what;
        // Only entering the room and the screenshot must succeed in all cases; loading Map may be
        // refused when its scene is the damaged file.
        EXPECT_TRUE(r.answers[0].value("ok", false)) << c.what;
        EXPECT_TRUE(r.answers[2].value("ok", false)) << c.what << ": " << r.answers[2].dump();
        // A refusal can show up in a command's answer instead of standard error, so both are
        // searched.
        std::string all = r.err;
        for (const json& a : r.answers) all += a.dump();
        EXPECT_NE(all.find(c.says), std::string::npos) << c.what << ": " << r.err.substr(0, 2000);
        EXPECT_NE(all.find(fs::path(c.file).filename().string()), std::string::npos) << c.what << ": the warning names it";
        EXPECT_TRUE(fs::exists(shot)) << c.what;
        fs::remove(shot);
    }
}

}  // namespace
