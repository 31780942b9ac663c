/*
 * Runs the scene tree: it wakes and switches objects, steps the routines and timers of components,
 * delivers operations by name and works out where each object stands. Activity, placement and
 * rectangle size all depend on the parent, so they are found by walking up the tree. Of these,
 * activity is cached, and a change of flag or parent must clear the cache for the whole subtree.
 * The world is told of new objects, new components and activity changes. A component must be
 * attached before it starts a routine or a timer, since both reach the world through its object.
 */
#include "platform/Object.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace tr {

// ---------------------------------------------------------------- arguments

int argInt(const Arg& a) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    // The fraction is cut off: 2.9 gives 2 and -2.9 gives -2.
    if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
    if (auto* s = std::get_if<std::string>(&a)) {
        try {
            // Reads a leading number, so "12px" gives 12. Text without one, or a number out of
            // range, throws and ends up as 0.
            return std::stoi(*s);
        } catch (...) {
            return 0;
        }
    }
    return 0;
}
float argFloat(const Arg& a) {
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    if (auto* s = std::get_if<std::string>(&a)) {
        try {
            return std::stof(*s);
        } catch (...) {
            return 0;
        }
    }
    return 0;
}
std::string argString(const Arg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
    // Writes six decimals: 1.5 becomes "1.500000".
    if (auto* f = std::get_if<float>(&a)) return std::to_string(*f);
    return "";
}
Vec3 argVec3(const Arg& a) {
    if (auto* v = std::get_if<Vec3>(&a)) return *v;
    return {};
}

void Routine::promise_type::unhandled_exception() {
    try {
        // Throws the current exception again so that the handlers below can tell its type. Neither
        // handler lets it out, so a failing routine does not unwind through the code that resumed
        // it.
        throw;
    } catch (const std::exception& e) {
        Log::warn(std::string("a timed routine failed: ") + e.what());
    } catch (...) {
        Log::write("a timed routine failed");
    }
}

// ---------------------------------------------------------------- ObjRef

ObjRef::ObjRef(GameObject* o) {
    if (o) {
        world_ = &o->world();
        id_ = o->id();
    }
}
// Asks the world by id on each call, so a result should not be kept across frames in place of the
// handle.
GameObject* ObjRef::get() const { return world_ ? world_->lookup(id_) : nullptr; }

// ---------------------------------------------------------------- Component

Component::~Component() = default;

World& Component::world() const { return object_->world(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (object_) object_->world().noteActivityChange();  // a start may be due now
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && !object_->destroyed() && object_->activeInHierarchy();
}

// Returns false when the component has no table or the table lacks this name. Handlers built by
// Messages cast the component to their own class without a check, so messages() must return the
// table made for that very class.
bool Component::invoke(const std::string& op, const Arg& arg) {
    const MessageTable* t = messages();
    if (!t) return false;
    auto it = t->find(op);
    if (it == t->end()) return false;
    it->second(*this, arg);
    return true;
}

void Component::configure(const nlohmann::json&, SceneLoader&) {}

void Component::StartRoutine(const std::string& name, Routine r) {
    if (!r.valid() || destroyed_) return;
    if (!object_->activeInHierarchy()) {
        Log::write("Coroutine '" + name + "' couldn't be started because the the game object '" + object_->name() +
                   "' is inactive!");
        return;
    }
    // Registers once per component: the flag is shared with InvokeRepeating, so whichever comes
    // first does it.
    if (!routineOwner_) {
        routineOwner_ = true;
        world().registerRoutineOwner(this);
    }
    auto e = std::make_unique<RoutineEntry>();
    e->name = name;
    e->routine = std::move(r);
    RoutineEntry* raw = e.get();
    routines_.push_back(std::move(e));
    resumeEntry(*raw);  // runs at once up to its first wait
}

// Runs the routine to its next wait and notes what it waits for. The running flag covers the time
// inside resume, when the routine may stop itself; the stop calls then set the stopped flag and
// leave the coroutine alone, since it must not be destroyed while it executes.
void Component::resumeEntry(RoutineEntry& e) {
    e.running = true;
    e.routine.resume();
    e.running = false;
    if (e.stopped || e.routine.done()) {
        e.stopped = true;
        return;
    }
    e.wait = e.routine.wait();
    e.frame = world().frameCount();
    e.inEndPhase = world().endPhase_;
    // For Until the seconds are a time limit: at time 10 with 3 seconds, the routine goes on at 13
    // even if its condition is still false.
    if (e.wait == WaitKind::Seconds || e.wait == WaitKind::Until) e.until = world().time() + e.routine.seconds();
}

void Component::stepRoutines(WaitKind phase) {
    const std::uint64_t frame = world().frameCount();
    const double now = world().time();
    // Index walk: resuming may start new routines (appended) which wait for a later phase.
    const std::size_t n = routines_.size();
    // The count is fixed before the loop, so routines started during it are left for later. The
    // second test is needed because a resumed routine may lead to destroyRoutines, which shrinks
    // the list. Entries are held by pointer, so a reference to one stays good when the list grows.
    for (std::size_t i = 0; i < n && i < routines_.size(); ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.stopped || destroyed_) continue;
        bool due = false;
        if (phase == WaitKind::EndOfFrame) {
            // Waits begun during this very phase belong to the next frame's end.
            due = e.wait == WaitKind::EndOfFrame && !(e.frame == frame && e.inEndPhase);
        } else if (e.wait == WaitKind::Seconds) {
            // The frame test makes even a wait of 0 seconds last until a later frame. The tiny
            // margin keeps rounding in the summed time from delaying a wait by one more frame.
            due = e.frame < frame && now + 1e-9 >= e.until;
        } else if (e.wait == WaitKind::NextFrame || e.wait == WaitKind::None) {
            due = e.frame < frame;  // a bare co_await-less suspension counts as one frame
        } else if (e.wait == WaitKind::Until) {
            due = e.frame < frame && (now + 1e-9 >= e.until || (*e.routine.condition())());
        }
        if (due) resumeEntry(e);
    }
    // Stopped entries stay in the list until here, which is why the queries below test the stopped
    // flag.
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) { return e->stopped && !e->running; });
}

