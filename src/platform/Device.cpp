#include "platform/Device.h"

#include <spawn.h>
#include <sys/wait.h>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>
#ifndef __EMSCRIPTEN__
#include <iomanip>
#include <locale>
#include <sstream>
#endif

#include "platform/Log.h"

extern char** environ;

namespace tr {

Device::Device(unsigned seed) : rng_(seed) {}

int Device::RandomRange(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Written out rather than std::uniform_int_distribution, whose results differ between standard
    // libraries: a seed gives the same room on the desktop and in the browser. This is the
    // nearly-divisionless method (Lemire 2019), the one the desktop's library uses for a 32-bit generator.
    const auto range = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    std::uint64_t product = static_cast<std::uint64_t>(static_cast<std::uint32_t>(rng_())) * range;
    auto low = static_cast<std::uint32_t>(product);
    if (low < range) {
        const std::uint32_t threshold = static_cast<std::uint32_t>(-range) % range;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(static_cast<std::uint32_t>(rng_())) * range;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(product >> 32));
}

Device::Clock::time_point Device::now() const { return fixedNow_ ? *fixedNow_ : Clock::now(); }

#ifdef __EMSCRIPTEN__
// The browser's C library knows no locales: every one writes a time as "%x %X" in C does, 12/25/26 18:00:00.
// Written and read here as its streams did, which spares the program the streams' and locales' code.
namespace {
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Up to `most` digits at `at` into `out`, then `low <= out <= high`; the end reached sets `ended`.
bool digits(const std::string& s, std::size_t& at, int most, int low, int high, int& out, bool& ended) {
    if (at >= s.size() || s[at] < '0' || s[at] > '9') return false;
    out = 0;
    for (int n = 0; n < most && at < s.size() && s[at] >= '0' && s[at] <= '9'; ++n) out = out * 10 + (s[at++] - '0');
    ended = at == s.size();
    return out >= low && out <= high;
}

// `format` of %m %d %y %Y %H %M %S, blanks (any run of white space) and literal characters. As the streams
// read a time: leading white space skipped, text after the format ignored, and text that ends right after
// a field is read as far as it goes (the rest stays 0).
bool readTime(const std::string& s, const char* format, std::tm& tm) {
    std::size_t at = 0;
    while (at < s.size() && isSpace(s[at])) ++at;
    bool ended = at == s.size();
    if (ended) return false;
    for (const char* f = format; *f && !ended; ++f) {
        if (at == s.size()) return false;
        if (*f == '%') {
            int v = 0;
            switch (*++f) {
                case 'm':
                    if (!digits(s, at, 2, 1, 12, v, ended)) return false;
                    tm.tm_mon = v - 1;
                    break;
                case 'd':
                    if (!digits(s, at, 2, 1, 31, v, ended)) return false;
                    tm.tm_mday = v;
                    break;
                case 'y':  // two digits as 1969-2068; more as the year itself
                    if (!digits(s, at, 4, 0, 9999, v, ended)) return false;
                    tm.tm_year = (v < 69 ? v + 2000 : v <= 99 ? v + 1900 : v) - 1900;
                    break;
                case 'Y':
                    if (!digits(s, at, 4, 0, 9999, v, ended)) return false;
                    tm.tm_year = v - 1900;
                    break;
                case 'H':
                    if (!digits(s, at, 2, 0, 23, v, ended)) return false;
                    tm.tm_hour = v;
                    break;
                case 'M':
                    if (!digits(s, at, 2, 0, 59, v, ended)) return false;
                    tm.tm_min = v;
                    break;
                case 'S':
                    if (!digits(s, at, 2, 0, 60, v, ended)) return false;
                    tm.tm_sec = v;
                    break;
                default: return false;
            }
        } else if (isSpace(*f)) {
            while (isSpace(f[1])) ++f;
            while (at < s.size() && isSpace(s[at])) ++at;
        } else if (std::toupper(static_cast<unsigned char>(s[at])) == std::toupper(static_cast<unsigned char>(*f))) {
            ++at;
        } else {
            return false;
        }
    }
    return true;
}
}  // namespace

std::string Device::formatLocal(Clock::time_point t) const {
    const std::time_t tt = Clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char out[64];
    std::snprintf(out, sizeof out, "%02d/%02d/%02d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100, tm.tm_hour,
                  tm.tm_min, tm.tm_sec);
    return out;
}

std::optional<Device::Clock::time_point> Device::parseLocal(const std::string& text) const {
    for (const char* format : {"%m/%d/%y %H:%M:%S", "%Y-%m-%d %H:%M:%S"}) {
        std::tm tm{};
        if (readTime(text, format, tm)) {
            tm.tm_isdst = -1;
            const std::time_t tt = std::mktime(&tm);
            if (tt != -1) return Clock::from_time_t(tt);
        }
    }
    return std::nullopt;
}
#else
namespace {
std::locale userLocale() {
    try {
        return std::locale("");
    } catch (...) {
        return std::locale::classic();
    }
}
}  // namespace

std::string Device::formatLocal(Clock::time_point t) const {
    const std::time_t tt = Clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    std::ostringstream os;
    os.imbue(userLocale());
    os << std::put_time(&tm, "%x %X");
    return os.str();
}

std::optional<Device::Clock::time_point> Device::parseLocal(const std::string& text) const {
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::tm tm{};
        std::istringstream is(text);
        if (attempt == 0) {
            is.imbue(userLocale());
            is >> std::get_time(&tm, "%x %X");
        } else {
            is.imbue(std::locale::classic());
            is >> std::get_time(&tm, "%Y-%m-%d %H:%M:%S");
        }
        if (!is.fail()) {
            tm.tm_isdst = -1;
            const std::time_t tt = std::mktime(&tm);
            if (tt != -1) return Clock::from_time_t(tt);
        }
    }
    return std::nullopt;
}
#endif

bool Device::OpenURL(const std::string& url) {
    const bool market = url.rfind("market:", 0) == 0;
    const bool https = url.rfind("https:", 0) == 0;
    if (!market && !https) {
        Log::write("refused to open " + url + ": only market: and https: addresses are opened");
        return false;
    }
    opened_.push_back(url);
    if (!launch_) {
        Log::write("open " + url);
        return true;
    }
    if (opener_) return opener_(url);
#ifdef __EMSCRIPTEN__
    Log::write("cannot open " + url + ": the page gave no way to open it");
    return false;
#else
    // Straight to the desktop's opener, no shell: the address is one argument and nothing else.
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::write("cannot open " + url + ": no xdg-open");
        return false;
    }
    return true;
#endif
}

}  // namespace tr
