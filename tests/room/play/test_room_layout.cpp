// Room layouts a child can read, for every choice of start anchors: the rules of LayoutRules.h, on every
// room, for seeds until each start anchor has been built.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "room/LayoutRules.h"

using namespace tr;
using namespace tr::test;

namespace {

// Joins the seeds with commas and no trailing one, so seeds 1 and 4 end the line as "(seeds 1,4)".
// A failure can then be rebuilt from its room and one of those seeds.
std::string describe(const Finding& f) {
    std::string seeds;
    for (unsigned s : f.seeds) seeds += (seeds.empty() ? "" : ",") + std::to_string(s);
    return "room " + std::to_string(f.room) + " " + f.key + " on " + f.anchor + ": " + f.rule + ": " + f.detail + " (seeds " +
           seeds + ")";
}

GameObject* anchorOf(TestGame& g, int room, const std::string& name) {
    return g.find("ImageBG/Room" + std::to_string(room) + "/" + name);
}

}  // namespace

class RoomLayout : public ::testing::TestWithParam<std::tuple<int, Screen>> {};

// An anchor that no seed has drawn was never checked, so a non-empty unbuilt list fails the test
// even when there are no findings. ADD_FAILURE does not stop the loop, so one run lists all of a
// room's findings.
TEST_P(RoomLayout, KeepsTheRulesForEveryStartAnchor) {
    const auto [room, screen] = GetParam();
    RoomRules r(room, screen);
    r.checkAllSeeds();
    EXPECT_TRUE(r.unbuilt().empty()) << r.unbuilt().size() << " start anchors never drawn in " << r.seedsRun() << " seeds";
    for (const Finding& f : r.findings()) ADD_FAILURE() << describe(f) << " at " << screen.name();
}

// Every room, on a 16:9 screen and on a 4:3 tablet's.
auto roomName = [](const ::testing::TestParamInfo<std::tuple<int, Screen>>& i) {
    // Gives names such as "Room3_" followed by the screen's name. GoogleTest wants them unique and
    // made of letters, digits and underscores, so the screen's name must keep to that as well.
    return "Room" + std::to_string(std::get<0>(i.param)) + "_" + std::get<1>(i.param).name();
};
// Combine pairs the eight rooms with the two screens, which makes 16 separate tests.
INSTANTIATE_TEST_SUITE_P(Rooms, RoomLayout,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5, 6, 7, 8),
                                            ::testing::Values(Screen{1920, 1080}, Screen{1024, 768})),
                         roomName);

