#include "platform/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace tr {
namespace {
struct LogState {
    bool toStderr = true;
    bool buffer = false;
    std::ofstream file;
    std::vector<std::string> lines;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void Log::write(const std::string& line) {
    auto& s = state();
    if (s.toStderr) std::cerr << line << '\n';
    if (s.file.is_open()) s.file << line << '\n' << std::flush;
    if (s.buffer) {
        s.lines.push_back(line);
        if (s.lines.size() > 5000) s.lines.erase(s.lines.begin(), s.lines.begin() + 1000);
    }
}
void Log::setFile(const std::string& path) {
    auto& s = state();
    s.file.open(path, std::ios::app);
    if (!s.file) std::cerr << "tidyrooms: cannot open log file " << path << '\n';
}
void Log::setToStderr(bool on) { state().toStderr = on; }
void Log::keepBuffer(bool on) { state().buffer = on; }
std::vector<std::string> Log::drain() {
    std::vector<std::string> out;
    out.swap(state().lines);
    return out;
}

}  // namespace tr
