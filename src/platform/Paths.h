#pragma once
#include <string>

namespace tr {

// Folder that holds the game's data ("assets/"). Taken from TIDYROOMS_ASSETS, else the folder
// baked in at build time, else "assets" next to the working directory.
const std::string& assetRoot();
void setAssetRoot(const std::string& dir);
// Full path of a file under the asset folder.
std::string assetPath(const std::string& relative);

}  // namespace tr
