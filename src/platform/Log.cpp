/*
 * Sends each log line to up to three places: standard error, an open file and a memory buffer. One
 * shared state, created on first use, holds the switches, the file and the buffered lines. Both
 * writing calls meet in emit, which also counts the bytes written and starts a fresh file once the
 * limit is reached.
 */
#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace tr {
namespace {
namespace fs = std::filesystem;

// The C library's files rather than streams: the browser build then carries no stream or locale code.
struct LogState {
    bool toStderr = false;
    bool buffer = false;
    std::FILE* file = nullptr;
    std::string path;
    std::uintmax_t maxBytes = Log::kDefaultMaxBytes;
    std::uintmax_t written = 0;
    std::vector<std::string> lines;
};
LogState& state() {
    static LogState s;
    return s;
}

void putLine(std::FILE* f, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
}

void closeLog(LogState& s) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

// In emit this runs after the write, so a file may pass the limit by part of its last line. The
// file is closed first, so that later lines do not follow the renamed one.
void rotateIfFull(LogState& s) {
    if (s.written < s.maxBytes) return;
    closeLog(s);
    std::error_code ec;
    fs::rename(s.path, s.path + ".1", ec);
    s.file = std::fopen(s.path.c_str(), "w");
    s.written = 0;
}

void emit(const std::string& line, bool toStderr) {
    auto& s = state();
    if (toStderr) putLine(stderr, line);
    if (s.file) {
        putLine(s.file, line);
        std::fflush(s.file);
        s.written += line.size() + 1;
        rotateIfFull(s);
    }
    if (s.buffer) {
        s.lines.push_back(line);
        // Drops the oldest 1000 lines together: 5001 lines become 4001, and the next costly shift
        // is 1000 lines away.
        if (s.lines.size() > 5000) s.lines.erase(s.lines.begin(), s.lines.begin() + 1000);
    }
}
}  // namespace

void Log::write(const std::string& line) { emit(line, state().toStderr); }
void Log::warn(const std::string& line) { emit(line, true); }

bool Log::setFile(const std::string& path, std::uintmax_t maxBytes) {
    auto& s = state();
    closeLog(s);
    s.path = path;
    s.maxBytes = maxBytes;
    std::error_code ec;
    const fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    const auto size = fs::file_size(p, ec);
    // A size that cannot be read, as for a file that does not exist yet, counts as 0.
    s.written = ec ? 0 : size;
    rotateIfFull(s);
    // Already open here if rotateIfFull has just started a fresh file.
    if (!s.file) s.file = std::fopen(path.c_str(), "a");
    if (!s.file) {
        putLine(stderr, "tidyrooms: cannot write the log file " + path);
        return false;
    }
    return true;
}
void Log::closeFile() { closeLog(state()); }
void Log::setToStderr(bool on) { state().toStderr = on; }
void Log::keepBuffer(bool on) { state().buffer = on; }
std::vector<std::string> Log::drain() {
    std::vector<std::string> out;
    out.swap(state().lines);
    return out;
}

std::string Log::defaultFile() {
    fs::path dir;
    // A relative path is passed over, as is an empty one.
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
