#include "platform/Paths.h"

#include <cstdlib>
#include <filesystem>

namespace tr {
namespace {
namespace fs = std::filesystem;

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

std::string& root() {
    static std::string r = pick();
    return r;
}
}  // namespace

std::vector<std::string> assetCandidates() {
    if (const char* env = std::getenv("TIDYROOMS_ASSETS"); env && *env) return {std::string(env)};
    std::vector<std::string> out;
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

}  // namespace tr
