// The log file stays under its cap: a full file is moved aside once, never grown without bound.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "platform/Log.h"

namespace fs = std::filesystem;
using tr::Log;

TEST(LogFile, RotatesAtTheCapKeepingOneOlderFile) {
    const fs::path dir = fs::temp_directory_path() / ("tidyrooms-log-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path file = dir / "sub" / "game.log";  // the folder is made on demand
    ASSERT_TRUE(Log::setFile(file.string(), 1000));
    Log::setToStderr(false);
    for (int i = 0; i < 300; ++i) Log::write("line " + std::to_string(i) + " of the debug log");
    Log::closeFile();
    Log::setToStderr(true);

    ASSERT_TRUE(fs::exists(file));
    ASSERT_TRUE(fs::exists(file.string() + ".1"));
    EXPECT_LT(fs::file_size(file), 1000u);
    EXPECT_LE(fs::file_size(file.string() + ".1"), 1000u + 64u);
    std::ifstream in(file);
    std::string last, l;
    while (std::getline(in, l)) last = l;
    EXPECT_EQ(last, "line 299 of the debug log");  // the newest lines are in the current file
    EXPECT_FALSE(fs::exists(file.string() + ".2"));
    fs::remove_all(dir);
}

TEST(LogFile, ReopeningAFullFileRotatesItFirst) {
    const fs::path dir = fs::temp_directory_path() / ("tidyrooms-log2-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "game.log";
    std::ofstream(file) << std::string(5000, 'x') << '\n';
    ASSERT_TRUE(Log::setFile(file.string(), 1000));
    Log::setToStderr(false);
    Log::write("fresh");
    Log::closeFile();
    Log::setToStderr(true);
    EXPECT_EQ(fs::file_size(file), 6u);
    EXPECT_EQ(fs::file_size(file.string() + ".1"), 5001u);
    fs::remove_all(dir);
}
