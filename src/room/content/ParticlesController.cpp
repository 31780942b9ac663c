/*
 * Flies bursts of particles between two points and keeps a glow on the active item. ShootPS gives
 * the flight to the first of three systems that is free, and MovePS holds that system's flag until
 * the burst has landed. After a short wait the routine works out RoomSceneFields::bTaskAnim from
 * the flags and from any cleaning still going on. Glow is independent of this: each LateUpdate it
 * copies the position of ActiveItem, or hides when there is none.
 */
#include "room/content/ParticlesController.h"

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "room/content/CleaningTool.h"
#include "room/content/Item.h"
#include "state/RoomSceneFields.h"

namespace tr {

void ParticlesController::configure(const nlohmann::json& f, SceneLoader& l) {
    l.refLater(f.value("PS1", nlohmann::json()), &PS1);
    l.refLater(f.value("PS2", nlohmann::json()), &PS2);
    l.refLater(f.value("PS3", nlohmann::json()), &PS3);
}

// Null when the reference is empty or its object has no particle system, so callers test the
// result. A number other than 1 or 2 means the third system.
ParticleSystem* ParticlesController::system(int which) const {
    const ObjRef& r = which == 1 ? PS1 : which == 2 ? PS2 : PS3;
    GameObject* o = r.get();
    return o ? o->GetComponent<ParticleSystem>() : nullptr;
}

bool& ParticlesController::flag(int which) { return which == 1 ? bPS1Active : which == 2 ? bPS2Active : bPS3Active; }

void ParticlesController::Start() {
    for (int i = 1; i <= 3; ++i)
        if (auto* ps = system(i)) ps->sortingLayerName = "TOOL";
    // The three systems are built alike: child i of each gets the same layer.
    GameObject* first = PS1.get();
    const std::size_t n = first ? first->childCount() : 0;
    for (std::size_t i = 0; i < n; ++i)
        for (int s = 1; s <= 3; ++s)
            if (auto* ps = system(s))
                if (GameObject* ch = ps->gameObject().child(i))
                    if (auto* cps = ch->GetComponent<ParticleSystem>()) cps->sortingLayerName = "TOOL";
    for (int i = 1; i <= 3; ++i)
        if (auto* ps = system(i)) ps->Stop(true);
}

void ParticlesController::ShootPS(Vec3 startPos, Vec3 endPos) {
    startPos.z = -1;
    endPos.z = -1;
    // If all three systems are in flight, the burst is dropped; nothing is queued.
    for (int i = 1; i <= 3; ++i)
        if (!flag(i)) {
            StartRoutine("MovePS" + std::to_string(i), MovePS(i, startPos, endPos));
            return;
        }
}

Routine ParticlesController::MovePS(int which, Vec3 startPos, Vec3 endPos) {
    flag(which) = true;
    if (auto* ps = system(which)) ps->gameObject().setPosition(startPos);
    co_await EndOfFrame();
    if (auto* ps = system(which)) ps->Play(true);
    // t grows by 2 a second, so a flight lasts about half a second. The last step can pass 1,
    // which is why the exact end position is set after the loop.
    float t = 0;
    do {
        if (auto* ps = system(which)) ps->gameObject().setPosition(lerp(startPos, endPos, t));
        t += 2 * world().deltaTime();
        co_await EndOfFrame();
    } while (t < 1);
    if (auto* ps = system(which)) {
        ps->gameObject().setPosition(endPos);
        ps->Stop(true);
    }
    flag(which) = false;
    co_await WaitSeconds(CleaningTool::bCleaning ? 0.7 : 0.3);
    // The flags are read only after the wait, since another flight may have begun meanwhile.
    if (bPS1Active || bPS2Active || bPS3Active || CleaningTool::bCleaning)
        RoomSceneFields::bTaskAnim = true;
    else
        RoomSceneFields::bTaskAnim = Item::bCleaning;
}

void Glow::Start() { imgGlow = gameObject().GetComponent<Image>(); }

void Glow::LateUpdate() {
    GameObject* item = ActiveItem.get();
    if (item && !item->destroyed()) {
        if (imgGlow) imgGlow->setEnabled(true);
        gameObject().setPosition(item->position());
    } else if (imgGlow) {
        imgGlow->setEnabled(false);
    }
}

}  // namespace tr
