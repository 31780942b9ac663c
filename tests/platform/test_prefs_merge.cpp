// Two copies of the settings that went apart (two tabs of the game) come back together without either
// undoing the other, and the highest room and the finished rooms never go down.
#include <gtest/gtest.h>

#include "platform/PrefsMerge.h"

using namespace tr;

// The cases walk through a three-way merge, key by key: a side has changed a key when its value
// differs from base, and a key that is in base but absent from a side was removed there. An
// unchanged side gives way to a changed one, and the two lists in the rules add exceptions to
// that.
TEST(PrefsMerge, EachSideKeepsWhatItChangedAndProgressNeverGoesDown) {
    // Keys in the first list merge to the larger number, keys in the second to the union of their
    // bits. Rooms 3 and 6 give 6, and finished rooms 1 | 2 and 1 | 16 give 19. This holds even
    // where plain change tracking would pick the smaller value: mine 1 against an unchanged 2
    // still gives 2.
    const MergeRules rules{{"LastLevel"}, {"finishedRooms"}};
    // The shared starting point of all cases. Removing a key is a change too: where one side has
    // dropped LastLevel and the other still has the 2 from here, the merged result has no
    // LastLevel, so a start over is not undone by the larger-number rule.
    const PrefsValues base = {{"LastLevel", 2}, {"finishedRooms", 1}, {"SoundOn", 1}, {"VremeQuit", std::string("monday")}};
    const struct {
        const char* what;
        // The sides are not symmetric. When both changed an ordinary key, mine wins: "sunday" here
        // and "friday" there, from "monday", give "sunday".
        PrefsValues mine, theirs, merged;
    } cases[] = {
        {"nobody changed anything", base, base, base},
        {"only they moved on: theirs, whole",
         base,
         {{"LastLevel", 5}, {"finishedRooms", 15}, {"SoundOn", 0}, {"VremeQuit", std::string("friday")}},
         {{"LastLevel", 5}, {"finishedRooms", 15}, {"SoundOn", 0}, {"VremeQuit", std::string("friday")}}},
        {"each changed other keys: both kept",
         {{"LastLevel", 2}, {"finishedRooms", 1}, {"SoundOn", 0}, {"VremeQuit", std::string("monday")}},
         {{"LastLevel", 5}, {"finishedRooms", 1}, {"SoundOn", 1}, {"VremeQuit", std::string("friday")}},
         {{"LastLevel", 5}, {"finishedRooms", 1}, {"SoundOn", 0}, {"VremeQuit", std::string("friday")}}},
        {"both reached rooms: the higher room and every finished room",
         {{"LastLevel", 3}, {"finishedRooms", 1 | 2}, {"SoundOn", 1}, {"VremeQuit", std::string("monday")}},
         {{"LastLevel", 6}, {"finishedRooms", 1 | 16}, {"SoundOn", 1}, {"VremeQuit", std::string("monday")}},
         {{"LastLevel", 6}, {"finishedRooms", 1 | 2 | 16}, {"SoundOn", 1}, {"VremeQuit", std::string("monday")}}},
        {"the higher room stays when it is mine",
         {{"LastLevel", 7}, {"finishedRooms", 1}, {"SoundOn", 1}, {"VremeQuit", std::string("monday")}},
         {{"LastLevel", 4}, {"finishedRooms", 1}, {"SoundOn", 1}, {"VremeQuit", std::string("monday")}},
         {{"LastLevel", 7}, {"finishedRooms", 1}, {"SoundOn", 1}, {"VremeQuit", std::string("monday")}}},
        {"a lower room or fewer finished rooms written here never lower theirs",
         {{"LastLevel", 1}, {"finishedRooms", 2}, {"SoundOn", 1}, {"VremeQuit", std::string("monday")}},
         base,
         {{"LastLevel", 2}, {"finishedRooms", 3}, {"SoundOn", 1}, {"VremeQuit", std::string("monday")}}},
        {"both changed an ordinary key: mine, the later save",
         {{"LastLevel", 2}, {"finishedRooms", 1}, {"SoundOn", 0}, {"VremeQuit", std::string("sunday")}},
         {{"LastLevel", 2}, {"finishedRooms", 1}, {"SoundOn", 1}, {"VremeQuit", std::string("friday")}},
         {{"LastLevel", 2}, {"finishedRooms", 1}, {"SoundOn", 0}, {"VremeQuit", std::string("sunday")}}},
        {"keys added on either side",
         {{"LastLevel", 2}, {"finishedRooms", 1}, {"SoundOn", 1}, {"VremeQuit", std::string("monday")}, {"noAds", 1}},
         {{"LastLevel", 2}, {"finishedRooms", 1}, {"SoundOn", 1}, {"VremeQuit", std::string("monday")}, {"TUTORIAL", 1}},
         {{"LastLevel", 2},
          {"finishedRooms", 1},
          {"SoundOn", 1},
          {"VremeQuit", std::string("monday")},
          {"noAds", 1},
          {"TUTORIAL", 1}}},
        {"a start over on their side stands while mine did not move on",
         {{"LastLevel", 2}, {"finishedRooms", 1}, {"SoundOn", 1}, {"VremeQuit", std::string("monday")}},
         {{"SoundOn", 1}, {"VremeQuit", std::string("monday")}},
         {{"SoundOn", 1}, {"VremeQuit", std::string("monday")}}},
        {"a start over on my side stands too",
         {{"SoundOn", 1}, {"VremeQuit", std::string("monday")}},
         base,
         {{"SoundOn", 1}, {"VremeQuit", std::string("monday")}}},
        {"a value of another kind on their side is taken whole",
         base,
         {{"LastLevel", std::string("5")}, {"finishedRooms", 1}, {"SoundOn", 1}, {"VremeQuit", std::string("monday")}},
         {{"LastLevel", std::string("5")}, {"finishedRooms", 1}, {"SoundOn", 1}, {"VremeQuit", std::string("monday")}}},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message; since EXPECT_EQ does not stop the test, the
        // remaining cases still run.
        SCOPED_TRACE(c.what);
        // Whole maps are compared, so a key that should have gone, or one that should not be
        // there, fails as well as a wrong value.
        EXPECT_EQ(mergePrefs(base, c.mine, c.theirs, rules), c.merged);
    }
}

// A copy that has never seen the other (a first tab, or storage that was empty) merges as if nothing were shared.
TEST(PrefsMerge, WithNothingInCommonTheirsFillsInAndMineWins) {
    const MergeRules rules{{"LastLevel"}, {"finishedRooms"}};
    // There is no finishedRooms here, and with an empty base that cannot mean it was removed, so
    // the value of the other side must fill it in.
    const PrefsValues mine = {{"LastLevel", 3}, {"SoundOn", 0}};
    const PrefsValues theirs = {{"LastLevel", 5}, {"finishedRooms", 4}, {"SoundOn", 1}};
    // LastLevel is the larger of 3 and 5, finishedRooms exists on one side, and SoundOn conflicts,
    // so mine stays 0. The parentheses round the expected map keep its commas from splitting the
    // macro's arguments.
    EXPECT_EQ(mergePrefs({}, mine, theirs, rules), (PrefsValues{{"LastLevel", 5}, {"finishedRooms", 4}, {"SoundOn", 0}}));
    EXPECT_EQ(mergePrefs({}, mine, {}, rules), mine);
}
