#include "state/GlobalVariables.h"

#include "platform/World.h"

namespace tr {

bool GlobalVariables::removeAdsOwned = false;
std::string GlobalVariables::applicationID;
bool GlobalVariables::firstTimeMainScene = false;

void GlobalVariables::ResetStatics() {
    removeAdsOwned = false;
    applicationID.clear();
    firstTimeMainScene = false;
}

void GlobalVariables::Awake() {
    firstTimeMainScene = false;
    world().DontDestroyOnLoad(&gameObject());
    applicationID = "com.Quillabee";
}

}  // namespace tr
