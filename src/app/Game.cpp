/*
 * Builds one running game and takes it down again, and reaches the class-level fields that live
 * outside any Game object. The constructor registers the component types, locks and loads the
 * settings, publishes them through GameData::store and reads the sorting layers; start() then
 * loads the first scene. That order matters because a scene load relies on all of it.
 * GameData::store and the class-level fields are shared by the whole process, so a new Game does
 * not reset them by itself.
 */
#include "app/Game.h"

#include <random>

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Layout.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "room/content/CleaningTool.h"
#include "room/content/Item.h"
#include "room/content/ItemsData.h"
#include "room/content/ParticlesController.h"
#include "room/content/Rooms.h"
#include "room/play/GameTimer.h"
#include "room/play/IdleNudge.h"
#include "room/play/RoomScene.h"
#include "room/play/Tutorial.h"
#include "scenes/ParentsCorner.h"
#include "scenes/SceneControllers.h"
#include "services/AdControl.h"
#include "services/ButtonControll.h"
#include "services/DailyRewards.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "state/GlobalVariables.h"
#include "ui/EscapeButtonManager.h"
#include "ui/HoldButton.h"
#include "ui/LockedTap.h"
#include "ui/MenuManager.h"
#include "ui/ParentalGate.h"
#include "ui/Rate.h"
#include "ui/ScrollRectSnapController.h"

namespace tr {

namespace {
// Every owner of class-level fields, once.
using GameClassFields = ClassFieldList<GameData, GlobalVariables, RoomScene, ItemsData, Item, CleaningTool, Tutorial, MenuManager,
                                       EscapeButtonManager, SoundManager, Rate, adControl, DailyRewards>;
}  // namespace

// Every Game constructor calls this, and the local flag turns repeated calls into no-ops.
// resetAllStatics does not touch the flag, so the registrations last as long as the process.
void registerAllComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterComponent<Item>("Item");
    RegisterComponent<CleaningTool>("CleaningTool");
    RegisterComponent<ParticlesController>("ParticlesController");
    RegisterComponent<Glow>("Glow");
    RegisterComponent<RoomScene>("RoomScene");
    RegisterComponent<GameTimer>("GameTimer");
    RegisterComponent<Tutorial>("Tutorial");
    RegisterComponent<SoundManager>("SoundManager");
    RegisterComponent<SoundSettings>("SoundSettings");
    RegisterComponent<MenuManager>("MenuManager");
    RegisterComponent<Menu>("Menu");
    RegisterComponent<EscapeButtonManager>("EscapeButtonManager");
    RegisterComponent<IntroLoading>("IntroLoading");
    RegisterComponent<SplashScene>("SplashScene");
    RegisterComponent<HomeScene>("HomeScene");
    RegisterComponent<MapScene>("MapScene");
    RegisterComponent<GlobalVariables>("GlobalVariables");
    RegisterComponent<ButtonControll>("ButtonControll");
    RegisterComponent<Rate>("Rate");
    RegisterComponent<GridLayoutGroup>("GridLayoutGroup");
    RegisterComponent<ScrollRect>("ScrollRect");
    RegisterComponent<ScrollRectSnapController>("ScrollRectSnapController");
    RegisterComponent<DynamicContentSize>("DynamicContentSize");
    RegisterComponent<DailyRewards>("DailyRewards");
    RegisterComponent<adControl>("adControl");
    RegisterComponent<buttonControl>("buttonControl");
    RegisterComponent<basicControl>("basicControl");
    RegisterComponent<FPS_Counter>("FPS_Counter");
    RegisterComponent<ParentalGate>("ParentalGate");
    RegisterComponent<HoldButton>("HoldButton");
    RegisterComponent<LockedTap>("LockedTap");
    RegisterComponent<ParentsCorner>("ParentsCorner");
    RegisterComponent<IdleNudge>("IdleNudge");
    Resources::registerSceneFiller("Map", MapScene::fillRoomButtons);
    Resources::registerSceneFiller("Room", rooms::fillRoomGroups);
}

// Covers just the classes listed in GameClassFields. A class that gains class-level state has to
// be added there, or both the reset and the snapshot miss it.
void resetAllStatics() { GameClassFields::reset(); }

nlohmann::json describeClassFields(World& w) {
    nlohmann::json s = nlohmann::json::object();
    GameClassFields::describe(s, w);
    return s;
}

namespace {
// The flag decides, not the number: seed 0 with `seeded` set is a real, repeatable seed, while
// without the flag `seed` is ignored.
unsigned pickSeed(const GameOptions& o) { return o.seeded ? o.seed : std::random_device{}(); }
}  // namespace

// prefsInMemory wins over prefsPath, and the default location is used only when neither is given.
// Members are built in the order the class declares them, so prefs, device and resources exist
// before the world that receives them.
Game::Game(const GameOptions& o)
    : prefs(o.prefsInMemory ? std::string() : (o.prefsPath.empty() ? Prefs::defaultPath() : o.prefsPath)),
      device(pickSeed(o)),
      world(prefs, device, resources),
      firstScene(o.firstScene) {
    registerAllComponents();
    // One process per settings file: two writers would undo each other's progress.
    if (!prefs.lock(prefsError)) {
        prefs.setPath("");
    } else {
        // The refusal is asked for after the load, since holding the lock does not yet mean that
        // the file could be used.
        prefsNote = prefs.load();
        prefsError = prefs.refused();
    }
    GameData::store = &prefs;
    loadSortingLayers(resources);
}

// Both values are read before setSortingLayers is called, so a missing file or a missing "layers"
// entry leaves the layers as they were. A missing "canvas" is no error and becomes "Default".
void loadSortingLayers(Resources& r) {
    try {
        const nlohmann::json& j = r.fileJson("sorting-layers.json");
        setSortingLayers(j.at("layers").get<std::vector<std::string>>(), j.value("canvas", std::string("Default")));
    } catch (const std::exception& e) {
        // Scenes naming a layer then fail to load, each with a line naming it.
        Log::write(std::string("sorting layers: ") + e.what() + "; only \"Default\" is known");
    }
}

Game::~Game() {
    // Cleared only while it still points here: if a second Game was made meanwhile, the pointer is
    // that one's and must survive.
    if (GameData::store == &prefs) GameData::store = nullptr;
}

void Game::start() { world.loadSceneNow(firstScene); }

}  // namespace tr
