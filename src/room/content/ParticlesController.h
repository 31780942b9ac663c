#pragma once
// Flies a burst of particles from a finished item to the task counter; up to three flights at once.

#include "platform/Object.h"

namespace tr {

class ParticleSystem;

class ParticlesController : public Component {
public:
    ObjRef PS1, PS2, PS3;
    bool bPS1Active = false, bPS2Active = false, bPS3Active = false;

    const char* typeName() const override { return "ParticlesController"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Start() override;
    void ShootPS(Vec3 startPos, Vec3 endPos);
    Routine MovePS(int which, Vec3 startPos, Vec3 endPos);

private:
    ParticleSystem* system(int which) const;
    bool& flag(int which);
};

// The highlight that sits on the item being dragged or animated.
class Glow : public Component {
public:
    ObjRef ActiveItem;
    class Image* imgGlow = nullptr;  // on the glow's own object, so it lives as long as this component

    const char* typeName() const override { return "Glow"; }
    void Start() override;
    void LateUpdate() override;
};

}  // namespace tr
