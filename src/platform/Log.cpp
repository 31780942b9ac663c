#include "platform/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace tr {
namespace {
namespace fs = std::filesystem;

struct LogState {
    bool toStderr = false;
    bool buffer = false;
    std::ofstream file;
    std::string path;
    std::uintmax_t maxBytes = Log::kDefaultMaxBytes;
    std::uintmax_t written = 0;
    std::vector<std::string> lines;
};
LogState& state() {
    static LogState s;
    return s;
}

void rotateIfFull(LogState& s) {
    if (s.written < s.maxBytes) return;
    s.file.close();
    std::error_code ec;
    fs::rename(s.path, s.path + ".1", ec);
    s.file.open(s.path, std::ios::trunc);
    s.written = 0;
}

void emit(const std::string& line, bool toStderr) {
    auto& s = state();
    if (toStderr) std::cerr << line << '\n';
    if (s.file.is_open()) {
        s.file << line << '\n' << std::flush;
        s.written += line.size() + 1;
        rotateIfFull(s);
    }
    if (s.buffer) {
        s.lines.push_back(line);
        if (s.lines.size() > 5000) s.lines.erase(s.lines.begin(), s.lines.begin() + 1000);
    }
}
}  // namespace

void Log::write(const std::string& line) { emit(line, state().toStderr); }
void Log::warn(const std::string& line) { emit(line, true); }

bool Log::setFile(const std::string& path, std::uintmax_t maxBytes) {
    auto& s = state();
    s.file.close();
    s.path = path;
    s.maxBytes = maxBytes;
    std::error_code ec;
    const fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    const auto size = fs::file_size(p, ec);
    s.written = ec ? 0 : size;
    rotateIfFull(s);
    if (!s.file.is_open()) s.file.open(path, std::ios::app);
    if (!s.file) {
        std::cerr << "tidyrooms: cannot write the log file " << path << '\n';
        return false;
    }
    return true;
}
void Log::closeFile() { state().file.close(); }
void Log::setToStderr(bool on) { state().toStderr = on; }
void Log::keepBuffer(bool on) { state().buffer = on; }
std::vector<std::string> Log::drain() {
    std::vector<std::string> out;
    out.swap(state().lines);
    return out;
}

std::string Log::defaultFile() {
    fs::path dir;
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x == '/') {
        dir = x;
    } else if (const char* h = std::getenv("HOME"); h && *h == '/') {
        dir = fs::path(h) / ".local" / "state";
    } else {
        return {};
    }
    return (dir / "tidyrooms" / "tidyrooms.log").string();
}

}  // namespace tr
