#pragma once
// One running game: the settings store, device services, resources and the world, wired together.

#include <memory>
#include <string>

#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "state/ClassFields.h"

namespace tr {

struct GameOptions {
    std::string prefsPath;  // empty: the default location
    bool prefsInMemory = false;
    unsigned seed = 0;
    bool seeded = false;
    std::string firstScene = "Intro";
};

void registerAllComponents();
// The game's sorting layers from assets/sorting-layers.json.
void loadSortingLayers(Resources& r);
// Class-level state back to its process-start values (tests start every case from a fresh process state).
void resetAllStatics();
// Every class-level field by owner, for the driver's snapshots and tests.
nlohmann::json describeClassFields(World& w);

class Game {
public:
    explicit Game(const GameOptions& o);
    ~Game();
    Prefs prefs;
    Device device;
    Resources resources;
    World world;
    std::string prefsNote;   // the store's recovery line, if it had to recover
    std::string prefsError;  // the settings file cannot be used (held by another process, not a plain file)
    void start();            // loads the first scene; no frame is run
    std::string firstScene;
};

}  // namespace tr
