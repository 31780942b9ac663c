/*
 * Finds gettext catalogues on disk, reads one and answers lookups from it. useEnvironmentLanguage
 * turns environment variables into an ordered wish list, matches it against the folders that hold
 * a catalogue and passes the result to useLanguage, which parses that file into the process-wide
 * State. text() then looks each English string up there and falls back to its own argument. No
 * call is needed first: State starts as English with an empty catalogue.
 */
#include "platform/Translations.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace tr {

namespace {
namespace fs = std::filesystem;

constexpr std::uint32_t kMagic = 0x950412de;
constexpr const char* kDomain = "tidyrooms.mo";

// Reads four bytes as little-endian, or as big-endian with `swap`. It checks no bounds, so callers
// must know that at + 4 lies within b. The cast through unsigned char keeps bytes above 0x7f from
// being sign-extended.
std::uint32_t word(std::string_view b, std::size_t at, bool swap) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return swap ? byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3) : byte(3) << 24 | byte(2) << 16 | byte(1) << 8 | byte(0);
}

// "de_AT.UTF-8@euro" -> "de_AT", "pt-BR" -> "pt_BR", "C.UTF-8" -> "en".
std::string normalised(std::string s) {
    s = s.substr(0, s.find_first_of(".@"));
    std::replace(s.begin(), s.end(), '-', '_');
    if (s == "C" || s == "POSIX") return "en";
    return s;
}

std::string languageOnly(const std::string& s) { return s.substr(0, s.find('_')); }
}  // namespace

bool Catalogue::load(std::string_view b, std::string& error) {
    map_.clear();
    if (b.size() < 28) {
        error = "too short for a catalogue";
        return false;
    }
    // Bytes de 12 04 95 give the magic number unswapped; 95 04 12 de give it only when swapped.
    // Every later word is read in the order found here.
    const bool swap = word(b, 0, false) != kMagic;
    if (word(b, 0, swap) != kMagic) {
        error = "not a gettext catalogue";
        return false;
    }
    // The major revision is the upper half of the word, so 0x00010001 gives 1 and passes.
    if (word(b, 4, swap) >> 16 > 1) {
        error = "catalogue revision " + std::to_string(word(b, 4, swap) >> 16) + " is not known";
        return false;
    }
    // 64 bits keep the sums below from wrapping: a count of 0x20000000 times 8 would be 0 in 32
    // bits and pass the check.
    const std::uint64_t n = word(b, 8, swap), ids = word(b, 12, swap), strs = word(b, 16, swap);
    if (ids + n * 8 > b.size() || strs + n * 8 > b.size()) {
        error = "its tables run past its end";
        return false;
    }
    // A table entry is a length followed by an offset from the start of the file. The table check
    // above covers reading the entry; this one covers the text it points to.
    auto entry = [&](std::uint64_t table, std::uint64_t i, std::string_view& out) {
        const std::uint64_t len = word(b, table + i * 8, swap), at = word(b, table + i * 8 + 4, swap);
        if (at + len > b.size()) return false;
        out = b.substr(at, len);
        return true;
    };
    for (std::uint64_t i = 0; i < n; ++i) {
        std::string_view id, str;
        if (!entry(ids, i, id) || !entry(strs, i, str)) {
            map_.clear();
            error = "text " + std::to_string(i) + " runs past its end";
            return false;
        }
        if (id.empty()) continue;  // the header
        // Plural forms sit behind a NUL; the game has none, so the first form stands for all.
        id = id.substr(0, id.find('\0'));
        str = str.substr(0, str.find('\0'));
        // An empty translation is left out so that find returns nullptr and the English shows. For
        // a repeated id, emplace keeps the first.
        if (!str.empty()) map_.emplace(id, str);
    }
    return true;
}

const std::string* Catalogue::find(std::string_view msgid) const {
    const auto it = map_.find(std::string(msgid));
    return it == map_.end() ? nullptr : &it->second;
}