void Component::StopRoutine(const std::string& name) {
    for (auto& e : routines_)
        if (e->name == name) {
            e->stopped = true;
            if (!e->running) e->routine.reset();
        }
}

void Component::StopAllRoutines() {
    for (auto& e : routines_) {
        e->stopped = true;
        if (!e->running) e->routine.reset();
    }
}

bool Component::isRoutineRunning(const std::string& name) const {
    for (auto& e : routines_)
        if (e->name == name && !e->stopped) return true;
    return false;
}

int Component::runningRoutines() const {
    int n = 0;
    for (auto& e : routines_)
        if (!e->stopped) ++n;
    return n;
}

// Entries still running are kept, because this may be called from inside one of them and freeing
// it would destroy the code being executed.
void Component::destroyRoutines() {
    StopAllRoutines();
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) { return !e->running; });
    timers_.clear();
}

// Times are absolute: at time 10 with a delay of 2 and a period of 0.5, the calls fall due at 12,
// 12.5, 13 and so on.
void Component::InvokeRepeating(const std::string& op, double delay, double period) {
    if (!routineOwner_) {
        routineOwner_ = true;
        world().registerRoutineOwner(this);
    }
    timers_.push_back({op, world().time() + delay, period, false});
}

void Component::CancelInvoke() {
    // Marks the timers instead of removing them, since a timed operation may call this while
    // stepTimers is walking the list.
    for (auto& t : timers_) t.cancelled = true;
}

bool Component::isInvoking() const {
    for (auto& t : timers_)
        if (!t.cancelled) return true;
    return false;
}

void Component::stepTimers() {
    const double now = world().time();
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i].cancelled || destroyed_) continue;
        if (now + 1e-9 >= timers_[i].next) {
            // Moves on from the due time, not from now, so lateness does not add up; a timer far
            // behind catches up by one call per step. A period of 0 or less pushes the next call
            // so far away that the timer in effect fires once.
            timers_[i].next += timers_[i].period > 0 ? timers_[i].period : 1e9;
            // Copied because the operation may add a timer, and the growing list would move the
            // string it was called with.
            const std::string op = timers_[i].op;
            invoke(op, {});  // like routines, a repeating timer does not look at the enabled flag
        }
    }
    std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    static ObjectId next = 0;
    // Ids start at 1, which leaves 0 for the empty handle. They are not reused, so an old handle
    // cannot come to mean a newer object.
    id_ = ++next;
    world_->registerObject(this);
}

GameObject::~GameObject() { world_->unregisterObject(this); }

// The cached answer also fills the caches of the parents it had to ask. Code that changes active_
// or parent_ must call forgetActivity, or this keeps giving the old answer.
bool GameObject::activeInHierarchy() const {
    if (!activityKnown_) {
        activeInHierarchy_ = active_ && (!parent_ || parent_->activeInHierarchy());
        activityKnown_ = true;
    }
    return activeInHierarchy_;
}

void GameObject::forgetActivity() {
    activityKnown_ = false;
    for (auto& ch : children_) ch->forgetActivity();
}

void GameObject::setActiveFlag(bool on) {
    active_ = on;
    forgetActivity();
    world_->noteActivityChange();
}

