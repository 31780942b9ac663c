#pragma once
// The splash, home and map controllers and the intro loader.

#include <string>

#include "platform/Object.h"
#include "state/EscapeButtonManagerFields.h"

namespace tr {

class MenuManager;

class IntroLoading : public Component {
public:
    const char* typeName() const override { return "IntroLoading"; }
    void Start() override;
    const MessageTable* messages() const override;
    void LoadSpashScreen();
};

class SplashScene : public Component {
public:
    std::int32_t appStartedNumber = 0;
    ObjRef progressBar;
    float myProgress = 0;
    std::string sceneToLoad;

    const char* typeName() const override { return "SplashScene"; }
    void Start() override;
    Routine LoadScene();
};

// Shared by the home and map screens: sound button and lookups.
class MenuScreen : public Component {
public:
    std::string SoundOn, SoundOff;
    ObjRef BtnSoundIcon, PopUpCrossPromotion;
    ObjRef BlockAll;

    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void OnSceneLoadFailed(const std::string&) override { setBlocking(false); }  // this screen stays: usable again
    void btnSoundClick();
    void ClickSound();
    void btnMoreGamesClick();
    void showSoundIcon();

protected:
    MenuManager* menuManager() const;
    void setBlocking(bool on);
    void findBlockAll();
};

class HomeScene : public MenuScreen {
public:
    ObjRef PopUpHelp, PopUpRate, PopUpInterstitial;
    ObjRef PopUpParents;  // the parents' corner

    const char* typeName() const override { return "HomeScene"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Start() override;
    const MessageTable* messages() const override;
    void btnPlayClick();
    void btnHelpClick();
    void btnCloseHelpClick();
    void ExitGame();
    // Sent by the parents' button once it has been held: the gate, then the corner.
    void btnParentsHeld();
    Routine LoadMap();
    void OnSceneLoaded(const std::string& scene) override;

private:
    BackKeyToken backEntry_;
};

class MapScene : public MenuScreen {
public:
    ObjRef PopUpAreYouSure;

    // The map's scene data: a room button for every row of the table of rooms, made from the template.
    static void fillRoomButtons(nlohmann::json& scene);

    const char* typeName() const override { return "MapScene"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Start() override;
    const MessageTable* messages() const override;
    void btnPlayClick(int roomNo);
    void btnLockedRoomClick(int roomNo);
    void btnBackClick();
    void btnBackNo();
    void btnBackYes();
    Routine PlayRoom();
    Routine Back();
    void OnSceneLoaded(const std::string& scene) override;

private:
    BackKeyToken backEntry_;
};

}  // namespace tr
