/*
 * Plays the game's effects and music through audio sources on one object that outlives scene
 * loads. A play request resolves its reference with src, needs a clip, and tests soundOn for
 * effects or musicOn for the two tunes. Scene loads go to PlaySceneMusic, which fades the game
 * music out under the menu music or brings it back. Both switches are static fields backed by
 * stored preferences: Start loads them, SetSound and SetMusic store and apply them, and the
 * settings panel flips the same fields. Start also records the game music's volume, which a
 * cancelled fade returns to.
 */
#include "services/SoundManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "state/PrefKeys.h"

namespace tr {

ObjRef SoundManager::instance_;

void SoundManager::ResetStatics() {
    SoundManagerFields::ResetStatics();
    // Dropping the stored object makes the next Instance call search the world again.
    instance_ = ObjRef();
}

void SoundManager::describe(nlohmann::json& s, World& w) {
    SoundManagerFields::describe(s, w);
    // Goes through Instance, so taking a snapshot can itself refresh the stored reference.
    SoundManager* sm = Instance(w);
    s["SoundManager"]["Instance"] = sm ? nlohmann::json(sm->gameObject().path()) : nlohmann::json(nullptr);
}

SoundManager* SoundManager::Instance(World& w) {
    // A stored object counts only while it is not destroyed and still carries the component;
    // otherwise the whole world is searched.
    if (GameObject* o = instance_.get(); o && !o->destroyed())
        if (auto* s = o->GetComponent<SoundManager>()) return s;
    SoundManager* found = nullptr;
    w.visitAll([&](GameObject& o) {
        if (!found && !o.destroyed())
            if (auto* s = o.GetComponent<SoundManager>()) found = s;
    });
    // Storing an empty reference when nothing is found makes the next call search again.
    instance_ = found ? ObjRef(&found->gameObject()) : ObjRef();
    return found;
}

namespace {
// Paired by position with the reference lists in configure and fieldOf: index 3 is "toolClick"
// here and &toolClick there. A new source needs the same place in all three, and both loop limits
// of 10 raised.
const char* kFields[] = {"buttonClick", "menuMusic",     "gameplayMusic", "toolClick",   "taskCompleted",
                         "error",       "timeCountdown", "levelCleared",  "levelFailed", "popup"};
}

void SoundManager::configure(const nlohmann::json& f, SceneLoader& l) {
    ObjRef* refs[] = {&buttonClick, &menuMusic,     &gameplayMusic, &toolClick,   &taskCompleted,
                      &error,       &timeCountdown, &levelCleared,  &levelFailed, &popup};
    for (std::size_t i = 0; i < 10; ++i)
        if (f.contains(kFields[i])) l.refLater(f[kFields[i]], refs[i]);
}

// Compares object identity in list order, so if two fields share an object the earlier name is
// returned.
std::string SoundManager::fieldOf(const GameObject* source) const {
    const ObjRef* refs[] = {&buttonClick, &menuMusic,     &gameplayMusic, &toolClick,   &taskCompleted,
                            &error,       &timeCountdown, &levelCleared,  &levelFailed, &popup};
    for (std::size_t i = 0; i < 10; ++i)
        if (refs[i]->get() == source) return kFields[i];
    return "";
}

const MessageTable* SoundManager::messages() const {
    // Built on the first call and then shared, so the returned pointer stays valid for the rest of
    // the run.
    static const MessageTable t = Messages<SoundManager>()
                                      .on("Play_ButtonClick", &SoundManager::Play_ButtonClick)
                                      .on("Play_ToolClick", &SoundManager::Play_ToolClick)
                                      .on("Play_Error", &SoundManager::Play_Error)
                                      .on("Play_TaskCompleted", &SoundManager::Play_TaskCompleted)
                                      .on("Play_TimeCountdown", &SoundManager::Play_TimeCountdown)
                                      .on("Stop_TimeCountdown", &SoundManager::Stop_TimeCountdown)
                                      .on("Play_PopUp", &SoundManager::Play_PopUp)
                                      .on("Play_GameplayMusic", &SoundManager::Play_GameplayMusic)
                                      .on("Stop_GameplayMusic", &SoundManager::Stop_GameplayMusic)
                                      .on("Play_MenuMusic", &SoundManager::Play_MenuMusic)
                                      .on("Stop_MenuMusic", &SoundManager::Stop_MenuMusic)
                                      .on("SetSound", &SoundManager::SetSound)
                                      .on("MuteAllSounds", &SoundManager::MuteAllSounds)
                                      .on("UnmuteAllSounds", &SoundManager::UnmuteAllSounds)
                                      .on("Play_LevelCleared", &SoundManager::Play_LevelCleared)
                                      .on("Play_LevelFailed", &SoundManager::Play_LevelFailed)
                                      .on("SetMusic", &SoundManager::SetMusic)
                                      .table();
    return &t;
}

// Null both for an empty reference and for an object without an AudioSource, so callers need a
// single test.
AudioSource* SoundManager::src(const ObjRef& r) const {
    GameObject* o = r.get();
    return o ? o->GetComponent<AudioSource>() : nullptr;
}

// Kept alive from the moment it exists, so a scene load in its first frame does not drop it.
void SoundManager::Awake() { world().DontDestroyOnLoad(&gameObject()); }

void SoundManager::Start() {
    world().DontDestroyOnLoad(&gameObject());
    Prefs& p = world().prefs();
    if (p.HasKey(keys::SoundOn)) {
        soundOn = p.GetInt(keys::SoundOn, 1);
        if (soundOn == 0)
            MuteAllSounds();
        else
            UnmuteAllSounds();
    } else {
        // With no stored choice, this turns sound on and writes the key, so a later start takes
        // the branch above.
        SetSound(true);
    }
    // Only a parent's choice is read back: a missing key leaves the music on, as it always was.
    if (p.HasKey(keys::MusicOn)) musicOn = p.GetInt(keys::MusicOn, 1) == 0 ? 0 : 1;
    // Read before any fade started from here can lower it; PlaySceneMusic and SetMusic put this
    // value back.
    if (auto* g = src(gameplayMusic)) gameplayVolume_ = g->volume;
    Play_GameplayMusic();
    world().device().sleepTimeout = -1;
}

void SoundManager::OnDestroy() {
    // Another player may be the stored one; destroying this object must not clear that reference.
    if (instance_.get() == &gameObject()) instance_ = ObjRef();
}

namespace {
// Accepts null, so the result of src can be passed straight in.
bool hasClip(AudioSource* s) { return s && !s->clip.empty(); }
}  // namespace

void SoundManager::Play_ButtonClick() {
    if (auto* s = src(buttonClick); hasClip(s) && soundOn == 1) s->Play();
}
void SoundManager::Play_ToolClick() {
    // A click asked for while the previous one still sounds is dropped, unlike the other effects.
    if (auto* s = src(toolClick); hasClip(s) && !s->isPlaying() && soundOn == 1) s->Play();
}
void SoundManager::Play_Error() {
    if (auto* s = src(error); hasClip(s) && soundOn == 1) s->Play();
}
void SoundManager::Play_TaskCompleted() {
    if (auto* s = src(taskCompleted); hasClip(s) && soundOn == 1) s->Play();
}
void SoundManager::Play_TimeCountdown() {
    if (auto* s = src(timeCountdown); hasClip(s) && soundOn == 1) s->Play();
}
void SoundManager::Stop_TimeCountdown() {
    // Does not look at soundOn, so a countdown begun before the switch went off can still be
    // stopped.
    if (auto* s = src(timeCountdown)) s->Stop();
}
void SoundManager::Play_PopUp(float time) {
    // The delay is in seconds, and soundOn is tested when the request is made, not when the wait
    // ends.
    if (auto* s = src(popup); hasClip(s) && soundOn == 1) StartRoutine("PlayClip", PlayClip(popup, time));
}
void SoundManager::Play_GameplayMusic() {
    // The isPlaying test lets Start and every room load call this without restarting the tune. A
    // fading source still counts as playing, so the fade has to be cancelled separately.
    if (auto* s = src(gameplayMusic); hasClip(s) && musicOn == 1 && !s->isPlaying()) s->Play();
}
void SoundManager::Stop_GameplayMusic() {
    // Returns at once while the source plays on; FadeOut stops it some frames later. The caller
    // checks that no fade is already running.
    if (auto* s = src(gameplayMusic); hasClip(s) && musicOn == 1) StartRoutine("FadeOut", FadeOut(gameplayMusic, 0.005f));
}
void SoundManager::Play_MenuMusic() {
    if (auto* s = src(menuMusic); hasClip(s) && musicOn == 1) s->Play();
}
void SoundManager::Stop_MenuMusic() {
    if (auto* s = src(menuMusic); hasClip(s) && musicOn == 1) s->Stop();
}

void SoundManager::Play_LevelCleared() {
    if (auto* s = src(levelCleared); hasClip(s) && soundOn == 1) s->Play();
}
void SoundManager::Play_LevelFailed() {
    if (auto* s = src(levelFailed); hasClip(s) && soundOn == 1) s->Play();
}

void SoundManager::OnSceneLoaded(const std::string& scene) { PlaySceneMusic(scene); }

void SoundManager::PlaySceneMusic(const std::string& scene) {
    if (musicOn != 1) return;
    if (scene == "Home" || scene == "Map") {
        // One fade at a time: a second one would halve the steps and remember a volume already turned down.
        if (auto* g = src(gameplayMusic); g && g->isPlaying() && !isRoutineRunning("FadeOut")) Stop_GameplayMusic();
        // Play_MenuMusic has no such test itself; without it here, going from Home to Map would
        // start the tune again.
        if (auto* m = src(menuMusic); m && !m->isPlaying()) Play_MenuMusic();
    } else if (scene == "Room") {
        Stop_MenuMusic();
        // Back in a room before the game music has faded out: it plays on at its own volume.
        if (isRoutineRunning("FadeOut")) {
            // The fade has to end before the volume is reset, or its next step would turn it down
            // again. A stopped routine never reaches its own restore, hence the separately kept
            // volume.
            StopRoutine("FadeOut");
            if (auto* g = src(gameplayMusic)) g->setVolume(gameplayVolume_);
        }
        // Starts the tune if it had stopped; after a cancelled fade it is normally still playing
        // and this changes nothing.
        Play_GameplayMusic();
    }
}

void SoundManager::SetMusic(bool bEnabled) {
    world().prefs().SetInt(keys::MusicOn, bEnabled ? 1 : 0);
    if (bEnabled) {
        // Must come before the call below, which returns at once unless musicOn is 1.
        musicOn = 1;
        PlaySceneMusic(world().sceneName());
        return;
    }
    // Cancelled first so that no fade step follows the volume reset below; otherwise the music
    // could come back quieter when switched on again.
    StopRoutine("FadeOut");
    for (const ObjRef* r : {&menuMusic, &gameplayMusic})
        if (auto* m = src(*r)) m->Stop();
    if (auto* g = src(gameplayMusic)) g->setVolume(gameplayVolume_);
    musicOn = 0;
}

void SoundManager::SetSound(bool bEnabled) {
    Prefs& p = world().prefs();
    if (bEnabled) {
        p.SetInt(keys::SoundOn, 1);
        UnmuteAllSounds();
    } else {
        p.SetInt(keys::SoundOn, 0);
        MuteAllSounds();
    }
    // Read back from the store, so the field and the stored choice agree.
    soundOn = p.GetInt(keys::SoundOn, 1);
}

void SoundManager::MuteAllSounds() {
    // Walks the object's children, not the ten fields: music sources among them are muted too, and
    // a source placed elsewhere is not reached.
    for (const auto& ch : gameObject().children())
        if (auto* s = ch->GetComponent<AudioSource>()) s->setMute(true);
}

void SoundManager::UnmuteAllSounds() {
    for (const auto& ch : gameObject().children())
        if (auto* s = ch->GetComponent<AudioSource>()) s->setMute(false);
}

Routine SoundManager::PlayClip(ObjRef source, float time) {
    // The source is looked up after the wait, not held across it, so one that has gone meanwhile
    // is skipped.
    co_await WaitSeconds(time);
    if (auto* s = src(source)) s->Play();
}

Routine SoundManager::FadeOut(ObjRef sound, float time) {
    AudioSource* s = src(sound);
    if (!s) co_return;
    const float remembered = s->volume;
    while (true) {
        // Looked up afresh each frame, because the object may go away while the routine is
        // suspended.
        s = src(sound);
        if (!s) co_return;
        // Tested before stepping, so a source already at 0 stops at once, and after the last step
        // the stop comes one frame later.
        if (s->volume == 0) {
            s->Stop();
            // Restored only after the stop, so the jump back is not heard and the next Play starts
            // at the former level.
            s->setVolume(remembered);
            co_return;
        }
        // Float steps leave a residue just above 0 after the last whole step (1.0 in steps of 0.005 ends at
        // about 8e-7); count it as silent so the fade takes exactly volume / time steps.
        float v = std::max(0.0f, s->volume - time);
        // For a step of 0.005 the limit is 0.000005, above the residue but far below one step.
        if (v < time * 0.001f) v = 0;
        s->setVolume(v);
        co_await NextFrame();
    }
}

// ---------------------------------------------------------------- SoundSettings

const MessageTable* SoundSettings::messages() const {
    static const MessageTable t = Messages<SoundSettings>()
                                      .on("SoundOnOff", &SoundSettings::SoundOnOff)
                                      .on("MusicOnOff", &SoundSettings::MusicOnOff)
                                      .on("InitialiseSoundSettings", &SoundSettings::InitialiseSoundSettings)
                                      .table();
    return &t;
}

void SoundSettings::Start() { InitialiseSoundSettings(); }

// Switches just the Image, leaving its object in place to be found by name next time; a missing
// object or Image is passed over.
void SoundSettings::showMark(const char* name, bool on) {
    if (GameObject* o = world().Find(name))
        if (auto* img = o->GetComponent<Image>()) img->setEnabled(on);
}

void SoundSettings::InitialiseSoundSettings() {
    Prefs& p = world().prefs();
    if (p.HasKey(keys::SoundOn)) {
        SoundManager::musicOn = p.GetInt(keys::MusicOn, 0);
        SoundManager::soundOn = p.GetInt(keys::SoundOn, 1);
    }
    // Marks are only turned on here; for a switch that is on, the mark stays as the scene has it.
    if (SoundManager::soundOn == 0) showMark("SoundOnOff", true);
    if (SoundManager::musicOn == 0) showMark("MusicOnOff", true);
}

void SoundSettings::SoundOnOff() {
    // Any value other than 1 counts as off and becomes 1. The mark is the inverse of the switch:
    // visible means off.
    if (SoundManager::soundOn == 1) {
        SoundManager::soundOn = 0;
        showMark("SoundOnOff", true);
    } else {
        SoundManager::soundOn = 1;
        showMark("SoundOnOff", false);
    }
    Prefs& p = world().prefs();
    // Both switches are stored together, since InitialiseSoundSettings loads both once SoundOn
    // exists.
    p.SetInt(keys::SoundOn, SoundManager::soundOn);
    p.SetInt(keys::MusicOn, SoundManager::musicOn);
    p.Save();
}

void SoundSettings::MusicOnOff() {
    // Same flip as SoundOnOff, on the flag that the music methods test.
    if (SoundManager::musicOn == 1) {
        SoundManager::musicOn = 0;
        showMark("MusicOnOff", true);
    } else {
        SoundManager::musicOn = 1;
        showMark("MusicOnOff", false);
    }
    Prefs& p = world().prefs();
    p.SetInt(keys::SoundOn, SoundManager::soundOn);
    p.SetInt(keys::MusicOn, SoundManager::musicOn);
    p.Save();
}

}  // namespace tr