void GameObject::SetActive(bool on) {
    if (active_ == on) return;
    // Taken before the switch, because an object under an inactive parent does not change its real
    // state: switching it on there wakes nothing.
    const bool wasActive = activeInHierarchy();
    setActiveFlag(on);
    if (!wasActive && activeInHierarchy()) {
        wakeSubtree();
    } else if (wasActive && !on) {
        onDeactivated();
    }
}

void GameObject::onDeactivated() {
    // Deactivating an object ends the routines of its components (and of everything under it).
    for (auto& c : components_) c->StopAllRoutines();
    for (auto& ch : children_) ch->onDeactivated();
}

// Wakes every component below that has not woken yet; collected first, since an Awake may change the tree.
void GameObject::wakeSubtree() {
    std::vector<Component*> wake;
    collectAwake(wake);
    for (auto* c : wake) {
        // Set before the call, so that a nested wake started by this Awake does not collect the
        // same component again.
        c->awoken_ = true;
        c->Awake();
    }
}

void GameObject::collectAwake(std::vector<Component*>& out) {
    // Checks this object's own flag and not its parents', so the walk must begin at an object that
    // is active in the hierarchy. Inactive branches are left out and wake when they are switched
    // on.
    if (!active_) return;
    for (auto& c : components_)
        if (!c->awoken_) out.push_back(c.get());
    for (auto& ch : children_) ch->collectAwake(out);
}

void GameObject::wakeAdded(Component& c) {
    if (c.awoken_ || destroyed_ || !activeInHierarchy()) return;
    c.awoken_ = true;
    world_->noteActivityChange();
    c.Awake();
}

// Sets flags and frees nothing. Until the objects are removed, SendMessage and isActiveAndEnabled
// read the flag to leave them out.
void GameObject::markDestroyed() {
    destroyed_ = true;
    for (auto& ch : children_) ch->markDestroyed();
}

// Takes ownership and sets the back pointer before the world hears of the component. It does not
// call Awake; addComponent does that in a second step through wakeAdded.
Component* GameObject::attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    world_->registerComponent(raw);
    return raw;
}

void GameObject::SendMessage(const std::string& op, const Arg& arg) {
    if (destroyed_) return;
    // Copy: an operation may add components.
    std::vector<Component*> cs;
    for (auto& c : components_) cs.push_back(c.get());
    for (auto* c : cs)
        if (!c->destroyed_) c->invoke(op, arg);
}

void GameObject::setParent(GameObject* p, bool keepWorldPosition) {
    if (p == parent_) return;
    for (GameObject* q = p; q; q = q->parent_)
        if (q == this) return;  // no cycles
    // The world placement and activity must be read before the move, since they come from the old
    // parent.
    const Vec3 wp = position();
    const float wr = rotation();
    const Affine wm = worldMatrix();
    const bool wasActive = activeInHierarchy();
    std::unique_ptr<GameObject> self;
    auto& from = parent_ ? parent_->children_ : world_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == this) {
            self = std::move(*it);
            from.erase(it);
            break;
        }
    if (!self) return;
    parent_ = p;
    (p ? p->children_ : world_->roots_).push_back(std::move(self));
    forgetActivity();
    world_->noteActivityChange();
    if (keepWorldPosition) {
        // Keep the world placement: position, rotation and (as far as a parent's scale allows) size.
        const Affine pm = p ? p->worldMatrix() : Affine{};
        const float psx = pm.scaleX(), psy = pm.scaleY();
        // World scale is divided by the new parent's: an object of world scale 2 under a parent of
        // scale 4 gets 0.5. A parent scaled to 0 leaves the local scale as it was, which avoids
        // dividing by zero.
        if (psx > 0 && psy > 0) scale_ = {wm.scaleX() / psx, wm.scaleY() / psy, scale_.z};
        setRotation(wr);
        setPosition(wp);
    }
    // Moved out of an inactive part of the tree: what never woke wakes now, as when switched on.
    if (!wasActive && activeInHierarchy()) {
        wakeSubtree();
    }
}

// Follows the path one name at a time and takes the first child that matches, without going back
// to try a later child of the same name. An empty path gives this object.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->name_ == part) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

// -- placement

Vec2 GameObject::rectSize() const {
    if (!rect_) return {0, 0};
    Vec2 ps{0, 0};
    if (parent_ && parent_->rect_) ps = parent_->rectSize();
    if (rect_->safe) {
        const World::Insets in = world_->safeInsets();
        ps = {ps.x - in.left - in.right, ps.y - in.top - in.bottom};
    }
    // The anchors take a share of the parent's size and sizeDelta is added: with a parent 1000
    // wide, anchors 0.25 and 0.75 and a sizeDelta of 20, the width is 520. With equal anchors the
    // size is sizeDelta alone.
    return {ps.x * (rect_->anchorMax.x - rect_->anchorMin.x) + rect_->sizeDelta.x,
            ps.y * (rect_->anchorMax.y - rect_->anchorMin.y) + rect_->sizeDelta.y};
}

