#pragma once
// Opens and closes the pop-up panels of a scene, remembers the open one, loads scenes for buttons.

#include <string>
#include <vector>

#include "platform/Object.h"
#include "state/EscapeButtonManagerFields.h"
#include "state/MenuManagerFields.h"

namespace tr {

class Menu;

class MenuManager : public Component, public MenuManagerFields {
public:
    Menu* currentPopUpMenu = nullptr;
    std::vector<ObjRef> disabledObjects;
    ObjRef ratePopUp, crossPromotionInterstitial;

    const char* typeName() const override { return "MenuManager"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Start() override;
    const MessageTable* messages() const override;

    void ShowPopUpMenu(GameObject* menu);
    void ClosePopUpMenu(GameObject* menu);
    void ClosePopUpMenuEsc(const std::string& menuName);
    void ShowPopUpMessage(const std::string& messageTitleText, const std::string& messageText);
    void ShowPopUpMessageTitleText(const std::string& messageTitleText);
    void ShowPopUpMessageCustomMessageText(const std::string& messageText);
    void ShowMessage(const std::string& message);
    void LoadScene(const std::string& levelName);
    void LoadSceneAsync(const std::string& levelName);
    void EnableObject(GameObject* o);
    void DisableObject(GameObject* o);
    void PlayButtonClicked();

    // Button bindings by object name (buttons send strings).
    void ShowPopUpByName(const std::string& name);
    void ClosePopUpByName(const std::string& name);

private:
    GameObject* child(const std::string& path) const;
    std::vector<BackKeyToken> backEntries_;  // the back key's entries of the pop-ups opened here
};

// An animated pop-up panel.
class Menu : public Component {
public:
    ObjRef BlockAll;

    const char* typeName() const override { return "Menu"; }
    void Awake() override;
    void Start() override;
    const MessageTable* messages() const override;
    void OpenMenu();
    void CloseMenu();
    void MenuOpened();
    void MenuClosed();
    void ResetObject();
    void DisableObject(const std::string& objectName);

private:
    class CanvasGroup* blocker();
    class Animator* animator() const;
};

}  // namespace tr
