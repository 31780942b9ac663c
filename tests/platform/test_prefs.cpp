// The settings store: values round-trip through the file, saves are atomic, damaged files are kept aside.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Prefs.h"

using namespace tr;
namespace fs = std::filesystem;

namespace {

// Drives Prefs in memory and against real files: values are set, saved, then loaded by another
// Prefs on the same path, so the result must have come from disk. The fixture gives its tests a
// fresh folder and captures log lines in a buffer, and tests compare the line returned by load()
// with what Log::drain() hands back. That buffer is shared by the whole process, so it is emptied
// in SetUp, in TearDown and before steps whose lines are counted. Later tests hold locks, fork
// writers or make the location unwritable, then check both the memory and the bytes left behind.
class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps parallel runs apart and the test name keeps tests within one run
        // apart. The remove_all below clears leftovers from a run that died under the same id;
        // several tests count the files here, so strays would fail them.
        dir = fs::temp_directory_path() / ("tidyrooms_prefs_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "settings.json").string();
        Log::setToStderr(false);
        Log::keepBuffer(true);
        // Drained after buffering is switched on, so the first drain inside a test reports only
        // lines that test caused.
        Log::drain();
    }
    void TearDown() override {
        // The error_code overload reports failure through ec instead of throwing, so the log
        // settings below are restored even when the folder cannot be removed.
        std::error_code ec;
        fs::remove_all(dir, ec);
        Log::drain();
        Log::keepBuffer(false);  // back to the defaults other suites expect
        Log::setToStderr(true);
    }
    // Binary mode keeps every byte as it is on disk. A missing file and an empty one both come
    // back as "", so tests that care about the difference check fs::exists as well.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The temporary stream truncates the old content and closes at the end of the statement, so
    // the bytes are in the file before the next load().
    void write(const std::string& bytes) const { std::ofstream(file, std::ios::binary) << bytes; }
    // Directory order is unspecified, so the paths are sorted to let tests compare whole lists or
    // use an index. Subfolders are listed but not entered.
    std::vector<fs::path> filesInDir() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir;
    std::string file;
};

// isInt picks which of i and s counts; the other is filler that fill() and expectAll() ignore.
struct Entry {
    std::string key;
    bool isInt;
    int i;
    std::string s;
};

// Keys and values that strain the file format. Keys must stay distinct, because expectAll()
// compares the size of the store with the size of this list. Text with a zero byte needs the
// explicit length, as in std::string("a\0b", 3); from the literal alone the string would end at
// "a".
const std::vector<Entry>& awkward() {
    static const std::vector<Entry> e = {
        {"Coin ammount", true, 120, ""},
        {"TUTORIAL", true, 1, ""},
        {"negative", true, -7, ""},
        {"max", true, INT_MAX, ""},
        {"min", true, INT_MIN, ""},
        {"zero", true, 0, ""},
        {"empty", false, 0, ""},
        {"", false, 0, "value under an empty key"},
        {"quote\"key", false, 0, "say \"hi\""},
        {"back\\slash", false, 0, "C:\\path\\to"},
        {"lines", false, 0, "one\ntwo\r\nthree\ttab"},
        {"unicode ключ 🧸", false, 0, "Straße 🧹 ✨ 日本"},
        {"looks like json", false, 0, "{\"values\": [1, 2]}"},
        {"digits", false, 0, "42"},
        {"nul inside", false, 0, std::string("a\0b", 3)},
        {"raw bytes", false, 0, "\xff\xfe not utf-8 \xc3"},
        {"\xff key", true, 5, ""},
        {"\xfe other key", false, 0, "\x80"},
        {"long", false, 0, std::string(10000, 'x')},
    };
    return e;
}

void fill(Prefs& p) {
    for (const Entry& e : awkward()) {
        if (e.isInt)
            p.SetInt(e.key, e.i);
        else
            p.SetString(e.key, e.s);
    }
}

