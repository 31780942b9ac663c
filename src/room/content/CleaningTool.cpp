/*
 * Runs one cleaning tool from pick-up to return. OnBeginDrag lifts it out of its slot, OnDrag
 * moves it with the pointer, and OnEndDrag looks for marks carrying the tool's number. A hit fades
 * the dirt there, uses up one action per mark and starts CleanAndMoveBack; a miss lets
 * pointToRightTool ask another tool to show itself and starts MoveBack. A drag goes on only while
 * activeToolNo equals this tool's ToolNo, and both routines set it back to 0 on arrival. Start has
 * to run first, as it records the place and parent they return to.
 */
#include "room/content/CleaningTool.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Glide.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "room/content/Item.h"
#include "room/content/Rooms.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "state/RoomSceneFields.h"
#include "state/TutorialFields.h"

namespace tr {

namespace {
// Shares of the way left per glide step: quick to the dirt, slower home.
constexpr float kToDirtStep = 0.19999999f;
constexpr float kHomeStep = 0.099999994f;
// The slot's wiggle: three swings that die away, and the small picture's size on the mark (world units).
constexpr float kWiggleDegrees = 14.0f;
constexpr float kWiggleSwings = 3.0f;
constexpr float kWiggleSwell = 0.12f;
constexpr float kTipSize = 1.15f;
}  // namespace

std::array<ToolType, 3> CleaningTool::ReturnRoomTools(std::int32_t room) {
    if (const RoomInfo* r = rooms::info(room)) return r->tools;
    return {ToolType::none, ToolType::none, ToolType::none};
}

namespace {
// Compares the text with the name of each value from 0 to 7, so a ToolType above 7 is found only
// if this bound grows with it. An unknown name gives none.
ToolType parseTool(const std::string& s) {
    for (int i = 0; i <= 7; ++i)
        if (s == toString(static_cast<ToolType>(i))) return static_cast<ToolType>(i);
    return ToolType::none;
}
bool tutorialRunning() { return TutorialFields::bTutorial && GameData::TutorialShown == 0; }
}  // namespace

void CleaningTool::configure(const nlohmann::json& f, SceneLoader&) {
    toolType = parseTool(f.value("toolType", "none"));
    ToolNo = f.value("ToolNo", 0);
}

const MessageTable* CleaningTool::messages() const {
    static const MessageTable t = Messages<CleaningTool>().on("StartMoveBack", &CleaningTool::StartMoveBack).table();
    return &t;
}

void CleaningTool::Start() {
    bCleaning = false;
    bDrag = false;
    activeToolNo = 0;
    if (toolType == ToolType::duster || toolType == ToolType::sponge || toolType == ToolType::brush)
        gameObject().setAnchoredPosition({0, 0});
    else if (toolType == ToolType::broom)
        gameObject().setAnchoredPosition({48, 69});
    // Read after the anchored position is set above, because both routines home glide to this
    // point. Read earlier, it would send the tool back to where it stood before that.
    StartPosition = gameObject().position();
    StartParent = ObjRef(gameObject().parent());
    ActiveToolParent = ObjRef(world().Find("ActiveTool"));
    // The slot's size at rest. Wiggle scales from this value and not from the current one, so a
    // wiggle cut short and started anew does not make the slot grow.
    if (GameObject* s = slot()) slotScale_ = s->localScale();
}

// Sends a held tool home when time runs out, without waiting for the finger to lift. Clearing
// bDrag makes this happen once and not on every frame.
void CleaningTool::Update() {
    if (GameData::bOutOfTime && bDrag) {
        StartRoutine("MoveBack", MoveBack());
        bDrag = false;
    }
}

bool CleaningTool::handlesPointer(PointerKind k) const {
    return k == PointerKind::BeginDrag || k == PointerKind::Drag || k == PointerKind::EndDrag;
}

void CleaningTool::OnPointer(PointerKind k, const PointerEvent& e) {
    if (k == PointerKind::BeginDrag) OnBeginDrag(e);
    if (k == PointerKind::Drag) OnDrag(e);
    if (k == PointerKind::EndDrag) OnEndDrag(e);
}

bool CleaningTool::roomAcceptsInput() const {
    // The tool does not own its room: without one, either not joined yet or already gone, every
    // pick-up is refused.
    const auto room = room_.lock();
    return room && room->acceptsInput(RoomPlay::Touch::tool);
}

void CleaningTool::OnBeginDrag(const PointerEvent& e) {
    // Any drag begin lets go of the shared wipe flag, also one refused below; only a room out of time keeps it.
    if (GameData::bOutOfTime) return;
    bCleaning = false;
    // While the tutorial runs, just tool 1 can be lifted, and just in the step that asks for it.
    if (tutorialRunning() && !(ToolNo == 1 && TutorialFields::TutorialPhase == TourStep::tryDuster)) return;
    if (bIskoriscen || bDrag || !roomAcceptsInput()) return;
    // A tool still sliding home would be let go under the finger when it arrives and stay stuck.
    if (bMovingBack) return;
    if (auto* s = SoundManager::Instance(world())) s->Play_ToolClick();
    bDrag = true;
    // Keeps the gap between the tool's centre and the finger, so that the tool does not jump on
    // pick-up. A tool at x = 3 grabbed at x = 2.6 stays 0.4 to the right of the finger for the
    // whole drag.
    diffPos = gameObject().position() - world().ScreenToWorldPoint(e.x, e.y, 0);
    diffPos.z = 0;
    // Moves the tool out from under its slot's Mask, which would otherwise cut it off outside the
    // slot.
    gameObject().setParent(ActiveToolParent.get(), true);
    activeToolNo = ToolNo;
}

void CleaningTool::OnDrag(const PointerEvent& e) {
    if (bIskoriscen || !bDrag || activeToolNo != ToolNo) return;
    x = e.x;
    y = e.y;
    gameObject().setPosition(world().ScreenToWorldPoint(x, y, 100) + diffPos);
}

void CleaningTool::OnEndDrag(const PointerEvent& e) {
    if (GameData::bOutOfTime) {
        // Update may have started the way home already. MoveBack leaves when it finds bMovingBack
        // set, so two trips do not run together.
        StartRoutine("MoveBack", MoveBack());
        return;
    }
    if (bIskoriscen || !bDrag || activeToolNo != ToolNo) return;
    gameObject().setPosition(world().ScreenToWorldPoint(e.x, e.y, 100) + diffPos);
    gameObject().setLocalScale({1, 1, 1});
    bDrag = false;
    const Vec3 p = gameObject().position();
    // Tool 2 looks for "Tool2Interact" within 0.5 of where the tool itself is, not the finger.
    // Every mark found is cleaned by the one drop.
    const auto hits = world().OverlapCircleAll({p.x, p.y}, 0.5f, "Tool" + std::to_string(ToolNo) + "Interact");
    if (hits.empty()) {
        if (auto* s = SoundManager::Instance(world())) s->Play_Error();
        pointToRightTool({p.x, p.y});
        StartRoutine("MoveBack", MoveBack());
        return;
    }
    // Each hit overwrites this, so with several marks the stroke is made at the last one in the
    // list.
    Vec3 target;
    for (Collider2D* hit : hits) {
        target = hit->gameObject().position();
        if (auto* dirt = hit->gameObject().GetComponent<Item>()) dirt->FadeOut_CleaningTool();
        // Tool numbers start at 1 and the array at 0, so tool 1 uses entry 0. With 2 actions left,
        // a drop on two marks counts 1, then 0, and the tool is used up; OnBeginDrag then refuses
        // it.
        auto& left = RoomSceneFields::ToolActionsLeft[static_cast<std::size_t>(ToolNo - 1)];
        left -= 1;
        if (left < 1) bIskoriscen = true;
    }
    // The trigger is set before CleanAndMoveBack starts, since that routine later reads the length
    // of the running animation to know how long to stay.
    if (GameObject* first = gameObject().child(0))
        if (auto* anim = first->GetComponent<Animator>()) {
            if (toolType == ToolType::sponge) anim->SetTrigger("tUpDownClean");
            if (toolType == ToolType::brush) anim->SetTrigger("tLeftRightClean");
            if (toolType == ToolType::duster) anim->SetTrigger("tDusterClean");
        }
    if (toolType == ToolType::brush) target.y += 0.3f;
    if (toolType == ToolType::duster) target.x -= 0.2f;
    StartRoutine("CleanAndMoveBack", CleanAndMoveBack(target));
    if (tutorialRunning() && TutorialFields::TutorialPhase == TourStep::tryDuster)
        TutorialFields::TutorialPhase = TourStep::dusterDone;
}

void CleaningTool::pointToRightTool(Vec2 at) {
    // The nearest mark of another tool under the drop; one per drop however many lie there.
    Collider2D* nearest = nullptr;
    int nearestSlot = 0;
    float best = 0;
    for (int k = 1; k <= 3; ++k) {
        if (k == ToolNo) continue;
        for (Collider2D* c : world().OverlapCircleAll(at, 0.5f, "Tool" + std::to_string(k) + "Interact")) {
            const Vec3 m = c->gameObject().position();
            // Squared distance is enough for comparing: offsets of 0.3 and 0.4 give 0.25. On a tie
            // the mark found first stays, which favours the lower tool number.
            const float d = (m.x - at.x) * (m.x - at.x) + (m.y - at.y) * (m.y - at.y);
            if (!nearest || d < best) {
                nearest = c;
                nearestSlot = k;
                best = d;
            }
        }
    }
    if (!nearest) return;
    // Slot 2 is held by "Tool02Mask"; the first child there with a CleaningTool answers. If the
    // holder or the tool is missing, the drop simply gets no hint.
    GameObject* holder = world().Find("Tool0" + std::to_string(nearestSlot) + "Mask");
    if (!holder) return;
    for (const auto& ch : holder->children())
        if (auto* right = ch->GetComponent<CleaningTool>()) {
            right->ShowYourself(nearest->gameObject());
            return;
        }
}

// The tool's home parent is the mask, and the slot is the mask's parent. Reading it through
// StartParent works even while the tool hangs under ActiveTool.
GameObject* CleaningTool::slot() const {
    GameObject* mask = StartParent.get();
    return mask ? mask->parent() : nullptr;
}

void CleaningTool::ShowYourself(GameObject& mark) {
    Log::write(std::string("right tool: ") + toString(toolType) + " for " + mark.name());
    // The running wiggle ends first; two at once would both write the slot's turn and scale on
    // each frame.
    StopRoutine("Wiggle");
    StartRoutine("Wiggle", Wiggle());
    // One picture at a time: a new wrong drop moves it to the new mark.
    if (GameObject* old = tip_.get()) world().Destroy(old);
    GameObject& tip = world().createObject("RightToolTip");
    const Vec3 m = mark.position();
    tip.setPosition({m.x, m.y, m.z});
    auto& sr = tip.addComponent<SpriteRenderer>();
    sr.sprite = std::string("tools/tip_") + toString(toolType) + ".svg";
    sr.size = {kTipSize, kTipSize};
    sr.sortingLayerName = "MOVE";
    sr.sortingOrder = 50;
    tip_ = ObjRef(&tip);
    StopRoutine("ShowTip");
    StartRoutine("ShowTip", ShowTip(tip_));
}

Routine CleaningTool::Wiggle() {
    GameObject* s = slot();
    if (!s) co_return;
    const ObjRef ref(s);
    const double t0 = world().time();
    for (;;) {
        GameObject* o = ref.get();
        if (!o) co_return;
        const float t = static_cast<float>(world().time() - t0) / kWiggleSeconds;
        if (t >= 1) break;
        // The swing shrinks as t goes from 0 to 1. At t = 1/12 the sine is at its first peak and
        // the turn is 14 * 11/12, about 12.8 degrees; the swell below peaks at t = 0.5 with 1.12
        // times the resting scale.
        o->setLocalRotation(kWiggleDegrees * (1 - t) * std::sin(2 * std::numbers::pi_v<float> * kWiggleSwings * t));
        o->setLocalScale(slotScale_ * (1 + kWiggleSwell * std::sin(std::numbers::pi_v<float> * t)));
        co_await NextFrame();
    }
    // The last frame drawn falls short of t = 1, so the exact resting pose is put back here.
    if (GameObject* o = ref.get()) {
        o->setLocalRotation(0);
        o->setLocalScale(slotScale_);
    }
}

Routine CleaningTool::ShowTip(ObjRef tip) {
    // Pops up, stays, then fades in its last third.
    const double t0 = world().time();
    for (;;) {
        GameObject* o = tip.get();
        if (!o) co_return;
        const float t = static_cast<float>(world().time() - t0);
        if (t >= kTipSeconds) break;
        // Grows from 0.6 to full size in 0.15 s: 0.8 at 0.075 s, then held at 1. The alpha below
        // stays at 1 until 1.0 s, is 0.5 at 1.25 s and reaches 0 at 1.5 s.
        const float pop = std::min(1.0f, 0.6f + t / 0.15f * 0.4f);
        o->setLocalScale({pop, pop, 1});
        if (auto* sr = o->GetComponent<SpriteRenderer>())
            sr->color.a = std::clamp((kTipSeconds - t) / (kTipSeconds / 3), 0.0f, 1.0f);
        co_await NextFrame();
    }
    if (GameObject* o = tip.get()) world().Destroy(o);
}

// Switches off the mask and its picture while the tool glides home. The tool is a child of the
// mask again by then and would be cut off until it was inside the slot.
void CleaningTool::setSlotVisible(bool on) {
    if (GameObject* slot = StartParent.get()) {
        if (auto* m = slot->GetComponent<Mask>()) m->setEnabled(on);
        if (auto* i = slot->GetComponent<Image>()) i->setEnabled(on);
    }
}

void CleaningTool::StartMoveBack() { StartRoutine("MoveBack", MoveBack()); }

Routine CleaningTool::CleanAndMoveBack(Vec3 poz2) {
    RoomSceneFields::bTaskAnim = true;
    bCleaning = true;
    co_await GlideTo(gameObject(), poz2, kToDirtStep);
    // These two waits give the animator time to enter the state that OnEndDrag triggered; the
    // length read below should be that of the stroke.
    co_await WaitSeconds(0.1);
    co_await EndOfFrame();
    float length = 0;
    if (GameObject* first = gameObject().child(0))
        if (auto* anim = first->GetComponent<Animator>()) length = anim->currentStateLength();
    co_await WaitSeconds(length);
    gameObject().setParent(StartParent.get(), true);
    setSlotVisible(false);
    co_await EndOfFrame();
    co_await GlideTo(gameObject(), StartPosition, kHomeStep);
    gameObject().setPosition(StartPosition);
    setSlotVisible(true);
    activeToolNo = 0;
    // A used-up tool gets the "toolInactive" picture of its slot's parent switched on, once it is
    // back in place.
    if (bIskoriscen)
        if (GameObject* slot = StartParent.get(); slot && slot->parent())
            if (GameObject* inactive = slot->parent()->FindChild("toolInactive"))
                if (auto* img = inactive->GetComponent<Image>()) img->setEnabled(true);
    // bCleaning stays up for half a second after the return, so the whole trip and this pause
    // count as cleaning unless a new drag begin clears it.
    co_await WaitSeconds(0.5);
    bCleaning = false;
}

Routine CleaningTool::MoveBack() {
    co_await EndOfFrame();
    // Tested after the wait, so of two calls made in one frame the second finds the flag set by
    // the first and leaves. Until arrival the flag also makes OnBeginDrag refuse the tool.
    if (bMovingBack) co_return;
    bMovingBack = true;
    gameObject().setParent(StartParent.get(), true);
    setSlotVisible(false);
    co_await EndOfFrame();
    co_await GlideTo(gameObject(), StartPosition, kHomeStep);
    gameObject().setPosition(StartPosition);
    setSlotVisible(true);
    activeToolNo = 0;
    bMovingBack = false;
}

}  // namespace tr
