#include "platform/PrefsMerge.h"

#include <algorithm>
#include <optional>

namespace tr {

namespace {
std::optional<Prefs::Value> at(const PrefsValues& m, const std::string& k) {
    const auto it = m.find(k);
    return it == m.end() ? std::nullopt : std::optional<Prefs::Value>(it->second);
}
}  // namespace

PrefsValues mergePrefs(const PrefsValues& base, const PrefsValues& mine, const PrefsValues& theirs, const MergeRules& rules) {
    std::set<std::string> keys;
    for (const auto* m : {&base, &mine, &theirs})
        for (const auto& [k, v] : *m) keys.insert(k);
    PrefsValues out;
    for (const std::string& k : keys) {
        const auto b = at(base, k), m = at(mine, k), t = at(theirs, k);
        std::optional<Prefs::Value> v = m != b ? m : t;
        // Changed here while the other copy has it too: a count that only grows, or a set of bits, keeps
        // what either reached. Only taking the key away (a start over) lowers it.
        const int* mi = m ? std::get_if<int>(&*m) : nullptr;
        const int* ti = t ? std::get_if<int>(&*t) : nullptr;
        if (m != b && mi && ti) {
            if (rules.highest.count(k)) v = std::max(*mi, *ti);
            if (rules.bits.count(k)) v = *mi | *ti;
        }
        if (v) out[k] = *v;
    }
    return out;
}

}  // namespace tr