// The size check catches extra keys that the loop, which only looks up expected ones, would miss.
void expectAll(const Prefs& p) {
    EXPECT_EQ(p.values().size(), awkward().size());
    for (const Entry& e : awkward()) {
        EXPECT_TRUE(p.HasKey(e.key)) << e.key;
        if (e.isInt) {
            // 999 is no value in the table, so a lost key cannot pass as a stored number. With the
            // default fallback of 0, losing "zero" would go unnoticed.
            EXPECT_EQ(p.GetInt(e.key, 999), e.i) << e.key;
        } else {
            // Same idea for strings: losing "empty" yields "fallback", not the "" that is
            // expected.
            EXPECT_EQ(p.GetString(e.key, "fallback"), e.s) << e.key;
        }
    }
}

}  // namespace

TEST(Prefs, InMemoryValuesAndFallbacks) {
    Prefs p;
    EXPECT_FALSE(p.HasKey("Coin ammount"));
    EXPECT_EQ(p.GetInt("Coin ammount"), 0);
    EXPECT_EQ(p.GetInt("Coin ammount", 5), 5);
    EXPECT_EQ(p.GetString("name", "none"), "none");
    fill(p);
    expectAll(p);
    // A key holds one kind at a time; asking for the other kind gives the fallback.
    p.SetString("Coin ammount", "lots");
    // Setting "lots" replaced the number 120, so the integer lookup gives -1. Setting 3 below
    // replaces the text in turn, and the string lookup gives "fb".
    EXPECT_EQ(p.GetInt("Coin ammount", -1), -1);
    EXPECT_EQ(p.GetString("Coin ammount"), "lots");
    p.SetInt("Coin ammount", 3);
    EXPECT_EQ(p.GetString("Coin ammount", "fb"), "fb");
    p.DeleteKey("Coin ammount");
    EXPECT_FALSE(p.HasKey("Coin ammount"));
    p.DeleteAll();
    EXPECT_TRUE(p.values().empty());
    EXPECT_FALSE(p.HasKey("TUTORIAL"));
    EXPECT_FALSE(p.save());  // no file to write
}

TEST_F(PrefsFile, EveryKeyAndValueSurvivesSaveAndLoad) {
    {
        Prefs p(file);
        // load() returns the problem line, or "" when there is nothing to report; a file that does
        // not exist yet counts as nothing to report.
        EXPECT_EQ(p.load(), "");  // no file yet: empty, nothing logged
        EXPECT_TRUE(p.values().empty());
        fill(p);
        ASSERT_TRUE(p.save());
        EXPECT_FALSE(p.dirty());
    }
    EXPECT_TRUE(Log::drain().empty());
    // Human-readable: plain keys and values are there as text.
    const std::string text = read(file);
    // Pins the exact layout, including the single space after the colon. The next check also
    // requires non-ASCII text to be written as itself, not as escapes.
    EXPECT_NE(text.find("\"Coin ammount\": 120"), std::string::npos) << text;
    EXPECT_NE(text.find("Straße 🧹 ✨ 日本"), std::string::npos);
    // Atomic: nothing but the file itself is left in the folder.
    EXPECT_EQ(filesInDir(), (std::vector<fs::path>{fs::path(file)}));

    Prefs q(file);
    EXPECT_EQ(q.load(), "");
    expectAll(q);
    EXPECT_TRUE(Log::drain().empty());

    // Saved again after changes, it holds only the new state.
    q.DeleteAll();
    // One key against the nineteen saved before: a save that merged with the old file would give
    // the reader more than one value.
    q.SetInt("Coin ammount", 1);
    ASSERT_TRUE(q.save());
    Prefs r(file);
    r.load();
    EXPECT_EQ(r.values().size(), 1u);
    EXPECT_EQ(r.GetInt("Coin ammount"), 1);
    EXPECT_EQ(filesInDir().size(), 1u);
}

