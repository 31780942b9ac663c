#include "platform/Paths.h"

#include <cstdlib>
#include <filesystem>

namespace tr {
namespace {
std::string& root() {
    static std::string r = [] {
        if (const char* env = std::getenv("TIDYROOMS_ASSETS"); env && *env) return std::string(env);
#ifdef TIDYROOMS_ASSET_DIR
        if (std::filesystem::exists(TIDYROOMS_ASSET_DIR)) return std::string(TIDYROOMS_ASSET_DIR);
#endif
        return std::string("assets");
    }();
    return r;
}
}  // namespace

const std::string& assetRoot() { return root(); }
void setAssetRoot(const std::string& dir) { root() = dir; }
std::string assetPath(const std::string& relative) { return (std::filesystem::path(root()) / relative).string(); }

}  // namespace tr
