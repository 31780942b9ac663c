#pragma once
#include <cstddef>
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

// Reads a whole data file, only if it is a plain file of at most `maxBytes`: a pipe, a device or a folder
// is refused at once, never waited on. False with the reason ("is a pipe, not a plain file") in `why`.
bool readPlainFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& why);
// The same test without reading: "" for a plain file, else the reason.
std::string plainFileProblem(const std::string& path);

}  // namespace tr
