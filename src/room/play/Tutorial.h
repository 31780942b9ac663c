#pragma once
// The first room's guided tour: a pointing hand shows the duster, a tap, a drag and the hint button, and
// waits each time until the player has done the same.

#include "platform/Object.h"
#include "state/TutorialFields.h"

namespace tr {

class CleaningTool;

class Tutorial : public TutorialFields {
public:
    ObjRef animPointer, btnHints, F1Start, F1End, F3End, F4Start;  // F2Start, F3Start: in TutorialFields
    ObjRef ct1Object;                                              // the duster being demonstrated
    float lerpTime = 0, showAgainTime = 0;
    Vec3 movedPos;

    const char* typeName() const override { return "Tutorial"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Start() override;
    void OnDestroy() override;
    const MessageTable* messages() const override;
    // Removes the tutorial from the room: its overlay goes, its routines stop, the component is switched off.
    void DestroyTut();
    Routine TutorialProgress();

private:
    // The tour's steps, each started by TutorialProgress for the phase it has reached.
    Routine ShowTheDuster(GameObject* pointer);
    Routine ShowTheTap();
    Routine ShowTheDrag(GameObject* pointer);
    Routine ShowTheHintButton(GameObject* pointer);
    class Animator* hand() const;
    void trigger(const char* set, const char* reset = nullptr);
    void movePointerTo(const ObjRef& target);
    void setHintsPressable(bool on);
    CleaningTool* ct1() const;
    void next() { StartRoutine("TutorialProgress", TutorialProgress()); }
};

}  // namespace tr
