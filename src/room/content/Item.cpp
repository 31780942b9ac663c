/*
 * Carries out the task of one room object: a tap turns it, swaps its picture or erases it, a drag
 * moves it to its place or into the trash, and a cleaning tool fades it. OnTap and the drag
 * handlers check the room, the tutorial and what the item depends on, then start a routine that
 * animates the change. The routines raise bCleaning while they work, and taskReport tells
 * listeners that the task is done. A wrong drop, or time running out in mid-drag, ends in
 * MoveBack. Placed items are noted in their holder, whose own tap may depend on them.
 */
#include "room/content/Item.h"

#include "platform/Components.h"
#include "platform/Glide.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "room/content/ParticlesController.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "state/RoomSceneFields.h"
#include "state/TutorialFields.h"

namespace tr {

namespace {
// Weight steps of the glides, as single-precision constants: ten and five steps reach 1.
constexpr float kSnapStep = 0.099999994f;

void toolClick(World& w) {
    if (auto* s = SoundManager::Instance(w)) s->Play_ToolClick();
}
void errorSound(World& w) {
    if (auto* s = SoundManager::Instance(w)) s->Play_Error();
}
bool tutorialRunning() { return TutorialFields::bTutorial && GameData::TutorialShown == 0; }
}  // namespace

SpriteRenderer* Item::sprite() const { return gameObject().GetComponent<SpriteRenderer>(); }
Collider2D* Item::collider() const { return gameObject().GetComponent<Collider2D>(); }

// Lists the methods that can be called by name. Such calls skip OnTap, so its checks on the room,
// the tutorial and bTaskCompleted do not apply to them.
const MessageTable* Item::messages() const {
    static const MessageTable t = Messages<Item>()
                                      .on("FadeOut_CleaningTool", &Item::FadeOut_CleaningTool)
                                      .on("Rotate", &Item::Rotate)
                                      .on("ChangeSprite", &Item::ChangeSprite)
                                      .on("EraseSprite", &Item::EraseSprite)
                                      .on("SetGlow", &Item::SetGlow)
                                      .on("ReleaseGlow", &Item::ReleaseGlow)
                                      .table();
    return &t;
}

void Item::Start() {
    bCleaning = false;
    // Kept for finishSorting, because a drag overwrites the renderer's order with 10.
    if (auto* s = sprite()) sortingOrder = s->sortingOrder;
}

bool Item::handlesPointer(PointerKind k) const {
    return k == PointerKind::Click || k == PointerKind::BeginDrag || k == PointerKind::Drag || k == PointerKind::EndDrag;
}

void Item::OnPointer(PointerKind k, const PointerEvent& e) {
    switch (k) {
        case PointerKind::Click: OnTap(); break;
        case PointerKind::BeginDrag: OnBeginDrag(e); break;
        case PointerKind::Drag: OnDrag(e); break;
        case PointerKind::EndDrag: OnEndDrag(e); break;
        default: break;
    }
}

// ---------------------------------------------------------------- taps

void Item::OnTap() {
    // During the tutorial the room is asked about a tourStep touch instead of an item touch, so it
    // can answer the two differently.
    if (bTaskCompleted || !roomAcceptsInput(tutorialRunning() ? RoomPlay::Touch::tourStep : RoomPlay::Touch::item)) return;
    if (tutorialRunning()) {
        // Only the tap the tutorial is showing.
        GameObject* f2 = TutorialFields::Instance ? TutorialFields::Instance->F2Start.get() : nullptr;
        // The expected item is the first child of F2Start, matched by name. Any other tap ends at
        // the return below without a sound.
        if (TutorialFields::TutorialPhase == TourStep::tryTap && itemActionType == ItemActionType::changeSprite && f2 &&
            f2->childCount() > 0 && f2->child(0)->name() == gameObject().name()) {
            TutorialFields::TutorialPhase = TourStep::tapDone;
            ChangeSprite();
            toolClick(world());
        }
        return;
    }
    // The click for a turn is played here, while ChangeSprite and EraseSprite play their own,
    // since they may refuse the tap with the error sound instead. Items that are dragged do
    // nothing on a tap.
    switch (itemActionType) {
        case ItemActionType::rotate:
            Rotate();
            toolClick(world());
            break;
        case ItemActionType::changeSprite: ChangeSprite(); break;
        case ItemActionType::eraseSprite: EraseSprite(); break;
        default: break;
    }
}

bool Item::roomAcceptsInput(RoomPlay::Touch who) const {
    const auto room = room_.lock();
    return room && room->acceptsInput(who);
}

// Tells the room that a task is about to finish. The routines call this before they animate and
// taskReport afterwards, so the room hears of it ahead of the taskDone listeners.
void Item::lastTaskPause() {
    if (const auto room = room_.lock()) room->taskFinishing();
}

void Item::taskReport() { taskDone.emit(gameObject().position()); }

// Checks that everything named in DepnedentItemsList is in place; an empty list is met at once.
// For a swap, each name must stand in ContainingItemsList, which holderBookkeeping fills: "cup" is
// met by "cup;book;". Otherwise each name must belong to a child that is not destroyed.
bool Item::dependenciesMet(bool forSwap) const {
    if (DepnedentItemsList.empty()) return true;
    for (const std::string& name : splitList(DepnedentItemsList, false)) {
        if (forSwap) {
            if (ContainingItemsList.find(name + ";") == std::string::npos) return false;
        } else {
            bool found = false;
            for (const auto& ch : gameObject().children())
                if (ch->name() == name && !ch->destroyed()) found = true;
            if (!found) return false;
        }
    }
    return true;
}

void Item::SetGlow() {
    if (const auto room = room_.lock())
        if (Glow* glow = room->glow()) glow->ActiveItem = ObjRef(&gameObject());
}

// Clears the glow whichever item it was on, so it belongs at the end of this item's own action.
void Item::ReleaseGlow() {
    if (const auto room = room_.lock())
        if (Glow* glow = room->glow()) glow->ActiveItem = ObjRef();
}

void Item::Rotate() {
    // Keeps a second call, for instance by message, from starting another turn.
    if (bRotated) return;
    bRotated = true;
    StartRoutine("RotateSprite", RotateSprite(0.05f, 0.2f));
}

Routine Item::RotateSprite(float waitTime, float rotateTime) {
    bTaskCompleted = true;
    RoomSceneFields::bTaskAnim = true;
    bCleaning = true;
    SetGlow();
    lastTaskPause();
    co_await WaitSeconds(waitTime);
    const float from = startRotation, to = endRotation;
    float t = 0;
    int i = 0;
    // t is the share of the turn done. With frames of 0.03 s and a rotateTime of 0.2 s it grows by
    // 0.15, so the seventh frame passes 1 and ends the loop. The limit of 1000 steps ends it even
    // if time stands still and t does not grow.
    while (!(i >= 1000 || t > 1)) {
        ++i;
        t += world().deltaTime() / rotateTime;
        co_await EndOfFrame();
        gameObject().setRotation(blendRotation(from, to, t));
    }
    taskReport();
    // The collider and the component go off once the turn is reported, so the finished item takes
    // no more touches.
    if (auto* c = collider()) c->setEnabled(false);
    setEnabled(false);
    ReleaseGlow();
    co_await WaitSeconds(0.5);
    bCleaning = false;
}

// Puts a new object under the end anchor and hides this one. Nothing is created when a dependency
// is missing, which plays the error sound, or when there is no anchor, which is just logged.
void Item::ChangeSprite() {
    if (!dependenciesMet(true)) {
        errorSound(world());
        return;
    }
    lastTaskPause();
    GameObject* end = EndPosition.get();
    if (!end) {
        Log::write("item " + gameObject().name() + " has no end anchor");
        return;
    }
    // In room 3, an item whose tidied name is "lamp" loads "Items/Room3/lamp". The prefab must
    // exist under that name.
    const std::string path = "Items/Room" + std::to_string(RoomSceneFields::selectedRoom) + "/" + tidyName(gameObject().name());
    GameObject& variant = world().Instantiate(path);
    end->setLocalScale({1, 1, 1});
    variant.setParent(end);
    variant.setLocalPosition({0, 0, 0});
    gameObject().setLocalScale(gameObject().localScale() * endScaleFactor);
    variant.setLocalScale(gameObject().localScale() * endScaleFactor);
    variant.setLocalRotation(variant.localRotation() + endRotation);
    // The new object is there to be seen: without its collider and Item it cannot be tapped or
    // dragged as a task of its own.
    if (auto* c = variant.GetComponent<Collider2D>()) c->setEnabled(false);
    if (auto* it = variant.GetComponent<Item>()) it->setEnabled(false);
    bTaskCompleted = true;
    RoomSceneFields::bTaskAnim = true;
    taskReport();
    toolClick(world());
    StartRoutine("CiscenjeJeUToku", CiscenjeJeUToku());
    if (auto* s = sprite()) s->setEnabled(false);
}

// Lets the hidden original live for half a second so that it can lower bCleaning itself, and then
// removes it. An item whose sprite is enabled at that point stays.
Routine Item::CiscenjeJeUToku() {
    bCleaning = true;
    co_await WaitSeconds(0.5);
    bCleaning = false;
    if (auto* s = sprite(); s && !s->enabled()) world().Destroy(&gameObject());
}

void Item::EraseSprite() {
    if (!dependenciesMet(false)) {
        errorSound(world());
        return;
    }
    toolClick(world());
    bTaskCompleted = true;
    RoomSceneFields::bTaskAnim = true;
    SetGlow();
    // Switched off before the fade starts, so a second tap cannot reach the item while it
    // disappears.
    if (auto* c = collider()) c->setEnabled(false);
    StartRoutine("FadeOutSprite", FadeOutSprite(0, 1));
}

// Called by CleaningTool for each mark it was dropped on. The fade starts 0.3 s later, while the
// tool is travelling to the dirt, and the disabled collider keeps the fading item from being
// touched again.
void Item::FadeOut_CleaningTool() {
    if (auto* c = collider()) c->setEnabled(false);
    StartRoutine("FadeOutSprite", FadeOutSprite(0.3f, 1));
}

Routine Item::FadeOutSprite(float waitTime, float fadeTime) {
    bCleaning = true;
    lastTaskPause();
    co_await WaitSeconds(waitTime);
    // Direct children with a sprite fade along with the item. They are held as references and
    // looked up on each step, since one may be destroyed during the waits.
    std::vector<ObjRef> kids;
    for (const auto& ch : gameObject().children())
        if (ch->GetComponent<SpriteRenderer>()) kids.emplace_back(ch.get());
    // Alpha lost per 0.05 s step. A fadeTime of 1 gives 0.05, about 20 steps in one second; 0.2
    // gives 0.25, about 4 steps.
    const float step = 0.05f / fadeTime;
    while (sprite() && sprite()->color.a > 0) {
        co_await WaitSeconds(0.05);
        const float a = sprite()->color.a - step;
        sprite()->color = {1, 1, 1, a};
        for (const ObjRef& k : kids)
            if (GameObject* o = k.get())
                if (auto* s = o->GetComponent<SpriteRenderer>()) s->color = {1, 1, 1, a};
    }
    taskReport();
    ReleaseGlow();
    co_await WaitSeconds(0.5);
    bCleaning = false;
    // Comes last, as the routine works on this item's own fields until here.
    world().Destroy(&gameObject());
}

// ---------------------------------------------------------------- drags

void Item::OnBeginDrag(const PointerEvent& e) {
    // An item on its way back is refused, because MoveBack would go on moving it under the finger.
    if (bTaskCompleted || bMovingBack || !roomAcceptsInput()) return;
    if (tutorialRunning()) {
        GameObject* f3 = TutorialFields::Instance ? TutorialFields::Instance->F3Start.get() : nullptr;
        // In the tutorial the item can be dragged just in its own step, and it must be the sole
        // child of F3Start, matched by name.
        if (!(TutorialFields::TutorialPhase == TourStep::tryDrag && f3 && f3->childCount() == 1 &&
              f3->child(0)->name() == gameObject().name()))
            return;
    }
    toolClick(world());
    if (itemActionType == ItemActionType::move || itemActionType == ItemActionType::moveAndChangeSprite ||
        itemActionType == ItemActionType::dispose) {
        bCleaning = false;
        bDrag = true;
        // The limits follow the screen's top-left corner, wherever a resize has put it.
        if (GameObject* border = world().Find("TopLeftBorder")) {
            TopBorder = border->position().y;
            LeftBorder = border->position().x;
        }
        const Vec3 p = world().ScreenToWorldPoint(e.x, e.y, 0);
        // The gap between item and finger, added back in OnDrag so that the item does not jump to
        // the finger.
        diffPos = gameObject().position() - p;
        diffPos.z = 0;
        if (auto* s = sprite()) {
            // Brings the item in front while it is held; finishSorting undoes both settings.
            s->sortingOrder = 10;
            s->sortingLayerName = "MOVE";
        }
        SetGlow();
    }
}

void Item::OnDrag(const PointerEvent& e) {
    if (bTaskCompleted || GameData::bOutOfTime || !bDrag) return;
    x = e.x;
    y = e.y;
    const Vec3 p = world().ScreenToWorldPoint(x, y, 100) + diffPos;
    // Limits the item on the left and at the top, leaving right and bottom free. With LeftBorder
    // -5 and TopBorder 4, a finger leading to (-6, 4.5) leaves the item at (-5, 4).
    gameObject().setPosition({std::max(p.x, LeftBorder), std::min(p.y, TopBorder), 0});
}

// Starts the way home when time runs out in mid-drag. OnEndDrag does nothing once time is up, so
// this is what brings the item back.
void Item::Update() {
    if (GameData::bOutOfTime && bDrag) {
        StartRoutine("MoveBack", MoveBack());
        bDrag = false;
    }
}

void Item::OnEndDrag(const PointerEvent&) {
    if (bTaskCompleted || GameData::bOutOfTime || !bDrag) return;
    bDrag = false;
    const Vec3 here = gameObject().position();
    auto refuse = [&] {
        errorSound(world());
        StartRoutine("MoveBack", MoveBack());
    };
    if (itemActionType == ItemActionType::dispose) {
        // Any trash within 0.5 of the item's centre takes it, and it fades in about 0.2 s.
        if (!world().OverlapCircleAll({here.x, here.y}, 0.5f, "Trash").empty()) {
            if (auto* c = collider()) c->setEnabled(false);
            StartRoutine("FadeOutSprite", FadeOutSprite(0, 0.2f));
        } else {
            refuse();
        }
        return;
    }
    if (itemActionType != ItemActionType::move && itemActionType != ItemActionType::moveAndChangeSprite) return;
    GameObject* end = EndPosition.get();
    // A place counts when it has no child yet and lies nearer than SnapItemOffset.
    if (end && end->childCount() == 0 && distance(here, end->position()) < SnapItemOffset) {
        // An item that belongs in a holder needs that holder in the world. Without it the drop is
        // refused even at the right place, and the alternatives are not tried.
        if (!itemHolder.empty() && !world().Find(itemHolder)) {
            refuse();
            return;
        }
        StartRoutine("SnapToPosition", SnapToPosition());
        if (TutorialFields::TutorialPhase == TourStep::tryDrag) TutorialFields::TutorialPhase = TourStep::dragDone;
        return;
    }
    if (alternativeEndPositions.empty()) {
        refuse();
        return;
    }
    const auto prefabs = splitList(alternativePrefabsName, false);
    // The first free place in reach wins by list order, even if a later one is nearer. Its prefab
    // name is taken from the same index; if that list is shorter, the name stays empty and
    // SnapToPosition uses the item's own.
    for (std::size_t i = 0; i < alternativeEndPositions.size(); ++i) {
        GameObject* alt = alternativeEndPositions[i].get();
        if (alt && alt->childCount() == 0 && distance(here, alt->position()) < SnapItemOffset) {
            // SnapToPosition reads its goal from EndPosition, so the chosen alternative replaces
            // the usual place before it starts.
            EndPosition = alternativeEndPositions[i];
            selectedAltPrefabName = i < prefabs.size() ? prefabs[i] : "";
            StartRoutine("SnapToPosition", SnapToPosition());
            return;
        }
    }
    refuse();
}

void Item::finishSorting() {
    if (auto* s = sprite()) {
        s->sortingOrder = sortingOrder;
        s->sortingLayerName = "Default";
    }
}

// Adds this item's tidied name and a ";" to the holder's list, the form that dependenciesMet
// searches for. The name is this item's even when `placed` is a new object. With
// destroyWithItemHolder set, the placed object also becomes a child of the holder.
void Item::holderBookkeeping(GameObject& placed) {
    if (itemHolder.empty()) return;
    GameObject* holder = world().Find(itemHolder);
    if (!holder) return;
    if (destroyWithItemHolder) placed.setParent(holder, true);
    if (auto* h = holder->GetComponent<Item>()) h->ContainingItemsList += tidyName(gameObject().name()) + ";";
}

Routine Item::SnapToPosition() {
    bCleaning = true;
    // Set before the first wait, so the item cannot be picked up again while it glides.
    bTaskCompleted = true;
    RoomSceneFields::bTaskAnim = true;
    lastTaskPause();
    co_await EndOfFrame();
    // The goal is a function, so it can give the anchor's current place, or nothing if the anchor
    // has gone. The anchor is looked up once more after the glide for the same reason.
    co_await Glide(
        gameObject(),
        [this]() -> std::optional<Vec3> {
            if (GameObject* end = EndPosition.get()) return end->position();
            return std::nullopt;
        },
        kSnapStep);
    GameObject* end = EndPosition.get();
    if (!end) co_return;
    gameObject().setPosition(end->position());
    taskReport();
    // Here the item is replaced: a new object takes the place and this one is destroyed. The
    // holder's list is updated first, as it needs this item's name, and bCleaning is lowered
    // without the usual pause.
    if (itemActionType == ItemActionType::moveAndChangeSprite) {
        const std::string name = !selectedAltPrefabName.empty() ? selectedAltPrefabName : tidyName(gameObject().name());
        GameObject& variant = world().Instantiate("Items/Room" + std::to_string(RoomSceneFields::selectedRoom) + "/" + name);
        end->setLocalScale({1, 1, 1});
        variant.setParent(end);
        variant.setLocalPosition({0, 0, 0});
        variant.setLocalScale(gameObject().localScale() * endScaleFactor);
        variant.setLocalRotation(variant.localRotation() + endRotation);
        if (auto* c = variant.GetComponent<Collider2D>()) c->setEnabled(false);
        if (auto* it = variant.GetComponent<Item>()) it->setEnabled(false);
        holderBookkeeping(variant);
        if (auto* s = sprite()) s->setEnabled(false);
        bCleaning = false;
        ReleaseGlow();
        world().Destroy(&gameObject());
        co_return;
    }
    // The anchor's scale is set to 1 before the item becomes its child, so the item's final size
    // comes from its own scale times endScaleFactor.
    end->setLocalScale({1, 1, 1});
    gameObject().setParent(end);
    gameObject().setLocalPosition({0, 0, 0});
    finishSorting();
    gameObject().setRotation(endRotation);
    gameObject().setLocalScale(gameObject().localScale() * endScaleFactor);
    if (auto* c = collider()) c->setEnabled(false);
    setEnabled(false);
    holderBookkeeping(gameObject());
    ReleaseGlow();
    co_await WaitSeconds(0.5);
    bCleaning = false;
}

Routine Item::MoveBack() {
    // A second call leaves here, so one trip home runs at a time.
    if (bMovingBack) co_return;
    bMovingBack = true;
    co_await EndOfFrame();
    ReleaseGlow();
    co_await GlideTo(gameObject(), StartPosition, kSnapStep);
    gameObject().setPosition(StartPosition);
    // The drawing order is restored on arrival, which keeps the item in front of the room during
    // its way back.
    finishSorting();
    bMovingBack = false;
}

}  // namespace tr
