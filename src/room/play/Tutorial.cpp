#include "room/play/Tutorial.h"

#include <nlohmann/json.hpp>

#include "platform/Resources.h"
#include "platform/World.h"

namespace tr {

bool Tutorial::bTutorial = false;
std::int32_t Tutorial::TutorialPhase = 0;
Tutorial* Tutorial::Instance = nullptr;

void Tutorial::ResetStatics() {
    bTutorial = false;
    TutorialPhase = 0;
    Instance = nullptr;
}

void Tutorial::configure(const nlohmann::json& f, SceneLoader& l) {
    const std::pair<const char*, ObjRef*> refs[] = {{"animPointer", &animPointer}, {"btnHints", &btnHints},
                                                     {"F1Start", &F1Start},         {"F1End", &F1End},
                                                     {"F2Start", &F2Start},         {"F3Start", &F3Start},
                                                     {"F3End", &F3End},             {"F4Start", &F4Start}};
    for (auto& [key, ref] : refs)
        if (f.contains(key)) l.refLater(f[key], ref);
}

void Tutorial::Start() { Instance = this; }

void Tutorial::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void Tutorial::DestroyTut() {
    // The pointing hand's overlay is the hand's parent.
    if (GameObject* hand = animPointer.get())
        if (GameObject* overlay = hand->parent()) world().Destroy(overlay);
    setEnabled(false);
}

}  // namespace tr
