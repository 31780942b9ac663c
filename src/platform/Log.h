#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tr {

// The game's log. Debug lines (the game's chatter: item names, pop-ups, ad events) go to the log file,
// and to standard error only when verbose; warnings (a broken asset, a step that threw, a damaged
// settings file) always reach standard error too. The driver keeps every line in a buffer it drains.
class Log {
public:
    static void write(const std::string& line);  // a debug line
    static void warn(const std::string& line);   // something the person running the game should see
    // Appends to `path`; when the file is over `maxBytes` it is moved to `path` + ".1" first (one old
    // file kept), so the log never grows without bound. Returns false, with a warning, if it cannot.
    static bool setFile(const std::string& path, std::uintmax_t maxBytes = kDefaultMaxBytes);
    static void closeFile();
    static void setToStderr(bool on);         // debug lines on standard error (--verbose)
    static std::vector<std::string> drain();  // lines since the last drain
    static void keepBuffer(bool on);          // only the driver keeps lines
    // The default log file: $XDG_STATE_HOME/tidyrooms/tidyrooms.log, or ~/.local/state/... ; empty
    // when neither variable is usable.
    static std::string defaultFile();

    static constexpr std::uintmax_t kDefaultMaxBytes = 1024 * 1024;
};

}  // namespace tr
