#pragma once
// After a while with no touch in a room, the glow pulses once on one thing still to do: a hint without words
// for a child who is stuck. It waits while play is held (the start hold, a pause, a pop-up, the gate, a hint
// showing, the tour, the end of the room) and any touch starts the wait again.

#include "platform/Object.h"

namespace tr {

class IdleNudge : public Component {
public:
    float idleSeconds = 10.0f;
    float pulseSeconds = 0.9f;  // one beat of the glow's pulse
    ObjRef glow;                // the room's glow, which otherwise follows the item being held

    const char* typeName() const override { return "IdleNudge"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Update() override;

    // The item the glow is pulsing on for a nudge, if any.
    GameObject* nudged() const { return nudged_.get(); }

private:
    bool inPlay() const;
    GameObject* pickItem();
    Routine EndNudge();
    float idle_ = 0;
    int turn_ = 0;
    ObjRef nudged_;
};

}  // namespace tr
