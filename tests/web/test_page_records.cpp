// The browser page's $REC block (src/platform/web/tidyrooms.js) against platform/PageRecords.h: the page
// reads and writes the engine's records by those numbers, so a number that differs breaks the page quietly.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/PageRecords.h"

namespace {

const std::string kPage = std::string(TIDYROOMS_TEST_DIR) + "/../src/platform/web/tidyrooms.js";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// NAME: number pairs of the page's $REC block; empty when there is none.
std::map<std::string, int> pageNumbers(const std::string& js) {
    std::map<std::string, int> out;
    const auto start = js.find("$REC: {");
    if (start == std::string::npos) return out;
    const auto end = js.find('}', start);
    const std::string block = js.substr(start + 7, end - start - 7);
    static const std::regex pair(R"(([A-Z_]+)\s*:\s*(-?\d+))");
    for (auto it = std::sregex_iterator(block.begin(), block.end(), pair); it != std::sregex_iterator(); ++it)
        out[(*it)[1]] = std::stoi((*it)[2]);
    return out;
}

// What differs between the header's table and the page's block, one line each.
std::vector<std::string> drift(const std::map<std::string, int>& page) {
    std::vector<std::string> out;
    std::set<std::string> known;
    for (const auto& [name, value] : tr::page::kNamed) {
        known.insert(name);
        const auto it = page.find(name);
        if (it == page.end())
            out.push_back(std::string(name) + " is missing from the page");
        else if (it->second != value)
            out.push_back(std::string(name) + " is " + std::to_string(value) + " in the header, " + std::to_string(it->second) +
                          " in the page");
    }
    for (const auto& [name, value] : page)
        if (!known.count(name)) out.push_back(name + " is in the page only");
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// The header's table written as the page writes its block.
std::string blockFromHeader() {
    std::string s = "var L = {\n  $REC: {\n";
    for (const auto& [name, value] : tr::page::kNamed) s += "    " + std::string(name) + ": " + std::to_string(value) + ",\n";
    return s + "  },\n};\n";
}

TEST(PageRecords, ThePageNamesEveryNumberAsTheHeaderDefinesIt) {
    const std::string js = readFile(kPage);
    ASSERT_FALSE(js.empty()) << "cannot read " << kPage;
    const auto page = pageNumbers(js);
    ASSERT_FALSE(page.empty()) << "the page has no $REC block";
    EXPECT_EQ(drift(page), std::vector<std::string>{}) << joined(drift(page));
    // Record fields are read by name only: a bare offset would not follow a change of the header.
    std::smatch m;
    EXPECT_FALSE(std::regex_search(js, m, std::regex(R"(f\[[op] \+ \d)"))) << "a record field by number: " << m.str();
}

TEST(PageRecords, EveryNameIsGivenOnce) {
    std::set<std::string> seen;
    for (const auto& [name, value] : tr::page::kNamed) EXPECT_TRUE(seen.insert(name).second) << name;
}

TEST(PageRecords, AChangedMissingOrExtraNumberIsReported) {
    const std::string good = blockFromHeader();
    ASSERT_EQ(drift(pageNumbers(good)), std::vector<std::string>{});
    struct Case {
        std::string from, to, finding;
    };
    const Case cases[] = {
        {"ITEM_FLAGS: 7,", "ITEM_FLAGS: 8,", "ITEM_FLAGS is 7 in the header, 8 in the page"},
        {"RESIZED: 7,", "", "RESIZED is missing from the page"},
        {"ITEM_FIELDS: 20,", "ITEM_FIELDS: 20, ITEM_SPARE: 21,", "ITEM_SPARE is in the page only"},
    };
    for (const Case& c : cases) {
        std::string js = good;
        const auto at = js.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        js.replace(at, c.from.size(), c.to);
        EXPECT_EQ(drift(pageNumbers(js)), std::vector<std::string>{c.finding}) << c.from;
    }
    EXPECT_EQ(pageNumbers("var LibraryTidyRooms = {};"), (std::map<std::string, int>{}));
}

}  // namespace
