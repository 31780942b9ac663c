// What the real program prints and where its log goes: quiet by default, everything with --verbose.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ProgramOutput : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("tidyrooms-output-" + std::string(t->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    struct Run {
        std::string out, err;
        int code = -1;
    };
    // Runs the program with its state and data folders inside the test's folder.
    Run run(const std::string& args, const std::string& env = "") {
        const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
        const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_STATE_HOME='" + (dir_ / "state").string() +
                                "' XDG_DATA_HOME='" + (dir_ / "data").string() + "' " + env + " '" + TIDYROOMS_BIN + "' " + args +
                                " > '" + out.string() + "' 2> '" + err.string() + "'";
        const int status = std::system(cmd.c_str());
        return {slurp(out), slurp(err), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }
    fs::path logFile() const { return dir_ / "state" / "tidyrooms" / "tidyrooms.log"; }

    fs::path dir_;
};

// A room start logs every item it builds ("Drawer" is one of room 1's) and the exit marker.
constexpr const char* kRoomStart = "--headless --scene Room --after 3";

TEST_F(ProgramOutput, DefaultRunPrintsNothingAndLogsToTheStateFolder) {
    const Run r = run(kRoomStart);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    const std::string log = slurp(logFile());
    EXPECT_NE(log.find("Drawer"), std::string::npos) << log;
}

TEST_F(ProgramOutput, VerbosePrintsTheLogLines) {
    const Run r = run(std::string(kRoomStart) + " --verbose");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("Drawer"), std::string::npos) << r.err;
    // The file gets them as well.
    EXPECT_NE(slurp(logFile()).find("Drawer"), std::string::npos);
}

TEST_F(ProgramOutput, WarningsReachTheTerminalWithoutVerbose) {
    // A settings file that is not JSON is set aside: the player (or a parent) should hear of it.
    fs::create_directories(dir_ / "data" / "tidyrooms");
    std::ofstream(dir_ / "data" / "tidyrooms" / "settings.json") << "{ not json";
    const Run r = run(kRoomStart);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Drawer"), std::string::npos) << r.err;
}

TEST_F(ProgramOutput, MissingDataFolderIsOneLineNamingWhereItLooked) {
    const std::string nowhere = (dir_ / "no-such-data").string();
    const Run r = run(kRoomStart, "TIDYROOMS_ASSETS='" + nowhere + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(nowhere), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// A window asked for where none can be shown: one line naming the display variables, exit 2, and the settings
// never claimed, so that the next start on a good display is not told the game is already running.
TEST_F(ProgramOutput, NoUsableDisplayIsOneLineAndLeavesTheSettingsAlone) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a display that is not there", "DISPLAY=:999"},
        {"an empty display", "DISPLAY="},
        {"no display at all", "-u DISPLAY"},
    };
    for (const auto& [what, display] : cases)
        for (const std::string args : {"--room 1", "--driver --window 640x360"}) {
            const Run r = run(args + " < /dev/null", "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY " + display);
            EXPECT_EQ(r.code, 2) << what << ", " << args << ": " << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ", " << args << ": " << r.err;
            EXPECT_NE(r.err.find("DISPLAY"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("WAYLAND_DISPLAY"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "") << what << ", " << args;
            EXPECT_FALSE(fs::exists(dir_ / "data" / "tidyrooms")) << what << ", " << args << ": the settings were claimed";
        }
    // Asking for SDL's invisible driver by name is not a broken display.
    const Run r = run("--driver --window 640x360 < /dev/null", "env -u WAYLAND_DISPLAY -u DISPLAY SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(r.code, 0) << r.err;
}

}  // namespace