std::vector<std::string> wantedLanguages(const std::function<const char*(const char*)>& env) {
    std::vector<std::string> out;
    auto add = [&](const std::string& s) {
        if (!s.empty()) out.push_back(normalised(s));
    };
    if (const char* list = env("LANGUAGE"); list && *list) {
        std::string l = list;
        // For "de:pt_BR" the pieces start at 0 and 3; the last ends at size 8, which sets `at` to
        // 9 and ends the loop. add skips empty pieces.
        for (std::size_t at = 0; at <= l.size();) {
            const std::size_t end = std::min(l.find(':', at), l.size());
            add(l.substr(at, end - at));
            at = end + 1;
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = env(name); v && *v) {
            add(v);
            break;
        }
    return out;
}

std::string chooseLanguage(const std::vector<std::string>& wanted, const std::vector<std::string>& have) {
    for (const auto& w : wanted) {
        if (w == "en" || languageOnly(w) == "en") return "en";
        if (std::find(have.begin(), have.end(), w) != have.end()) return w;
        // Region is ignored here, so "pt_PT" takes "pt_BR". Every match for one wish is tried
        // before the next wish.
        for (const auto& h : have)
            if (languageOnly(h) == languageOnly(w)) return h;
    }
    return "en";
}

namespace i18n {

namespace {
struct State {
    std::string language = "en";
    Catalogue catalogue;
    std::set<std::string> warned;
};
State& state() {
    static State s;
    return s;
}

bool holdsCatalogues(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (fs::is_regular_file(it->path() / "LC_MESSAGES" / kDomain, ec)) return true;
    return false;
}

// $TIDYROOMS_LOCALE; the locale folder beside the data (share/locale of an installed tree, /locale in the
// browser's files); the build tree's compiled catalogues.
fs::path localeRoot() {
    // Taken as given, even if it holds no catalogues.
    if (const char* env = std::getenv("TIDYROOMS_LOCALE"); env && *env) return env;
    std::vector<fs::path> candidates{(fs::path(assetRoot()) / ".." / "locale").lexically_normal()};
#ifdef TIDYROOMS_LOCALE_DIR
    candidates.emplace_back(TIDYROOMS_LOCALE_DIR);
#endif
    for (const auto& c : candidates)
        if (holdsCatalogues(c)) return c;
    return candidates.front();
}
}  // namespace

std::vector<std::string> installedLanguages() {
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path root = localeRoot();
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (fs::is_regular_file(it->path() / "LC_MESSAGES" / kDomain, ec)) out.push_back(it->path().filename().string());
    // Directory order is unspecified; sorting keeps chooseLanguage's pick among several regions
    // stable.
    std::sort(out.begin(), out.end());
    return out;
}

bool useLanguage(const std::string& language) {
    State& s = state();
    // Resetting first means every failure below leaves English in place.
    s.catalogue = Catalogue();
    s.language = "en";
    if (language == "en" || language.empty()) return true;
    const fs::path file = localeRoot() / language / "LC_MESSAGES" / kDomain;
    // A catalogue is small; a pipe or a device in its place is refused, never waited on.
    std::string bytes, error;
    if (readPlainFile(file.string(), std::size_t{4} << 20, bytes, error)) {
        Catalogue c;
        if (c.load(bytes, error)) {
            s.catalogue = std::move(c);
            s.language = language;
            Log::write("texts for grown-ups in " + language + " (" + std::to_string(s.catalogue.size()) + " texts)");
            return true;
        }
        error = "is damaged (" + error + ")";
    }
    if (s.warned.insert(file.string()).second)
        Log::warn("tidyrooms: the catalogue " + file.string() + " " + error + ": texts for grown-ups stay in English");
    return false;
}

void useEnvironmentLanguage() {
    const auto wanted = wantedLanguages([](const char* name) { return std::getenv(name); });
    useLanguage(chooseLanguage(wanted, installedLanguages()));
}

const std::string& language() { return state().language; }

// The result refers to the catalogue or to the argument itself, so it lasts only until the next
// useLanguage or as long as `english` does.
const std::string& text(const std::string& english) {
    const std::string* t = state().catalogue.find(english);
    return t ? *t : english;
}

}  // namespace i18n

}  // namespace tr
