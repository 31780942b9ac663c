#pragma once
#include <string>
#include <vector>

namespace tr {

// Folder that holds the game's data (scenes/, art/, sounds/, ...). Looked for, in order:
// $TIDYROOMS_ASSETS; ../share/tidyrooms beside the program (an installed or unpacked tree, from any
// prefix); the source tree's assets/ baked in at build time (a build run from its checkout).
const std::string& assetRoot();
void setAssetRoot(const std::string& dir);
// Full path of a file under the asset folder.
std::string assetPath(const std::string& relative);
// The folders tried, in order, for the message when none holds the game's data.
std::vector<std::string> assetCandidates();
// True when the chosen folder looks like the game's data (it has scenes/).
bool assetRootUsable();

}  // namespace tr
