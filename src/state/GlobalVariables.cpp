/*
 * Keeps its object across scene loads and sets two start values.
 */
#include "state/GlobalVariables.h"

#include "platform/World.h"

namespace tr {

void GlobalVariables::Awake() {
    firstTimeMainScene = false;
    world().DontDestroyOnLoad(&gameObject());
    applicationID = "com.Quillabee";
}

}  // namespace tr