// The rules see the faults they are for: each case breaks room 1 in one way.
TEST(RoomLayoutRules, EachRuleCatchesItsFault) {
    // A case passes when the tampered room yields a finding with both this key and this rule.
    // Other findings may come along, since one moved item can break several rules.
    struct Case {
        const char* what;
        std::function<void(TestGame&)> tamper;
        const char* key;
        const char* rule;
    };
    // Builds a tamper step that runs later, on the game RoomRules hands it. The target is
    // therefore a function, asked for its position once the scene exists, and key and where are
    // captured by copy because they must outlast this call. The ASSERT leaves just the inner
    // lambda, which has to return void for it.
    auto moveItem = [](const char* key, auto where) {
        return [=](TestGame& g) {
            GameObject* o = itemOf(g, 1, key);
            ASSERT_NE(o, nullptr) << key;
            o->setPosition(where(g));
        };
    };
    // Keep the pause button row first: touchCases below borrows its tamper step as cases[0].
    const Case cases[] = {
        {"candle under the pause button",
         moveItem("Candle",
                  [](TestGame& g) {
                      GameObject* b = g.find("Canvas/TopBar/BtnPause");
                      return b->position();
                  }),
         "Candle", "under-ui"},
        {"dirt under the bin", moveItem("Dirt*2", [](TestGame& g) { return g.find("Canvas/Bin")->position(); }), "Dirt*2",
         "under-ui"},
        {"candle behind a sock", moveItem("Candle", [](TestGame& g) { return itemOf(g, 1, "Sock1")->position(); }), "Candle",
         "touch-share"},
        {"stain under the drawer", moveItem("Stain*2", [](TestGame& g) { return itemOf(g, 1, "Drawer")->position(); }), "Stain*2",
         "dirt-visible"},
        {"a tiny candle",
         [](TestGame& g) {
             GameObject* o = itemOf(g, 1, "Candle");
             // Scaled relative to its present size, so the case still means half as large if the
             // scene's own scale is changed.
             o->setLocalScale(o->localScale() * 0.5f);
         },
         "Candle", "grab-size"},
        {"the candle's place on a picture",
         [](TestGame& g) { anchorOf(g, 1, "E8")->setPosition(itemOf(g, 1, "Picture2")->position()); }, "Picture2",
         "placed-hides"},
    };
    // Like moveItem, but hands the live collider over by reference, so the change lands on the
    // component the rules will measure and the picture stays as it was.
    auto collider = [](const char* key, auto change) {
        return [=](TestGame& g) {
            GameObject* o = itemOf(g, 1, key);
            ASSERT_NE(o, nullptr) << key;
            change(*o->GetComponent<Collider2D>());
        };
    };
    const Case touchCases[] = {
        {"the candle's touch area on its lower third only",
         collider("Candle",
                  [](Collider2D& c) {
                      // The offset has to move before the height shrinks, because it uses the full
                      // height. With offset 0 and height 90 the area spans -45 to 45; moved by -30
                      // and cut to 30 it spans -45 to -15, the lower third.
                      c.offset.y -= c.size.y / 3;
                      c.size.y /= 3;
                  }),
         "Candle", "touch-covers"},
        {"the candle's touch area twice its picture",
         collider("Candle",
                  [](Collider2D& c) {
                      // Grows about the same centre, so half of the added size sticks out on each
                      // side. An area 120 px wide that fitted its picture would reach 60 px past
                      // it, over the 30 px allowed.
                      c.size = {c.size.x * 2, c.size.y * 2};
                  }),
         "Candle", "touch-reach"},
        {"candle picture under the pause button", cases[0].tamper, "Candle", "touch-covers"},
    };
    for (const Screen screen : {Screen{1920, 1080}, Screen{1024, 768}})
        for (const Case& c : touchCases) {
            if (!screen.wide() && std::string(c.rule) == "touch-reach") continue;  // measured at 16:9 only
            RoomRules r(1, screen);
            r.tamper = c.tamper;
            // The touch rules speak of the room as it opens, so these cases need no placing pass.
            r.checkStart(1);
            // Gathers over all findings with |=, so the order in which the rules report does not
            // matter.
            bool seen = false;
            for (const Finding& f : r.findings()) seen |= f.key == c.key && f.rule == c.rule;
            EXPECT_TRUE(seen) << c.what << " at " << screen.name();
        }
    for (const Case& c : cases) {
        RoomRules r(1);
        r.tamper = c.tamper;
        r.checkStart(1);
        // placed-hides is about items already put away, so the placing pass has to run as well as
        // the start check for the Picture2 case to be seen.
        r.checkPlacing(1, false);
        bool seen = false;
        for (const Finding& f : r.findings()) seen |= f.key == c.key && f.rule == c.rule;
        EXPECT_TRUE(seen) << c.what;
    }
}

