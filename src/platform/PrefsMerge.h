#pragma once
// Two copies of one settings store that went apart: two tabs of the game on one browser's storage, each
// saving its own copy. What this copy changed since they last agreed wins; every other key comes from the
// other copy, so neither undoes the other. Keys that only grow (the highest room reached) keep the larger
// value and bit sets (the finished rooms) keep both sets' bits; only a key taken away (a start over) lowers them.

#include <map>
#include <set>
#include <string>

#include "platform/Prefs.h"

namespace tr {

using PrefsValues = std::map<std::string, Prefs::Value>;

struct MergeRules {
    std::set<std::string> highest;  // whole numbers that never go down
    std::set<std::string> bits;     // sets of bits that never lose one
};

// `base`: the values both copies last agreed on; `mine`: this copy now; `theirs`: the other copy now.
PrefsValues mergePrefs(const PrefsValues& base, const PrefsValues& mine, const PrefsValues& theirs, const MergeRules& rules);

}  // namespace tr
