#include "room/play/IdleNudge.h"

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "room/content/CleaningTool.h"
#include "room/content/Item.h"
#include "room/content/ParticlesController.h"
#include "room/play/RoomScene.h"
#include "room/play/Tutorial.h"
#include "state/GameData.h"
#include "ui/MenuManager.h"
#include "ui/ParentalGate.h"

namespace tr {

void IdleNudge::configure(const nlohmann::json& f, SceneLoader& l) {
    idleSeconds = f.value("idleSeconds", 10.0f);
    pulseSeconds = f.value("pulseSeconds", 0.9f);
    if (f.contains("glow")) l.refLater(f["glow"], &glow);
}

bool IdleNudge::inPlay() const {
    if (RoomScene::bPause || RoomScene::bTaskAnim || Tutorial::bTutorial || GameData::bOutOfTime) return false;
    if (!MenuManager::activeMenu.empty() || ParentalGateAsking(world())) return false;
    if (Item::bCleaning || CleaningTool::bCleaning || CleaningTool::activeToolNo != 0) return false;
    if (GameData::CompletedTasks >= GameData::TotalTasks) return false;
    const auto* room = gameObject().GetComponent<RoomScene>();
    return !(room && room->bHintActivated);
}

GameObject* IdleNudge::pickItem() {
    // Things that can be picked up or tapped now, in scene order; each nudge takes the next one, so a child
    // who waits is shown different things without the dice that build the room being touched.
    std::vector<GameObject*> todo;
    world().visitActive([&](GameObject& o) {
        if (o.destroyed()) return;
        auto* it = o.GetComponent<Item>();
        if (!it || !it->isActiveAndEnabled() || it->bTaskCompleted || it->bDrag || it->bMovingBack) return;
        if (auto* c = o.GetComponent<Collider2D>(); !c || !c->enabled()) return;
        todo.push_back(&o);
    });
    if (todo.empty()) return nullptr;
    return todo[static_cast<std::size_t>(turn_++) % todo.size()];
}

void IdleNudge::Update() {
    World& w = world();
    if (w.pointerDownThisFrame() || w.pointerHeld() || !inPlay()) {
        idle_ = 0;
        return;
    }
    if (nudged_) return;
    idle_ += w.deltaTime();
    if (idle_ < idleSeconds) return;
    idle_ = 0;
    GameObject* g = glow.get();
    Glow* gl = g ? g->GetComponent<Glow>() : nullptr;
    if (!gl || gl->ActiveItem) return;  // the glow is already on something
    GameObject* item = pickItem();
    if (!item) return;
    gl->ActiveItem = ObjRef(item);
    nudged_ = ObjRef(item);
    if (auto* a = g->GetComponent<Animator>()) a->Play("Pulse");  // one beat from its start
    Log::write("idle nudge: " + item->name());
    StartRoutine("EndNudge", EndNudge());
}

Routine IdleNudge::EndNudge() {
    co_await WaitSeconds(pulseSeconds);
    // A child who took hold of the thing meanwhile keeps its glow until letting go, when the item itself
    // takes it back; whatever else a finger is on, the nudge ends once it is lifted.
    while (world().pointerHeld()) co_await NextFrame();
    GameObject* g = glow.get();
    if (Glow* gl = g ? g->GetComponent<Glow>() : nullptr; gl && nudged_ && gl->ActiveItem == nudged_) gl->ActiveItem = ObjRef();
    nudged_ = ObjRef();
}

}  // namespace tr