TEST_F(PrefsFile, SaveMakesMissingFoldersAndReplacesTheOldFileWhole) {
    const std::string nested = (dir / "a" / "b" / "settings.json").string();
    Prefs p(nested);
    p.SetString("k", std::string(5000, 'y'));
    ASSERT_TRUE(p.save());
    // The second text is far shorter than the 5000 characters before it, so writing over the old
    // file without cutting it would leave a tail that breaks the load below.
    p.SetString("k", "short");
    ASSERT_TRUE(p.save());
    Prefs q(nested);
    EXPECT_EQ(q.load(), "");
    EXPECT_EQ(q.GetString("k"), "short");
    EXPECT_FALSE(fs::exists(nested + ".tmp"));
}

TEST_F(PrefsFile, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"garbage", "this is not a settings file \x01\x02"},
        {"empty file", ""},
        {"truncated", R"({"format": "tidyrooms-settings-1", "values": {"Coin ammount": 12, "TUT)"},
        {"values not an object", R"({"values": 3})"},
        {"not an object", "[1, 2, 3]"},
    };
    for (const auto& [what, bytes] : cases) {
        // Each case ends with a kept copy and a newly saved file. Both must go before the next
        // round, which expects exactly one file after load().
        for (auto& f : filesInDir()) fs::remove(f);
        write(bytes);
        Prefs p(file);
        p.SetInt("stale", 1);  // whatever was in memory goes too
        const std::string line = p.load();
        EXPECT_FALSE(line.empty()) << what;
        EXPECT_TRUE(p.values().empty()) << what;
        // Comparing the whole list proves two things at once: just one line was logged, and it is
        // the same line load() returned.
        EXPECT_EQ(Log::drain(), (std::vector<std::string>{line})) << what;
        // The damaged file is moved, not copied: its old path is free and the single file left has
        // another name.
        EXPECT_FALSE(fs::exists(file)) << what;
        const auto left = filesInDir();
        ASSERT_EQ(left.size(), 1u) << what;
        EXPECT_NE(left[0].filename().string(), "settings.json") << what;
        EXPECT_EQ(read(left[0]), bytes) << what << ": the original bytes are kept";
        EXPECT_NE(line.find(left[0].string()), std::string::npos) << what << ": " << line;
        EXPECT_NE(line.find(file), std::string::npos) << line;

        // The game goes on with defaults and can save over the old path again.
        p.SetInt("TUTORIAL", 1);
        ASSERT_TRUE(p.save()) << what;
        Prefs q(file);
        EXPECT_EQ(q.load(), "") << what;
        EXPECT_EQ(q.GetInt("TUTORIAL"), 1) << what;
    }
}

