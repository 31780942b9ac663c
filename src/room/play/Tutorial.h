#pragma once
// The first room's guided tour. This holds its switches and scene parts; the room start turns it on or off.

#include "platform/Object.h"

namespace tr {

class Tutorial : public Component {
public:
    static bool bTutorial;
    static std::int32_t TutorialPhase;
    static Tutorial* Instance;

    ObjRef animPointer, btnHints, F1Start, F1End, F2Start, F3Start, F3End, F4Start;

    const char* typeName() const override { return "Tutorial"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Start() override;
    void OnDestroy() override;
    // Removes the tutorial from the room: its overlay goes and the component is switched off.
    void DestroyTut();

    static void ResetStatics();
};

}  // namespace tr