// With TIDYROOMS_LAYOUT_REPORT naming a file, writes every room's findings there as markdown for the
// people drawing the rooms.
TEST(RoomLayoutReport, WritesEveryRoomsFindingsWhenAsked) {
    const char* path = std::getenv("TIDYROOMS_LAYOUT_REPORT");
    // Unset and empty count alike as not asked. GTEST_SKIP returns from the test, so an ordinary
    // run writes no file and skips the long pass over all rooms.
    if (!path || !*path) GTEST_SKIP() << "set TIDYROOMS_LAYOUT_REPORT to a file name to write the report";
    // Opening replaces an earlier report at that path. The check after it stops the test at once
    // if the file cannot be written, before the slow room runs begin.
    std::ofstream out(path);
    ASSERT_TRUE(out) << path;
    out << "# Room layout report\n\n"
           "Written by the layout test (`TIDYROOMS_LAYOUT_REPORT=FILE build-ci/tidyrooms_tests "
           "--gtest_filter=RoomLayoutReport.*`). Rules, checked on the built scene for every start anchor:\n\n"
           "- **under-ui**: no touch area (collider) and no dirt picture under the top bar's counter, clock and "
           "buttons (and the menu that opens from them), the tool slots or the bin (each grown by 10 px);\n"
           "- **dirt-visible**: at the start every dirt mark shows at least 60 % of its painted pixels;\n"
           "- **touch-share**: at the start every item a child taps or grabs gets at least 60 % of the presses on its "
           "touch area (topmost receiver by sorting);\n"
           "- **grab-size**: every item that is dragged is at least 100 px on its shorter side at 1920 x 1080, both "
           "its painted picture and its touch area;\n"
           "- **placed-hides**: a placed item (or its tidy look) hides at most 25 % of the painted pixels of an item "
           "still to do (placed in row order and in reverse order);\n"
           "- **touch-covers**: at the start at least 90 % of what shows of the painted picture of every item a child "
           "taps or grabs takes the press through the world's hit test (interface included);\n"
           "- **touch-reach**: such an item's touch area reaches at most 30 px past its painted picture.\n\n"
           "The rules that depend on the window (under-ui, touch-share, touch-covers) are also checked on a 1024 x 768 "
           "window.\n\n"
           "\"by how much\" is how far the item is from the rule's limit.\n\n";
    for (int room = 1; room <= 8; ++room) {
        RoomRules r(room);
        r.checkAllSeeds();
        // A copy of the list, because the findings from the 1024 x 768 window are added to it
        // further down.
        auto fs = r.findings();
        out << "## Room " << room << "\n\n"
            << r.seedsRun() << " seeds; " << (fs.empty() ? "all rules hold." : std::to_string(fs.size()) + " findings.")
            << "\n\n";
        for (const Screen screen : {Screen{1920, 1080}, Screen{1024, 768}}) {
            RoomRules at(room, screen);
            // The wide results are already in r from the run above, so just the smaller window
            // needs a run of its own here.
            if (!screen.wide()) {
                at.checkAllSeeds();
                for (const Finding& f : at.findings()) fs.push_back(f);
            }
            const auto& cov = screen.wide() ? r.coverage() : at.coverage();
            // Leaving here on an empty map also protects the code below, which reads the first
            // entry and divides by the number of items.
            if (cov.empty()) continue;
            auto low = cov.begin();
            float sum = 0;
            for (auto it = cov.begin(); it != cov.end(); ++it) {
                sum += it->second;
                // The strict comparison keeps the first of equal values. Shares of 0.9, 0.7 and
                // 0.7 name the second item as lowest and give a mean of about 0.77.
                if (it->second < low->second) low = it;
            }
            out << "Touch coverage at " << screen.name() << ": " << cov.size() << " items on their start anchors, lowest "
                << pct(low->second) << " (" << low->first << "), mean " << pct(sum / static_cast<float>(cov.size())) << ".\n\n";
        }
        if (!r.unbuilt().empty()) {
            out << "Start anchors never drawn:";
            for (const auto& u : r.unbuilt()) out << " " << u;
            out << "\n\n";
        }
        // A room without findings gets no table, so no bare header row is left in the report.
        if (fs.empty()) continue;
        out << "| item | start anchor | rule | what | by how much | seeds |\n|---|---|---|---|---|---|\n";
        for (const Finding& f : fs) {
            std::string seeds;
            for (unsigned s : f.seeds) seeds += (seeds.empty() ? "" : ",") + std::to_string(s);
            const bool isPx = f.rule == "grab-size";
            out << "| " << f.key << " | " << f.anchor << " | " << f.rule << " | " << f.detail << " | "
                << (isPx ? px(f.amount) : pct(f.amount)) << " | " << seeds << " |\n";
        }
        out << "\n";
    }
}