// One value of the wrong kind loses that value only; the file as it was is copied aside for recovery.
TEST_F(PrefsFile, AValueOfTheWrongKindIsDroppedAndTheRestKept) {
    // Each pair is the key to be dropped and the file text. 1.0 is refused although it is whole,
    // 99999999999 is above the int maximum of 2147483647, and 1e308 fits a double but no int.
    // 18446744073709551616 is one more than an unsigned 64-bit number can hold. In the "raw"
    // section the plain number 1 is the wrong kind.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"LastLevel", R"({"values": {"LastLevel": 1.0, "TUTORIAL": 1, "VremeQuit": "x"}})"},
        {"Coin ammount", R"({"values": {"Coin ammount": 1.5, "TUTORIAL": 1, "VremeQuit": "x"}})"},
        {"SoundOn", R"({"values": {"TUTORIAL": 1, "SoundOn": true, "VremeQuit": "x"}})"},
        {"noAds", R"({"values": {"TUTORIAL": 1, "VremeQuit": "x", "noAds": [1]}})"},
        {"adCount", R"({"values": {"TUTORIAL": 1, "VremeQuit": "x", "adCount": null}})"},
        {"LevelReward", R"({"values": {"TUTORIAL": 1, "VremeQuit": "x", "LevelReward": 99999999999}})"},
        {"zz", R"({"values": {"TUTORIAL": 1, "VremeQuit": "x"}, "raw": {"zz": 1}})"},
        // Numbers no value can hold, however they are spelt: dropped alone, never the whole file.
        {"LastLevel", R"({"values": {"LastLevel": 1e400, "TUTORIAL": 1, "VremeQuit": "x"}})"},
        {"Other", R"({"values": {"TUTORIAL": 1, "Other": -1E+400, "VremeQuit": "x"}})"},
        {"Other", R"({"values": {"TUTORIAL": 1, "VremeQuit": "x", "Other": )" + std::string(10000, '7') + "}}"},
        {"Other", R"({"values": {"TUTORIAL": 1, "VremeQuit": "x", "Other": [1e999, {"a": -)" + std::string(5000, '9') + "}]}}"},
        {"Other", R"({"values": {"TUTORIAL": 1, "VremeQuit": "x", "Other": 18446744073709551616}})"},
        {"Other", R"({"values": {"TUTORIAL": 1, "VremeQuit": "x", "Other": 1e308}})"},
    };
    for (const auto& [bad, bytes] : cases) {
        for (auto& f : filesInDir()) fs::remove(f);
        write(bytes);
        Prefs p(file);
        const std::string line = p.load();
        // The two survivors, TUTORIAL and VremeQuit, are in every case, before, after or around
        // the bad value, so parsing must carry on past it.
        EXPECT_EQ(p.values().size(), 2u) << bad;
        EXPECT_EQ(p.GetInt("TUTORIAL"), 1) << bad;
        EXPECT_EQ(p.GetString("VremeQuit"), "x") << bad;
        EXPECT_NE(line.find(file), std::string::npos) << line;
        EXPECT_NE(line.find(bad), std::string::npos) << line;
        EXPECT_EQ(Log::drain(), (std::vector<std::string>{line})) << bad;
        const auto left = filesInDir();
        ASSERT_EQ(left.size(), 2u) << bad;
        EXPECT_EQ(read(file), bytes) << bad << ": untouched until the next save";
        // The copy's name may sort before or after settings.json, so take whichever entry is not
        // the original.
        const fs::path copy = left[0] == fs::path(file) ? left[1] : left[0];
        EXPECT_EQ(read(copy), bytes) << bad;
        EXPECT_NE(line.find(copy.string()), std::string::npos) << line;
        // Dirty without any setter call: memory no longer matches the file, and a save is needed
        // to write the reduced set.
        EXPECT_TRUE(p.dirty()) << bad;
        ASSERT_TRUE(p.save());
        Prefs q(file);
        // The saved file holds only accepted values, so the complaint does not come back on the
        // next load.
        EXPECT_EQ(q.load(), "") << bad;
        EXPECT_EQ(q.GetInt("TUTORIAL"), 1) << bad;
        EXPECT_EQ(read(copy), bytes) << bad << ": the copy keeps the dropped value";
    }
}

// Only numbers are looked at: a string that spells one, with quotes and escapes around it, stays as it was.
TEST_F(PrefsFile, AHugeNumberIsNamedAndStringsThatSpellOneAreKept) {
    const std::string spelt = R"(say \"1e400\" -9e999 \\)";
    // 1e400 appears three ways: inside a string, as a real number and as a key. Only the real
    // number, under "Other", may be dropped.
    write(R"({"values": {"TUTORIAL": 1, "VremeQuit": ")" + spelt + R"(", "Other": 1e400, "1e400": 2}})");
    Prefs p(file);
    const std::string line = p.load();
    EXPECT_EQ(p.GetString("VremeQuit"), R"(say "1e400" -9e999 \)");
    EXPECT_EQ(p.GetInt("1e400"), 2);
    EXPECT_EQ(p.GetInt("TUTORIAL"), 1);
    EXPECT_FALSE(p.HasKey("Other"));
    EXPECT_NE(line.find(R"("Other" holds a number too large)"), std::string::npos) << line;
    Log::drain();
}

