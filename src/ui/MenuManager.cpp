/*
 * Shows and hides pop-up panels in two stages. The manager activates a panel and its Menu starts
 * the opening animation with input blocked; the MenuOpened message lifts the block. Closing blocks
 * input again, and MenuClosed both lifts the block and deactivates the panel. Outside the Room
 * scene, showing a panel pushes a back-key entry and closing one pops the top entry, so the two
 * calls must pair up, innermost panel first. Buttons reach these methods by name through the
 * message tables.
 */
#include "ui/MenuManager.h"

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "services/SoundManager.h"
#include "state/GlobalVariables.h"
#include "state/PrefKeys.h"
#include "ui/EscapeButtonManager.h"
#include "ui/Rate.h"

namespace tr {

void MenuManager::configure(const nlohmann::json& f, SceneLoader& l) {
    if (f.contains("disabledObjects")) l.refsLater(f["disabledObjects"], &disabledObjects);
}

const MessageTable* MenuManager::messages() const {
    // The Dialog names run the same handlers as the Message ones, so both fill and open the one
    // PopUpMessage panel. ShowPopUpMenu and ClosePopUpMenu arrive here with a name and go to the
    // ByName versions, which look the object up.
    static const MessageTable t = Messages<MenuManager>()
                                      .on("ClosePopUpMenuEsc", &MenuManager::ClosePopUpMenuEsc)
                                      .on("ShowPopUpMessageTitleText", &MenuManager::ShowPopUpMessageTitleText)
                                      .on("ShowPopUpMessageCustomMessageText", &MenuManager::ShowPopUpMessageCustomMessageText)
                                      .on("ShowPopUpDialogTitleText", &MenuManager::ShowPopUpMessageTitleText)
                                      .on("ShowPopUpDialogCustomMessageText", &MenuManager::ShowPopUpMessageCustomMessageText)
                                      .on("ShowMessage", &MenuManager::ShowMessage)
                                      .on("LoadScene", &MenuManager::LoadScene)
                                      .on("LoadSceneAsync", &MenuManager::LoadSceneAsync)
                                      .on("PlayButtonClicked", &MenuManager::PlayButtonClicked)
                                      .on("ShowPopUpMenu", &MenuManager::ShowPopUpByName)
                                      .on("ClosePopUpMenu", &MenuManager::ClosePopUpByName)
                                      .table();
    return &t;
}

GameObject* MenuManager::child(const std::string& path) const { return gameObject().FindChild(path); }

void MenuManager::Start() {
    activeMenu = "";
    const bool home = world().sceneName() == "Home";
    if (home) {
        crossPromotionInterstitial = ObjRef(world().Find("PopUps/PopUpInterstitial"));
        ratePopUp = ObjRef(world().Find("PopUps/PopUpRate"));
    }
    // Hiding comes before the rate prompt below; the other way round, a rate pop-up that is in
    // this list would be hidden again as soon as it opened.
    for (const ObjRef& r : disabledObjects)
        if (GameObject* o = r.get()) o->SetActive(false);
    // The flag is set before the rating is looked at, so later visits to Home skip the check while
    // it stays set, whether or not the prompt appeared.
    if (home && !bStartInterstitalShown) {
        bStartInterstitalShown = true;
        Prefs& p = world().prefs();
        Rate::alreadyRated = p.GetInt(keys::AlreadyRated, 0);
        if (Rate::alreadyRated == 0) {
            Rate::appStartedNumber = p.GetInt(keys::AppStartedNumber, 0);
            Log::write("appStartedNumber " + std::to_string(Rate::appStartedNumber));
            // A stored count of 5 shows nothing; 6 or more opens the prompt and is saved back as
            // 0, so counting starts afresh. The count is only read and cleared here, not raised.
            if (Rate::appStartedNumber >= 6) {
                Rate::appStartedNumber = 0;
                p.SetInt(keys::AppStartedNumber, 0);
                p.Save();
                ShowPopUpMenu(ratePopUp.get());
            }
        }
    }
}

void MenuManager::ShowPopUpMenu(GameObject* menu) {
    // Lookups that found nothing end here, so callers may pass their result on unchecked.
    if (!menu) return;
    menu->SetActive(true);
    currentPopUpMenu = menu->GetComponent<Menu>();
    if (currentPopUpMenu) currentPopUpMenu->OpenMenu();
    activeMenu = menu->name();
    if (auto* s = SoundManager::Instance(world())) s->Play_PopUp(0.05f);
    if (world().sceneName() != "Room") {
        // Tokens that no longer hold an entry are dropped first, so the list does not grow with
        // every pop-up shown.
        std::erase_if(backEntries_, [](const BackKeyToken& t) { return !t.held(); });
        // The rule is stay because ClosePopUpMenu pops the top entry itself. With pop, the back
        // key would take this entry off before running it, and the close would then take the entry
        // beneath as well. The token is kept in backEntries_ because the entry lasts only as long
        // as its token. The name is captured by value, and the object is looked up again when the
        // key is pressed.
        backEntries_.push_back(EscapeButtonManager::AddEscapeButonFunction(
            "ClosePopUpMenuEsc", menu->name(), [this, name = menu->name()] { ClosePopUpMenuEsc(name); }, BackRule::stay));
    }
}

void MenuManager::ClosePopUpMenu(GameObject* menu) {
    if (!menu) return;
    if (auto* m = menu->GetComponent<Menu>()) m->CloseMenu();
    // Compared by name, so closing some other panel leaves the remembered one alone.
    if (activeMenu == menu->name()) activeMenu = "";
    if (auto* s = SoundManager::Instance(world())) s->Play_PopUp(0.4f);
    // The top entry goes, as the back key would take it: the pop-up closed is the one on top.
    if (world().sceneName() != "Room") EscapeButtonManager::PopTop();
}

// A component that answers CloseByBack has to finish the closing, which the parental gate does by
// calling ClosePopUpMenu. Going on to the call below as well would pop a second back-key entry.
void MenuManager::ClosePopUpMenuEsc(const std::string& menuName) {
    GameObject* o = world().Find(menuName);
    if (!o) return;
    // A panel that must know that the back key closed it (the parental gate) does the closing itself.
    for (const auto& c : o->components())
        if (c->invoke("CloseByBack", {})) return;
    ClosePopUpMenu(o);
}

// Tries the ordinary lookup, then the wider one, then the names in disabledObjects, where the last
// match wins.
void MenuManager::ShowPopUpByName(const std::string& name) {
    GameObject* o = world().Find(name);
    if (!o) o = world().FindAnywhere(name);
    if (!o)
        for (const ObjRef& r : disabledObjects)
            if (r && r->name() == name) o = r.get();
    ShowPopUpMenu(o);
}

void MenuManager::ClosePopUpByName(const std::string& name) { ClosePopUpMenu(world().Find(name)); }

void MenuManager::ShowPopUpMessageTitleText(const std::string& messageTitleText) {
    if (GameObject* t = child("PopUps/PopUpMessage/AnimationHolder/Body/HeaderHolder/TextHeader"))
        if (auto* tx = t->GetComponent<Text>()) tx->text = messageTitleText;
}

// Also opens the panel, which the title setter does not, so a title has to be set before this call
// to be there from the start.
void MenuManager::ShowPopUpMessageCustomMessageText(const std::string& messageText) {
    if (GameObject* t = child("PopUps/PopUpMessage/AnimationHolder/Body/ContentHolder/TextBG/TextMessage"))
        if (auto* tx = t->GetComponent<Text>()) tx->text = messageText;
    ShowPopUpMenu(child("PopUps/PopUpMessage"));
}

void MenuManager::ShowPopUpMessage(const std::string& messageTitleText, const std::string& messageText) {
    ShowPopUpMessageTitleText(messageTitleText);
    ShowPopUpMessageCustomMessageText(messageText);
}

void MenuManager::ShowMessage(const std::string& message) { Log::write(message); }

void MenuManager::LoadScene(const std::string& levelName) {
    if (levelName.empty()) {
        Log::write("Can't load scene: Level name to set");
        return;
    }
    // An exception from the load ends as a logged warning and does not travel up into the button's
    // message.
    try {
        world().LoadScene(levelName);
    } catch (const std::exception& e) {
        Log::warn(std::string("Can't load scene: ") + e.what());
    }
}

void MenuManager::LoadSceneAsync(const std::string& levelName) {
    if (levelName.empty()) {
        Log::write("Can't load scene: Level name to set");
        return;
    }
    // Only what the call itself throws is caught here; anything that goes wrong after it has
    // returned is outside this try.
    try {
        world().LoadSceneAsync(levelName);
    } catch (const std::exception& e) {
        Log::warn(std::string("Can't load scene: ") + e.what());
    }
}

void MenuManager::EnableObject(GameObject* o) {
    if (o && !o->activeSelf()) o->SetActive(true);
}

void MenuManager::DisableObject(GameObject* o) {
    if (o && o->activeSelf()) o->SetActive(false);
}

void MenuManager::PlayButtonClicked() {
    if (!GlobalVariables::firstTimeMainScene) GlobalVariables::firstTimeMainScene = true;
}

// ---------------------------------------------------------------- Menu

const MessageTable* Menu::messages() const {
    static const MessageTable t = Messages<Menu>()
                                      .on("MenuOpened", &Menu::MenuOpened)
                                      .on("MenuClosed", &Menu::MenuClosed)
                                      .on("ResetObject", &Menu::ResetObject)
                                      .on("DisableObject", &Menu::DisableObject)
                                      .table();
    return &t;
}

void Menu::Awake() { gameObject().setOffsets({0, 0}, {0, 0}); }

void Menu::Start() { BlockAll = ObjRef(world().Find("Canvas/BlockAll")); }

// Looks again when the reference is empty, since OpenMenu can be called right after the panel is
// activated, without waiting for Start. The last fallback by bare name is not remembered, and
// callers must accept null.
CanvasGroup* Menu::blocker() {
    if (!BlockAll) BlockAll = ObjRef(world().Find("Canvas/BlockAll"));
    GameObject* o = BlockAll.get();
    if (!o) o = world().Find("BlockAll");
    return o ? o->GetComponent<CanvasGroup>() : nullptr;
}

Animator* Menu::animator() const { return gameObject().GetComponent<Animator>(); }

void Menu::OpenMenu() {
    CanvasGroup* b = blocker();
    // The opposite trigger is cleared so that a close request still waiting in the animator cannot
    // shut the panel just opened. CloseMenu does the mirror image.
    if (auto* a = animator()) {
        a->SetTrigger("tOpen");
        a->ResetTrigger("tClose");
    }
    // Taps stay blocked while the panel moves, until MenuOpened arrives.
    if (b) b->blocksRaycasts = true;
}

// Only starts the closing: the panel stays active so its animation can play, and MenuClosed hides
// it.
void Menu::CloseMenu() {
    CanvasGroup* b = blocker();
    if (auto* a = animator()) {
        a->SetTrigger("tClose");
        a->ResetTrigger("tOpen");
    }
    if (b) b->blocksRaycasts = true;
}

void Menu::MenuOpened() {
    CanvasGroup* b = blocker();
    Log::write("Menu opened");
    if (b) b->blocksRaycasts = false;
}

void Menu::MenuClosed() {
    CanvasGroup* b = blocker();
    Log::write("Menu closed");
    if (b) b->blocksRaycasts = false;
    gameObject().SetActive(false);
}

// Hides the panel at once, with no animation and without touching the input block.
void Menu::ResetObject() { gameObject().SetActive(false); }

void Menu::DisableObject(const std::string& objectName) {
    if (GameObject* o = world().Find(objectName)) o->SetActive(false);
}

}  // namespace tr
