/*
 * Drives the screens a player passes through before a room: the intro loads the splash, the splash
 * fills its bar and loads Home, Home leads to Map, and Map leads to Room or back to Home. Scene
 * data fills the fields in configure, Start puts the screen into its opening state, and messages
 * reach the handlers by name through static tables. Handlers that change the scene start a routine
 * that waits briefly and then loads. The chosen room and the highest open room are kept outside
 * these components, so they carry over from one scene to the next.
 */
#include "scenes/SceneControllers.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "room/content/Rooms.h"
#include "room/play/RoomScene.h"
#include "scenes/ParentsCorner.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "state/ParentSettings.h"
#include "state/PrefKeys.h"
#include "ui/EscapeButtonManager.h"
#include "ui/MenuManager.h"
#include "ui/ParentalGate.h"

namespace tr {

namespace {
// In a world without a SoundManager the click is silent and the handler that asked for it carries
// on.
void click(World& w) {
    if (auto* s = SoundManager::Instance(w)) s->Play_ButtonClick();
}
}  // namespace

// ---------------------------------------------------------------- intro

const MessageTable* IntroLoading::messages() const {
    // The table is a function-local static, built on the first call and shared by all instances.
    // The string is the name a message goes by, so its spelling has to match the sender's, not
    // just the method's.
    static const MessageTable t = Messages<IntroLoading>().on("LoadSpashScreen", &IntroLoading::LoadSpashScreen).table();
    return &t;
}

// The intro scene holds the objects that live for the whole run and goes straight on to the splash.
void IntroLoading::Start() { LoadSpashScreen(); }

void IntroLoading::LoadSpashScreen() { world().LoadScene("Splash"); }

// ---------------------------------------------------------------- splash

void SplashScene::Start() {
    sceneToLoad = "Home";
    // The bar is looked up once here and checked on each pass of LoadScene, so a splash without a
    // bar still counts up and moves on.
    progressBar = ObjRef(world().Find("ProgressBar"));
    Prefs& p = world().prefs();
    // A counter at its top stays there instead of wrapping to a negative count.
    const std::int32_t before = p.GetInt(keys::AppStartedNumber, 0);
    // With no stored counter this start counts as 1; a stored 7 becomes 8.
    appStartedNumber = !p.HasKey(keys::AppStartedNumber) ? 1 : before == INT32_MAX ? before : before + 1;
    p.SetInt(keys::AppStartedNumber, appStartedNumber);
    StartRoutine("LoadScene", LoadScene());
}

// Each pass adds 0.05 and waits 0.05 seconds, so the bar fills in about twenty passes, roughly one
// second. The test for a full bar stands at the top of the loop: the pass that reaches 1 still
// draws the full bar and waits once, and the next pass loads the scene.
Routine SplashScene::LoadScene() {
    bool prepared = false;
    while (true) {
        if (myProgress >= 1.0f) {
            world().LoadScene(sceneToLoad);
            co_return;
        }
        myProgress = myProgress + 0.05f;
        // Halfway along the bar the next scene's file is read: its load, one frame, then has less to do.
        if (!prepared && myProgress >= 0.5f) {
            // Without this flag every pass from the halfway point on would prepare the scene
            // again.
            prepared = true;
            world().resources().prepareScene(sceneToLoad);
        }
        if (GameObject* bar = progressBar.get())
            if (auto* img = bar->GetComponent<Image>()) img->fillAmount = myProgress;
        co_await WaitSeconds(0.05);
    }
}

// ---------------------------------------------------------------- shared by home and map

void MenuScreen::configure(const nlohmann::json& f, SceneLoader& l) {
    SoundOn = f.value("SoundOn", "");
    SoundOff = f.value("SoundOff", "");
    // f is const, and the const operator[] of nlohmann::json must not be used with a missing key,
    // so contains comes first. A popup or icon that the scene does not name leaves its reference
    // as it was.
    if (f.contains("BtnSoundIcon")) l.refLater(f["BtnSoundIcon"], &BtnSoundIcon);
    if (f.contains("PopUpCrossPromotion")) l.refLater(f["PopUpCrossPromotion"], &PopUpCrossPromotion);
}

// The lookup is repeated on each call rather than cached. It gives null when the scene has no
// Canvas or the Canvas has no MenuManager, so callers check the result before use.
MenuManager* MenuScreen::menuManager() const {
    GameObject* c = world().Find("Canvas");
    return c ? c->GetComponent<MenuManager>() : nullptr;
}

// The icon is drawn from SoundManager's static setting, not from a copy held here, so it has to be
// called again after each change of that setting.
void MenuScreen::showSoundIcon() {
    if (GameObject* o = BtnSoundIcon.get())
        if (auto* img = o->GetComponent<Image>()) img->sprite = SoundManager::soundOn != 0 ? SoundOn : SoundOff;
}

void MenuScreen::findBlockAll() { BlockAll = ObjRef(world().Find("Canvas/BlockAll")); }

// While on, the BlockAll group catches the taps meant for the buttons beneath it. It needs
// findBlockAll to have run first; without the object or its CanvasGroup the call does nothing.
void MenuScreen::setBlocking(bool on) {
    if (GameObject* o = BlockAll.get())
        if (auto* g = o->GetComponent<CanvasGroup>()) g->blocksRaycasts = on;
}

void MenuScreen::btnSoundClick() {
    SoundManager* s = SoundManager::Instance(world());
    if (SoundManager::soundOn == 0) {
        if (s) s->SetSound(true);
    } else if (s) {
        s->SetSound(false);
    }
    // The setting is changed first, so the icon shows the new state. Without a SoundManager
    // nothing was changed and the same icon is drawn again.
    showSoundIcon();
    click(world());
}

void MenuScreen::ClickSound() { click(world()); }

void MenuScreen::btnMoreGamesClick() {
    click(world());
    // More games lead out of the game: a grown-up opens them.
    AskParentalGate(world(), [this] {
        // This runs when the gate calls back, not at the tap. The lambda holds a plain this, so
        // the screen has to be alive at that moment; the menu manager is looked up then as well.
        if (MenuManager* mm = menuManager()) mm->ShowPopUpMenu(PopUpCrossPromotion.get());
    });
}

// ---------------------------------------------------------------- home

void HomeScene::configure(const nlohmann::json& f, SceneLoader& l) {
    MenuScreen::configure(f, l);
    if (f.contains("PopUpHelp")) l.refLater(f["PopUpHelp"], &PopUpHelp);
    if (f.contains("PopUpRate")) l.refLater(f["PopUpRate"], &PopUpRate);
    if (f.contains("PopUpInterstitial")) l.refLater(f["PopUpInterstitial"], &PopUpInterstitial);
    if (f.contains("PopUpParents")) l.refLater(f["PopUpParents"], &PopUpParents);
}

const MessageTable* HomeScene::messages() const {
    // MenuScreen has no table of its own, so the handlers inherited from it have to be listed here
    // too, or their names would not be found for this screen.
    static const MessageTable t = Messages<HomeScene>()
                                      .on("btnPlayClick", &HomeScene::btnPlayClick)
                                      .on("btnSoundClick", &HomeScene::btnSoundClick)
                                      .on("btnMoreGamesClick", &HomeScene::btnMoreGamesClick)
                                      .on("btnHelpClick", &HomeScene::btnHelpClick)
                                      .on("btnCloseHelpClick", &HomeScene::btnCloseHelpClick)
                                      .on("ClickSound", &HomeScene::ClickSound)
                                      .on("ExitGame", &HomeScene::ExitGame)
                                      .on("btnParentsHeld", &HomeScene::btnParentsHeld)
                                      .table();
    return &t;
}

void HomeScene::Start() {
    world().multiTouchEnabled = false;
    // The lookup has to come before setBlocking, which works through the reference found here.
    findBlockAll();
    setBlocking(false);
    showSoundIcon();
    GameData::Init();
}

void HomeScene::btnPlayClick() {
    click(world());
    StartRoutine("LoadMap", LoadMap());
}

Routine HomeScene::LoadMap() {
    co_await WaitSeconds(0.3);
    world().LoadScene("Map");
}

void HomeScene::btnHelpClick() {
    click(world());
    if (MenuManager* mm = menuManager()) mm->ShowPopUpMenu(PopUpHelp.get());
}

void HomeScene::btnCloseHelpClick() {
    click(world());
    if (MenuManager* mm = menuManager()) mm->ClosePopUpMenu(PopUpHelp.get());
}

void HomeScene::ExitGame() { Log::write("엑시트게임"); }

// The home screen's back key: once per visit, then nothing until the screen is loaded again.
void HomeScene::OnSceneLoaded(const std::string&) {
    backEntry_ = EscapeButtonManager::AddEscapeButonFunction("ExitGame", "", [this] { ExitGame(); });
}

void HomeScene::btnParentsHeld() {
    click(world());
    // Holding the button only raises the gate. The corner opens from the callback, and only if the
    // popup object carries a ParentsCorner.
    AskParentalGate(world(), [this] {
        if (GameObject* p = PopUpParents.get())
            if (auto* corner = p->GetComponent<ParentsCorner>()) corner->Open();
    });
}

// ---------------------------------------------------------------- map

void MapScene::fillRoomButtons(nlohmann::json& scene) {
    // Runs on the scene's JSON, before any objects exist for it. The non-const operator[] creates
    // keys that are missing, so the template need not hold every field written here.
    rooms::expandForEachRoom(scene, [](nlohmann::json& b, std::int32_t n, const RoomInfo& row) {
        b["rect"]["pos"] = {row.card.position.x, row.card.position.y};
        b["image"]["art"] = row.card.thumbnail;
        // The play button and the locked tap get the same number as the label below, so whichever
        // of the two answers a tap passes on the room the player sees.
        b["button"]["arg"] = n;
        b["components"]["LockedTap"]["arg"] = n;
        for (auto& number : b["children"])
            if (number.value("name", "") == "Number")
                for (auto& text : number["children"])
                    if (text.value("name", "") == "Text") text["text"]["text"] = std::to_string(n);
    });
}

void MapScene::configure(const nlohmann::json& f, SceneLoader& l) {
    MenuScreen::configure(f, l);
    if (f.contains("PopUpAreYouSure")) l.refLater(f["PopUpAreYouSure"], &PopUpAreYouSure);
}

const MessageTable* MapScene::messages() const {
    static const MessageTable t = Messages<MapScene>()
                                      .on("btnPlayClick", &MapScene::btnPlayClick)
                                      .on("btnBackClick", &MapScene::btnBackClick)
                                      .on("btnBackNo", &MapScene::btnBackNo)
                                      .on("btnBackYes", &MapScene::btnBackYes)
                                      .on("btnLockedRoomClick", &MapScene::btnLockedRoomClick)
                                      .on("btnMoreGamesClick", &MapScene::btnMoreGamesClick)
                                      .on("btnSoundClick", &MapScene::btnSoundClick)
                                      .on("ClickSound", &MapScene::ClickSound)
                                      .table();
    return &t;
}

void MapScene::Start() {
    findBlockAll();
    setBlocking(false);
    showSoundIcon();
    // Rooms are numbered from 1 and found by name, such as ButtonPlayRoom3. With LastLevel at 3,
    // rooms 1 to 3 can be played and room 4 onwards shows its lock. A room without a button is
    // skipped.
    for (int n = 1; n <= rooms::count(); ++n) {
        GameObject* b = world().Find("ButtonPlayRoom" + std::to_string(n));
        if (!b) continue;
        const bool open = n <= GameData::LastLevel;
        if (auto* btn = b->GetComponent<Button>()) btn->interactable = open;
        // The lock shows on closed rooms, the star on rooms finished at least once.
        if (GameObject* lock = b->FindChild("Lock")) lock->SetActive(!open);
        if (GameObject* star = b->FindChild("Star")) star->SetActive(parents::isFinished(world().prefs(), n));
    }
}

void MapScene::btnLockedRoomClick(int roomNo) {
    // Not yet: a friendly shake and sound, so a tap on a closed room is not met with nothing.
    if (auto* s = SoundManager::Instance(world())) s->Play_Error();
    if (GameObject* b = world().Find("ButtonPlayRoom" + std::to_string(roomNo)))
        if (auto* a = b->GetComponent<Animator>()) a->SetTrigger("tNotYet");
}

// The choice is stored before the routine starts, because this component does not pass it on when
// the scene changes. Blocking then covers the wait in PlayRoom, so a second tap cannot pick
// another room.
void MapScene::btnPlayClick(int roomNo) {
    click(world());
    GameData::CurrentLevel = roomNo;
    RoomScene::selectedRoom = roomNo;
    StartRoutine("PlayRoom", PlayRoom());
    setBlocking(true);
}

Routine MapScene::PlayRoom() {
    co_await WaitSeconds(0.3);
    world().LoadScene("Room");
}

void MapScene::OnSceneLoaded(const std::string&) {
    // The back key runs the same method as the back button, so it asks for confirmation rather
    // than leaving at once.
    backEntry_ = EscapeButtonManager::AddEscapeButonFunction("btnBackClick", "", [this] { btnBackClick(); });
}

void MapScene::btnBackClick() {
    click(world());
    if (MenuManager* mm = menuManager()) mm->ShowPopUpMenu(PopUpAreYouSure.get());
}

void MapScene::btnBackNo() {
    click(world());
    if (MenuManager* mm = menuManager()) mm->ClosePopUpMenu(PopUpAreYouSure.get());
}

void MapScene::btnBackYes() {
    click(world());
    // Unless the parents chose to keep rooms open, leaving the map puts progress back to room 1;
    // the test in Start then leaves only that room open until LastLevel rises again.
    if (!parents::keepRoomsOpen(world().prefs())) GameData::LastLevel = 1;
    // Blocking goes on before the popup closes, so the map's buttons cannot be used during the 0.8
    // seconds that Back waits.
    setBlocking(true);
    if (MenuManager* mm = menuManager()) mm->ClosePopUpMenu(PopUpAreYouSure.get());
    StartRoutine("Back", Back());
}

Routine MapScene::Back() {
    co_await WaitSeconds(0.8);
    world().LoadScene("Home");
}

}  // namespace tr
