/*
 * Settles once which folder holds the game's data, and reads files with checks on their kind and
 * size. The first call that needs the folder runs the search and stores the result in one shared
 * string; path building, the usability test and the override all go through that string. Reading
 * is separate: it takes a full path, so callers join the folder on first.
 */
#include "platform/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tr {
namespace {
namespace fs = std::filesystem;

// The error-code overload makes a missing or unreadable folder count as false instead of throwing.
bool holdsData(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "scenes", ec);
}

// The folder of the running program, when the system can tell.
fs::path programDir() {
#ifdef __linux__
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path();
#endif
    return {};
}

std::string pick() {
    const auto candidates = assetCandidates();
    for (const auto& c : candidates)
        if (holdsData(c)) return c;
    // Nothing usable: keep the first choice so messages name where the data was expected.
    return candidates.empty() ? std::string("assets") : candidates.front();
}

// Built on first use, so even setAssetRoot runs the search before replacing its result. References
// handed out by assetRoot see the new value.
std::string& root() {
    static std::string r = pick();
    return r;
}
}  // namespace

std::vector<std::string> assetCandidates() {
    // A non-empty variable is the sole candidate: a wrong folder there is reported, not passed
    // over for another.
    if (const char* env = std::getenv("TIDYROOMS_ASSETS"); env && *env) return {std::string(env)};
    std::vector<std::string> out;
    // For a program at /opt/game/bin/x, dir is /opt/game/bin and the candidate is
    // /opt/game/share/tidyrooms.
    if (const fs::path dir = programDir(); !dir.empty())
        out.push_back((dir.parent_path() / "share" / "tidyrooms").lexically_normal().string());
#ifdef TIDYROOMS_ASSET_DIR
    out.emplace_back(TIDYROOMS_ASSET_DIR);
#endif
    if (out.empty()) out.emplace_back("assets");
    return out;
}

const std::string& assetRoot() { return root(); }
void setAssetRoot(const std::string& dir) { root() = dir; }
std::string assetPath(const std::string& relative) { return (fs::path(root()) / relative).string(); }
bool assetRootUsable() { return holdsData(root()); }

namespace {
std::string kindProblem(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return "";
    return S_ISFIFO(st.st_mode)   ? "is a pipe, not a plain file"
           : S_ISDIR(st.st_mode)  ? "is a folder, not a plain file"
           : S_ISSOCK(st.st_mode) ? "is a socket, not a plain file"
                                  : "is a device, not a plain file";
}
}  // namespace

std::string plainFileProblem(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::string("cannot be read: ") + std::strerror(errno);
    return kindProblem(st);
}

bool readPlainFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& why) {
    out.clear();
    // Opened without waiting: a pipe with no writer would otherwise hold the game for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = errno == ENOENT ? "is missing" : std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    // Checks the open descriptor, not the path, so the file examined is the one read even if the
    // path is replaced meanwhile.
    struct stat st {};
    why = ::fstat(fd, &st) != 0 ? std::string("cannot be read: ") + std::strerror(errno) : kindProblem(st);
    if (why.empty() && static_cast<unsigned long long>(st.st_size) > maxBytes)
        why = "is larger than " + std::to_string(maxBytes >> 10) + " KiB";
    char buf[65536];
    while (why.empty()) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = std::string("cannot be read: ") + std::strerror(errno);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        // Checked again because a file can grow after fstat; the overshoot is at most one buffer.
        if (out.size() > maxBytes) why = "is larger than " + std::to_string(maxBytes >> 10) + " KiB";
    }
    ::close(fd);
    // A failure midway leaves no partial data in `out`.
    if (!why.empty()) out.clear();
    return why.empty();
}

}  // namespace tr
