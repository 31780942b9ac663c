#pragma once
// The parents' corner on the home screen, behind a three-second hold and the parental gate: relaxed play,
// keeping rooms open, music and sound, no ads, the guided tour again, and starting over. Every choice is
// stored at once; see state/ParentSettings.h for what each one does in the game.

#include <string>

#include "platform/Object.h"

namespace tr {

class ParentsCorner : public Component {
public:
    std::string SwitchOn, SwitchOff;  // art of a switch that is on / off
    float startOverSeconds = 4.0f;    // how long the start-over button waits for its confirming tap

    const char* typeName() const override { return "ParentsCorner"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    const MessageTable* messages() const override;

    void Open();
    void btnRelaxedPlayClick();
    void btnKeepRoomsOpenClick();
    void btnMusicClick();
    void btnSoundClick();
    void btnNoAdsClick();
    void btnShowTourClick();
    void btnStartOverClick();
    void btnCloseParentsClick();

    bool startOverArmed() const { return armed_; }

private:
    void refresh();
    void showSwitch(const std::string& row, bool on);
    void showChild(const std::string& path, bool on);
    void flip(const char* key);
    void click();
    void arm(bool on);
    Routine Disarm();
    bool armed_ = false;
};

}  // namespace tr
