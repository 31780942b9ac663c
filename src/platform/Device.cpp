#include "platform/Device.h"

#include <spawn.h>
#include <sys/wait.h>
#include <cstdint>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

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
