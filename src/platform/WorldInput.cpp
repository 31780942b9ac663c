// World's input dispatch: raw pointer and touch events queued from the window, then handed to the
// components under the pointer (press, click, drag, hover) in the order the scene is drawn.
#include <exception>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/World.h"

namespace tr {

// Events wait in a queue until runFrame drains it in arrival order, before the start and update
// steps, so handlers run inside the frame. dispatchPointer turns each one into component calls:
// handlerFor picks the receiving object and deliver calls its components. A press fixes its down,
// click and drag targets, and later moves and the release work from those, whatever lies under the
// pointer by then. Moves, releases and cancels rely on pressed_, which a press sets and a release
// or cancel clears.
void World::queuePointer(PlatformEvent::Kind kind, float x, float y) { pointerQueue_.push_back({kind, x, y}); }

void World::queueInput(const PlatformEvent& e) {
    if (!e.touch) return queuePointer(e.kind, e.x, e.y);
    fingers_.moveThreshold = dragThreshold;  // resting means the same as "not dragging yet"
    fingerSteps_.clear();
    fingers_.feed(e, fingerSteps_);
    for (const auto& s : fingerSteps_) queuePointer(s.kind, s.x, s.y);
}

// Climbs from o through its parents and returns the nearest object with an active, enabled
// component that takes k. A press on a plain label inside a button thus reaches the button. A null
// o gives null.
GameObject* World::handlerFor(GameObject* o, PointerKind k) const {
    for (; o; o = o->parent())
        for (auto& c : o->components())
            if (c->isActiveAndEnabled() && c->handlesPointer(k)) return o;
    return nullptr;
}

void World::deliver(GameObject* o, PointerKind k, const PointerEvent& e) {
    if (!o || o->destroyed()) return;
    // Handlers run on a copy of the list, because one that adds a component could reallocate the
    // object's own vector during the walk.
    std::vector<Component*> cs;
    for (auto& c : o->components()) cs.push_back(c.get());
    for (Component* c : cs)
        if (c->isActiveAndEnabled() && c->handlesPointer(k)) {
            try {
                c->OnPointer(k, e);
            } catch (const std::exception& ex) {
                Log::warn(std::string(c->typeName()) + " on " + o->path() + " failed on a touch: " + ex.what());
            }
        }
}

void World::dispatchPointer(PlatformEvent::Kind kind, float x, float y) {
    pointer_ = {x, y};
    const PointerEvent ev{x, y};
    using K = PlatformEvent::Kind;
    if (kind == K::PointerDown) {
        if (pressed_) return;  // one touch at a time
        pressed_ = true;
        downThisFrame_ = true;
        dragging_ = false;
        pressPos_ = {x, y};
        GameObject* hit = hitTest(x, y);
        hoverObj_ = hit;
        // Each target is looked up separately, so a button can take the press while a parent takes
        // the drag.
        pressObj_ = handlerFor(hit, PointerKind::Down);
        clickObj_ = handlerFor(hit, PointerKind::Click);
        dragObj_ = handlerFor(hit, PointerKind::BeginDrag);
        deliver(pressObj_.get(), PointerKind::Down, ev);
    } else if (kind == K::PointerMove) {
        GameObject* hit = hitTest(x, y);
        if (GameObject* old = hoverObj_.get(); old && old != hit)
            deliver(handlerFor(old, PointerKind::Exit), PointerKind::Exit, ev);
        hoverObj_ = hit;
        if (!pressed_) return;
        if (!dragging_ && dragObj_) {
            const float dx = x - pressPos_.x, dy = y - pressPos_.y;
            // Squared lengths avoid a root: with a threshold of 10, a move of (6, 8) gives 100 >=
            // 100 and starts the drag.
            if (dx * dx + dy * dy >= dragThreshold * dragThreshold) {
                dragging_ = true;
                deliver(dragObj_.get(), PointerKind::BeginDrag, ev);
            }
        }
        // The move that crosses the threshold delivers BeginDrag and then Drag.
        if (dragging_) deliver(handlerFor(dragObj_.get(), PointerKind::Drag), PointerKind::Drag, ev);
    } else if (kind == K::PointerCancel) {
        // The press was taken by another finger: it lets go without a tap.
        if (!pressed_) return;
        deliver(pressObj_.get(), PointerKind::Up, ev);
        if (dragging_) deliver(handlerFor(dragObj_.get(), PointerKind::EndDrag), PointerKind::EndDrag, ev);
        pressed_ = dragging_ = false;
        upThisFrame_ = true;
        pressObj_ = clickObj_ = dragObj_ = ObjRef{};
    } else if (kind == K::PointerUp) {
        if (!pressed_) return;
        // Taken before Up is delivered, so objects that an Up handler moves or hides don't change
        // what the release hit.
        GameObject* hit = hitTest(x, y);
        deliver(pressObj_.get(), PointerKind::Up, ev);
        if (dragging_) {
            deliver(handlerFor(dragObj_.get(), PointerKind::EndDrag), PointerKind::EndDrag, ev);
        } else if (GameObject* c = clickObj_.get(); c && handlerFor(hit, PointerKind::Click) == c) {
            // A click needs a release that resolves to the same click target as the press, with no
            // drag begun in between.
            deliver(c, PointerKind::Click, ev);
        }
        pressed_ = dragging_ = false;
        upThisFrame_ = true;
        pressObj_ = clickObj_ = dragObj_ = ObjRef{};
    }
}

}  // namespace tr