TEST_F(PrefsFile, APipeAFolderOrADeviceIsRefusedWithoutWaiting) {
    const std::string pipe = (dir / "pipe.json").string(), folder = (dir / "folder.json").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(folder);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {pipe, "a pipe"}, {folder, "a folder"}, {"/dev/null", "a device"}};
    for (const auto& [path, what] : cases) {
        Prefs p(path);
        const std::string line = p.load();  // a pipe with no writer would block an ordinary open for ever
        // refused() keeps the line load() returned, and the save() below still fails after a value
        // has been set.
        EXPECT_EQ(p.refused(), line);
        EXPECT_NE(line.find(path), std::string::npos) << line;
        EXPECT_NE(line.find(what), std::string::npos) << line;
        p.SetInt("TUTORIAL", 1);
        EXPECT_FALSE(p.save()) << path;
        Log::drain();
    }
    // Moving a new file over the path would have turned the pipe into a regular file; its type
    // shows the refused save left it alone.
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(PrefsFile, ALinkedSettingsFileIsWrittenThroughToItsTarget) {
    fs::create_directories(dir / "real");
    const fs::path target = dir / "real" / "mine.json", link = dir / "settings.json", hop = dir / "hop.json";
    fs::create_symlink("real/mine.json", hop);  // relative, and two links deep
    fs::create_symlink(hop, link);
    for (int round = 1; round <= 2; ++round) {
        Prefs p(link.string());
        EXPECT_EQ(p.load(), "");
        EXPECT_EQ(p.GetInt("LastLevel"), round == 1 ? 0 : 4);
        p.SetInt("LastLevel", 4);
        ASSERT_TRUE(p.save());
        // Replacing the path as given would swap the link for a regular file. Both links must
        // survive, and symlink_status below confirms the target is itself the regular file.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(fs::is_symlink(hop));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        EXPECT_NE(read(target).find("\"LastLevel\": 4"), std::string::npos);
    }
    // Damage is set aside beside the target, and the links stay.
    std::ofstream(target) << "{";
    Prefs d(link.string());
    EXPECT_NE(d.load().find("damaged"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    Log::drain();
}

TEST_F(PrefsFile, OneProcessHoldsTheFileAtATime) {
    // Held by pointer so that reset() can end its life, and with it the lock, in the middle of the
    // test.
    auto first = std::make_unique<Prefs>(file);
    Prefs second(file);
    std::string why;
    ASSERT_TRUE(first->lock(why)) << why;
    // The lock also excludes a second Prefs within the same process, and why receives the reason.
    EXPECT_FALSE(second.lock(why));
    EXPECT_NE(why.find("already running"), std::string::npos) << why;
    EXPECT_NE(why.find(file), std::string::npos) << why;
    {
        Prefs other((dir / "other.json").string());
        EXPECT_TRUE(other.lock(why)) << why;  // another file is another game
    }
    first.reset();  // the game ends (or dies: the system drops the lock with the process)
    Prefs third(file);
    EXPECT_TRUE(third.lock(why)) << why;
}

// Two writers on one file (each with its own temporary file) never fail a save or leave a torn file.
TEST_F(PrefsFile, TwoWritersNeverTearTheFile) {
    std::vector<pid_t> kids;
    for (int w = 0; w < 2; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child inherits the whole test program, so it leaves through _exit; returning from
        // here would carry on with the parent's checks and the remaining tests.
        if (pid == 0) {
            Log::setToStderr(false);
            Prefs p(file);
            int failed = 0;
            for (int i = 0; i < 150; ++i) {
                p.SetInt("writer" + std::to_string(w), i);
                p.SetString("pad", std::string(4000, static_cast<char>('a' + w)));
                failed += !p.save();
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        kids.push_back(pid);
    }
    int reads = 0;
    bool running = true;
    while (running) {
        // The poll comes before the read, so the pass that finds both writers finished still loads
        // the file once more in its final state. An early pass may find no file yet, which load()
        // also reports as "".
        running = false;
        for (pid_t k : kids) running = running || ::waitpid(k, nullptr, WNOHANG) == 0;
        Prefs r(file);
        EXPECT_EQ(r.load(), "") << "torn after " << reads << " reads";
        ++reads;
        if (!Log::drain().empty()) break;
    }
    for (pid_t k : kids) {
        int st = 0;
        ::waitpid(k, &st, 0);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "a save failed";
    }
    // Neither writer called lock(), so no lock file is expected; a second entry would be a
    // temporary file left behind.
    EXPECT_EQ(filesInDir().size(), 1u);
}

TEST_F(PrefsFile, RepeatedDamageNeverOverwritesAnEarlierCopy) {
    write("first damage");
    Prefs(file).load();
    write("second damage");
    Prefs(file).load();
    write("third damage");
    Prefs(file).load();
    std::vector<std::string> kept;
    // Contents are compared instead of names, so the test does not depend on how the copies are
    // named.
    for (auto& f : filesInDir()) kept.push_back(read(f));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first damage", "second damage", "third damage"}));
    EXPECT_EQ(Log::drain().size(), 3u);
}

TEST_F(PrefsFile, DeleteAllIsSavedToo) {
    Prefs p(file);
    fill(p);
    p.save();
    p.DeleteAll();
    // An emptied store still counts as changed; without that the old entries would stay in the
    // file.
    EXPECT_TRUE(p.dirty());
    p.save();
    Prefs q(file);
    EXPECT_EQ(q.load(), "");
    EXPECT_TRUE(q.values().empty());
    EXPECT_FALSE(q.HasKey("Coin ammount"));
}

namespace {
// Counts the lines that contain all the parts at once; parts spread over several lines do not add
// up to a match. An empty parts list matches every line.
std::size_t countWith(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return std::all_of(parts.begin(), parts.end(), [&](const std::string& p) { return l.find(p) != std::string::npos; });
    }));
}
}  // namespace

// Where progress cannot be kept the store plays on with it in memory: one warning naming the file, the reason
// and --prefs, and every later save tries again; once the place can be written everything reaches the file.
// These once made the lock fail, and the game refused to start.
TEST_F(PrefsFile, ProgressThatCannotBeSavedStaysInMemoryAndIsSavedOnceItCan) {
    struct Case {
        std::string what, path, reason;
        std::function<void()> breakIt, mend;  // no mend: the place can never be written
    };
    const fs::path parent = dir / "parent", ro = dir / "readonly";
    // The lambdas hold references to parent and ro, so they may only run while this test's locals
    // exist. An empty {} for mend makes a null function, which the loop tests for.
    std::vector<Case> cases = {
        {"a parent that is a plain file", (parent / "settings.json").string(), "Not a directory",
         [&] { std::ofstream(parent) << "x"; }, [&] { fs::remove(parent); }},
        {"a folder no one may write in", "/proc/self/tidyrooms-settings.json", "No such file", [] {}, {}},
    };
    if (::geteuid() != 0)  // permissions do not hold back the superuser
        cases.push_back({"a read-only folder", (ro / "settings.json").string(), "Permission denied",
                         [&] {
                             fs::create_directories(ro);
                             fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
                         },
                         [&] { fs::permissions(ro, fs::perms::owner_all); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakIt();
        Log::drain();
        Prefs p(c.path);
        std::string why;
        // The place is already broken here, yet lock() succeeds: being unable to write is not the
        // same as another game holding the file. The reason is reported by unsaved() instead.
        ASSERT_TRUE(p.lock(why)) << why;
        EXPECT_EQ(p.load(), "");
        EXPECT_NE(p.unsaved().find(c.reason), std::string::npos) << p.unsaved();
        p.SetInt("LastLevel", 5);
        p.SetString("VremeQuit", "today");
        // The lock, the load and three failed saves together must leave a single line in the log,
        // counted below.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(p.save());
        EXPECT_TRUE(p.dirty());
        EXPECT_EQ(p.GetInt("LastLevel"), 5);
        const auto lines = Log::drain();
        EXPECT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
        EXPECT_EQ(countWith(lines, {c.path, c.reason, "--prefs"}), 1u) << testing::PrintToString(lines);
        if (!c.mend) continue;
        c.mend();
        // No second lock() call is made; the save has to recover by itself and also take the lock,
        // which the last check of the loop confirms by being turned away.
        EXPECT_TRUE(p.save());
        EXPECT_EQ(p.unsaved(), "");
        EXPECT_FALSE(p.dirty());
        Prefs back(c.path);
        EXPECT_EQ(back.load(), "");
        EXPECT_EQ(back.GetInt("LastLevel"), 5);
        EXPECT_EQ(back.GetString("VremeQuit"), "today");
        EXPECT_FALSE(back.lock(why)) << "the save that worked holds the file again";
    }
}

// A full disk (here a file size limit: writes past it fail the same way) loses nothing held in memory.
TEST_F(PrefsFile, AFullDiskKeepsProgressInMemoryUntilASaveWorks) {
    // Run in a child because the file size limit and the signal setting apply to a whole process
    // and would disturb later tests. Failures are added up in bad and passed back as the exit
    // status, since checks made in the child would not be recorded by the parent.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The default action of SIGXFSZ ends the process; ignored, an oversized write fails with
        // an error that save() can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        const rlim_t was = lim.rlim_cur;
        // Sixteen bytes are too few for the settings text with even one value. Only the soft limit
        // is lowered, so it can be raised again without privileges.
        lim.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        Prefs p(file);
        std::string why;
        int bad = !p.lock(why);
        p.SetInt("LastLevel", 7);
        bad += p.save() ? 1 : 0;
        bad += p.unsaved().empty() ? 1 : 0;
        bad += p.save() ? 1 : 0;
        const bool oneWarning = countWith(Log::drain(), {file, "--prefs"}) == 1;
        lim.rlim_cur = was;
        ::setrlimit(RLIMIT_FSIZE, &lim);  // room again
        bad += p.save() ? 0 : 1;
        bad += p.unsaved().empty() ? 0 : 1;
        ::_exit(bad == 0 && oneWarning ? 0 : 1);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    Prefs back(file);
    EXPECT_EQ(back.load(), "");
    EXPECT_EQ(back.GetInt("LastLevel"), 7);
    EXPECT_EQ(filesInDir().size(), 2u);  // the file and its lock, no temporary left behind
}

// A lock file removed under a running game (a cleaner, a parent tidying up) is claimed again before the
// next save; while a second game holds the new one, the first keeps its progress in memory and writes nothing.
TEST_F(PrefsFile, ALostLockIsClaimedAgainBeforeWriting) {
    Prefs first(file);
    std::string why;
    ASSERT_TRUE(first.lock(why)) << why;
    first.SetInt("LastLevel", 3);
    ASSERT_TRUE(first.save());
    // With the name gone, another game can create and lock a new file although first never
    // released its own.
    fs::remove(file + ".lock");
    {
        Prefs second(file);
        ASSERT_TRUE(second.lock(why)) << why;
        second.SetInt("LastLevel", 6);
        ASSERT_TRUE(second.save());
        first.SetInt("LastLevel", 4);
        Log::drain();
        // The disk holds 6 from second while first has 4 in memory. The refused save must leave
        // the 6 in place, which the reader below checks; reading needs no lock.
        EXPECT_FALSE(first.save());
        EXPECT_NE(first.unsaved().find("another running game"), std::string::npos) << first.unsaved();
        EXPECT_EQ(countWith(Log::drain(), {file, "--prefs"}), 1u);
        Prefs disk(file);
        disk.load();
        EXPECT_EQ(disk.GetInt("LastLevel"), 6);
    }
    // The 4 that first kept in memory now replaces the 6 on disk, with no new SetInt and no
    // explicit lock() call.
    EXPECT_TRUE(first.save());  // the second game has ended
    EXPECT_EQ(first.unsaved(), "");
    fs::remove(file + ".lock");
    first.SetInt("LastLevel", 5);
    EXPECT_TRUE(first.save());  // nobody else: the lock is simply made again
    EXPECT_TRUE(fs::exists(file + ".lock"));
    Prefs other(file);
    // Being refused here shows that the remade lock file is really held by first, not merely
    // present.
    EXPECT_FALSE(other.lock(why));
    Prefs disk(file);
    disk.load();
    EXPECT_EQ(disk.GetInt("LastLevel"), 5);
}
