// Rooms 1 and 8 played through the driver and compared, answer by answer and object by object, with a
// recorded run (tests/golden). A change in behaviour shows up as the first lines that differ.
// To record again after an intended change: TIDYROOMS_REGOLD=1 ./tidyrooms_tests --gtest_filter='Playthrough.*'
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "TestGame.h"

using nlohmann::json;
using tr::test::TestGame;

namespace {

const std::string kDir = std::string(TIDYROOMS_TEST_DIR) + "/golden/";

// Numbers to four places, so the record does not hang on the last bits of a float.
void roundNumbers(json& j) {
    if (j.is_number_float()) {
        const double r = std::round(j.get<double>() * 1e4) / 1e4;
        j = r == 0 ? 0.0 : r;  // no "-0.0"
    } else if (j.is_structured()) {
        for (auto& v : j) roundNumbers(v);
    }
}

std::string line(json j) {
    roundNumbers(j);
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Every command and its answer; a snapshot is written as its header and then one line per object.
std::vector<std::string> play(const std::string& script) {
    std::ifstream in(kDir + script);
    EXPECT_TRUE(in) << "cannot read " << kDir + script;
    TestGame g(1);
    std::vector<std::string> out;
    for (std::string cmd; std::getline(in, cmd);) {
        if (cmd.empty() || cmd[0] == '#') continue;
        out.push_back("> " + cmd);
        json a = g.driver->handle(cmd);
        if (a.contains("objects")) {
            json objects = std::move(a["objects"]);
            a.erase("objects");
            out.push_back(line(a));
            for (const auto& o : objects) out.push_back("  " + line(o));
        } else {
            out.push_back(line(a));
        }
    }
    return out;
}

void write(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream f(path);
    for (const auto& l : lines) f << l << '\n';
}

}  // namespace

TEST(Playthrough, RoomsOneAndEightAsRecorded) {
    const std::vector<std::string> actual = play("playthrough.txt");
    const std::string golden = kDir + "playthrough.golden";
    if (const char* r = std::getenv("TIDYROOMS_REGOLD"); r && *r && std::string(r) != "0") {
        write(golden, actual);
        GTEST_SKIP() << "recorded " << golden;
    }
    std::vector<std::string> expected;
    std::ifstream in(golden);
    ASSERT_TRUE(in) << "no record at " << golden << "; make one with TIDYROOMS_REGOLD=1";
    for (std::string l; std::getline(in, l);) expected.push_back(l);

    int shown = 0;
    std::string lastCommand;
    for (std::size_t i = 0; i < std::max(actual.size(), expected.size()) && shown < 12; ++i) {
        const std::string a = i < actual.size() ? actual[i] : "(nothing)";
        const std::string e = i < expected.size() ? expected[i] : "(nothing)";
        if (e.rfind("> ", 0) == 0) lastCommand = e;
        if (a == e) continue;
        ADD_FAILURE() << "line " << i + 1 << ", after " << lastCommand << "\n  recorded: " << e << "\n  now:      " << a;
        ++shown;
    }
    if (shown) {
        write("playthrough.actual", actual);
        ADD_FAILURE() << "the whole run is in playthrough.actual in the test's working folder; if the change is "
                         "intended, record again with TIDYROOMS_REGOLD=1";
    }
}
