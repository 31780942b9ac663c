#pragma once
// Device services: clock and dates, random numbers, store links, screen sleep.

#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tr {

class Device {
public:
    using Clock = std::chrono::system_clock;

    explicit Device(unsigned seed);

    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int RandomRange(int minInclusive, int maxExclusive);
    void reseed(unsigned seed) { rng_.seed(seed); }

    // Local date and time. A fixed time may be set for tests and the driver.
    Clock::time_point now() const;
    void setNow(std::optional<Clock::time_point> t) { fixedNow_ = t; }
    // Text in the user's locale, and back; parse falls back to ISO "YYYY-MM-DD HH:MM:SS".
    std::string formatLocal(Clock::time_point t) const;
    std::optional<Clock::time_point> parseLocal(const std::string& text) const;

    // Opens a store or web address, only "market:" and "https:", without a shell. False when refused.
    bool OpenURL(const std::string& url);
    const std::vector<std::string>& openedUrls() const { return opened_; }
    void allowLaunch(bool on) { launch_ = on; }
    // Where a permitted address goes instead of the desktop's opener (the browser's new tab).
    void setOpener(std::function<bool(const std::string&)> opener) { opener_ = std::move(opener); }

    int sleepTimeout = 0;  // -1: never sleep

private:
    std::mt19937 rng_;
    std::optional<Clock::time_point> fixedNow_;
    std::vector<std::string> opened_;
    bool launch_ = false;
    std::function<bool(const std::string&)> opener_;
};

}  // namespace tr
