#pragma once
// The one sound player of the run: ten sources, the sound and music switches, muting.

#include <string>

#include "platform/Object.h"
#include "state/SoundManagerFields.h"

namespace tr {

class AudioSource;

class SoundManager : public Component, public SoundManagerFields {
public:
    // The live player, looked up on first use and whenever the stored one is gone.
    static SoundManager* Instance(World& w);

    ObjRef buttonClick, menuMusic, gameplayMusic, toolClick, taskCompleted, error, timeCountdown, levelCleared, levelFailed,
        popup;

    const char* typeName() const override { return "SoundManager"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    const MessageTable* messages() const override;

    void Play_ButtonClick();
    void Play_ToolClick();
    void Play_Error();
    void Play_TaskCompleted();
    void Play_TimeCountdown();
    void Stop_TimeCountdown();
    void Play_PopUp(float time);
    void Play_GameplayMusic();
    void Stop_GameplayMusic();
    void Play_MenuMusic();
    void Stop_MenuMusic();
    void Play_LevelCleared();
    void Play_LevelFailed();
    void SetSound(bool bEnabled);
    // The music switch of the parents' corner: stored under "MusicOn"; off stops the music at once, on starts
    // the music of the scene shown.
    void SetMusic(bool bEnabled);
    // Menu music on the home screen and the map, the game music in rooms; other scenes keep what plays.
    void PlaySceneMusic(const std::string& scene);
    void OnSceneLoaded(const std::string& scene) override;
    void MuteAllSounds();
    void UnmuteAllSounds();

    Routine PlayClip(ObjRef source, float time);
    Routine FadeOut(ObjRef sound, float time);

    // Field name of a source object ("toolClick", ...), "" when it is none of the ten.
    std::string fieldOf(const GameObject* source) const;
    static void ResetStatics();
    static void describe(nlohmann::json& s, World& w);

private:
    AudioSource* src(const ObjRef& r) const;
    static ObjRef instance_;
    float gameplayVolume_ = 1;  // as set in the scene, for a fade cut short
};

// Two switches on a settings panel, shown as "off" marks.
class SoundSettings : public Component {
public:
    const char* typeName() const override { return "SoundSettings"; }
    void Start() override;
    const MessageTable* messages() const override;
    void SoundOnOff();
    void MusicOnOff();
    void InitialiseSoundSettings();

private:
    void showMark(const char* name, bool on);
};

}  // namespace tr