Vec2 GameObject::rectMin() const {
    // Reads rect_ without a check, so the object must have a rectangle.
    const Vec2 s = rectSize();
    return {-rect_->pivot.x * s.x, -rect_->pivot.y * s.y};
}

Vec2 GameObject::anchorReference() const {
    // Parent rectangle in the parent's local units (relative to its pivot).
    Vec2 ps = parent_->rectSize();
    Vec2 pmin = parent_->rectMin();
    if (rect_->safe) {
        const World::Insets in = world_->safeInsets();
        ps = {ps.x - in.left - in.right, ps.y - in.top - in.bottom};
        pmin = {pmin.x + in.left, pmin.y + in.bottom};
    }
    // The pivot picks a point between the two anchors. With anchors 0.2 and 0.6 and a pivot of 0.5
    // this is 0.4, which in a parent 1000 wide starting at -500 lies at -100.
    const float ax = rect_->anchorMin.x + (rect_->anchorMax.x - rect_->anchorMin.x) * rect_->pivot.x;
    const float ay = rect_->anchorMin.y + (rect_->anchorMax.y - rect_->anchorMin.y) * rect_->pivot.y;
    return {pmin.x + ax * ps.x, pmin.y + ay * ps.y};
}

void GameObject::setOffsets(Vec2 offsetMin, Vec2 offsetMax) {
    if (!rect_) return;
    // offsetMin = anchoredPosition - sizeDelta * pivot; offsetMax = anchoredPosition + sizeDelta * (1 - pivot)
    RectData& r = *rect_;
    // Offsets 10 and 50 give a sizeDelta of 40 and, with a pivot of 0.5, an anchored position of
    // 30. The size must be set first, since the position uses it.
    r.sizeDelta = {offsetMax.x - offsetMin.x, offsetMax.y - offsetMin.y};
    r.anchoredPosition = {offsetMin.x + r.sizeDelta.x * r.pivot.x, offsetMin.y + r.sizeDelta.y * r.pivot.y};
}

Vec3 GameObject::localPosition() const {
    if (rect_ && parent_ && parent_->rect_) {
        const Vec2 a = anchorReference();
        return {a.x + rect_->anchoredPosition.x, a.y + rect_->anchoredPosition.y, pos_.z};
    }
    return pos_;
}

void GameObject::setLocalPosition(const Vec3& p) {
    // Must use the same test as localPosition, so that what is set here is read back there. In
    // this case x and y live in the rectangle, and the object follows when its parent's size
    // changes.
    if (rect_ && parent_ && parent_->rect_) {
        const Vec2 a = anchorReference();
        rect_->anchoredPosition = {p.x - a.x, p.y - a.y};
        pos_.z = p.z;
        return;
    }
    pos_ = p;
}

Affine GameObject::localMatrix() const {
    const Vec3 lp = localPosition();
    return Affine::trs(lp.x, lp.y, rot_, scale_.x, scale_.y);
}

Affine GameObject::worldMatrix() const {
    const Affine local = localMatrix();
    if (parent_) return parent_->worldMatrix() * local;
    // A top-level canvas covers the screen: one unit per design pixel, centred on the camera.
    if (GetComponent<Canvas>()) {
        // With a world height of 10.8 one design pixel is 0.01 units. The canvas object's own
        // position, rotation and scale are not used here.
        const float s = world_->worldHeight() / 1080.0f;
        const GameObject* cam = world_->mainCamera();
        const Vec3 c = cam ? cam->position() : Vec3{};
        return Affine::trs(c.x, c.y, 0, s, s);
    }
    return local;
}

float GameObject::worldZ() const {
    const float z = localPosition().z;
    return parent_ ? parent_->worldZ() + z : z;
}

Vec3 GameObject::position() const {
    const Affine m = worldMatrix();
    return {m.tx, m.ty, worldZ()};
}

void GameObject::setPosition(const Vec3& p) {
    const Affine parentM = parent_ ? parent_->worldMatrix() : Affine{};
    // Turns the world point into the parent's frame. Depth is handled apart, as a plain sum up the
    // tree that ignores scale.
    const Vec2 l = parentM.inverse().apply(p.x, p.y);
    const float pz = parent_ ? parent_->worldZ() : 0;
    setLocalPosition({l.x, l.y, p.z - pz});
}

float GameObject::rotation() const { return parent_ ? parent_->rotation() + rot_ : rot_; }

// Stores the difference to the parent: 90 degrees under a parent turned by 30 is kept as 60.
void GameObject::setRotation(float deg) { rot_ = parent_ ? deg - parent_->rotation() : deg; }

}  // namespace tr
