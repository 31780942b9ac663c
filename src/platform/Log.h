#pragma once
#include <string>
#include <vector>

namespace tr {

// The debug log: standard error, an optional file, and a buffer the driver drains.
class Log {
public:
    static void write(const std::string& line);
    static void setFile(const std::string& path);
    static void setToStderr(bool on);
    static std::vector<std::string> drain();  // lines since the last drain
    static void keepBuffer(bool on);           // only the driver keeps lines
};

}  // namespace tr
