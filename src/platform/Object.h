#pragma once
// Scene objects and the component base class.
//
// Ownership: the world owns root objects, every object owns its children and its components
// (std::unique_ptr). Anything kept across frames refers to an object through ObjRef, a checked handle: once
// the object is gone (destroyed at the end of a frame) the handle reads as empty instead of dangling.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Math.h"
#include "platform/Routine.h"

namespace tr {

class World;
class GameObject;
class Component;
class SceneLoader;

using ObjectId = std::uint64_t;

// One message argument: none, int, float, string or 3-vector.
using Arg = std::variant<std::monostate, int, float, std::string, Vec3>;
int argInt(const Arg& a);
float argFloat(const Arg& a);
std::string argString(const Arg& a);
Vec3 argVec3(const Arg& a);

using MessageHandler = std::function<void(Component&, const Arg&)>;
using MessageTable = std::unordered_map<std::string, MessageHandler>;

// Builds a component's table of operations that messages, buttons, timers and animation events may call.
template <class C>
class Messages {
public:
    Messages& on(const std::string& name, void (C::*m)()) {
        table_[name] = [m](Component& c, const Arg&) { (static_cast<C&>(c).*m)(); };
        return *this;
    }
    Messages& on(const std::string& name, void (C::*m)(int)) {
        table_[name] = [m](Component& c, const Arg& a) { (static_cast<C&>(c).*m)(argInt(a)); };
        return *this;
    }
    Messages& on(const std::string& name, void (C::*m)(float)) {
        table_[name] = [m](Component& c, const Arg& a) { (static_cast<C&>(c).*m)(argFloat(a)); };
        return *this;
    }
    Messages& on(const std::string& name, void (C::*m)(bool)) {
        table_[name] = [m](Component& c, const Arg& a) { (static_cast<C&>(c).*m)(argInt(a) != 0); };
        return *this;
    }
    Messages& on(const std::string& name, void (C::*m)(const std::string&)) {
        table_[name] = [m](Component& c, const Arg& a) { (static_cast<C&>(c).*m)(argString(a)); };
        return *this;
    }
    Messages& on(const std::string& name, void (C::*m)(Vec3)) {
        table_[name] = [m](Component& c, const Arg& a) { (static_cast<C&>(c).*m)(argVec3(a)); };
        return *this;
    }
    MessageTable table() const { return table_; }

private:
    MessageTable table_;
};

struct PointerEvent {
    float x = 0, y = 0;  // screen pixels, top-left origin
};

enum class PointerKind { Down, Up, Click, BeginDrag, Drag, EndDrag, Exit };

class ObjRef {
public:
    ObjRef() = default;
    ObjRef(GameObject* o);  // NOLINT: implicit from a live object
    GameObject* get() const;
    explicit operator bool() const { return get() != nullptr; }
    GameObject* operator->() const { return get(); }
    ObjectId id() const { return id_; }
    bool operator==(const ObjRef& o) const { return id_ == o.id_; }

private:
    World* world_ = nullptr;
    ObjectId id_ = 0;
};

class Component {
public:
    virtual ~Component();
    // Which of the engine's own components this is (0: a game component), so that looking those up needs
    // no run-time type search.
    int engineKind() const { return engineKind_; }

    GameObject& gameObject() const { return *object_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, object active in hierarchy and not being destroyed.
    bool isActiveAndEnabled() const;

    virtual const char* typeName() const = 0;

    // Lifecycle steps; see World for their order inside a frame.
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnSceneLoaded(const std::string& /*scene*/) {}
    virtual void OnSceneLoadFailed(const std::string& /*scene*/) {}  // this scene stays

    // False for the engine's own drawing and state components: they have no per-frame or after-all steps, so
    // the frame loop need not visit them.
    virtual bool hasFrameSteps() const { return true; }

    // Pointer input (delivered to the nearest object up the hierarchy that handles the kind).
    virtual bool handlesPointer(PointerKind) const { return false; }
    virtual void OnPointer(PointerKind, const PointerEvent&) {}

    // Operations callable by name. Null: none.
    virtual const MessageTable* messages() const { return nullptr; }
    bool invoke(const std::string& op, const Arg& arg);

    // Fields from scene data.
    virtual void configure(const nlohmann::json& fields, SceneLoader& loader);

    // Timed routines. Several routines may share a name; stopping a name stops all of them.
    void StartRoutine(const std::string& name, Routine r);
    void StopRoutine(const std::string& name);
    void StopAllRoutines();
    bool isRoutineRunning(const std::string& name) const;
    int runningRoutines() const;

    // Repeating timer: calls operation `op` after `delay` seconds, then every `period` seconds.
    void InvokeRepeating(const std::string& op, double delay, double period);
    void CancelInvoke();
    bool isInvoking() const;

protected:
    Component() = default;
    explicit Component(int engineKind) : engineKind_(engineKind) {}

private:
    friend class GameObject;
    friend class World;
    friend class SceneLoader;
    struct RoutineEntry {
        std::string name;
        Routine routine;
        WaitKind wait = WaitKind::None;
        double until = 0;
        std::uint64_t frame = 0;  // frame in which it last suspended
        bool inEndPhase = false;
        bool running = false;
        bool stopped = false;
    };
    struct Timer {
        std::string op;
        double next = 0;
        double period = 0;
        bool cancelled = false;
    };
    void resumeEntry(RoutineEntry& e);
    void stepRoutines(WaitKind phase);
    void stepTimers();
    void destroyRoutines();

    GameObject* object_ = nullptr;
    int engineKind_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool routineOwner_ = false;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<Timer> timers_;
};

struct RectData {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    // Anchored inside the screen's safe area (clear of a notch) rather than the parent's whole rect; for
    // the interface on a top-level canvas, which covers the screen.
    bool safe = false;
};

class GameObject {
public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return *world_; }
    ObjectId id() const { return id_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    const std::string& layer() const { return layer_; }
    void setLayer(std::string l) { layer_ = std::move(l); }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool on);
    bool destroyed() const { return destroyed_; }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    // Moves this object under `p` (nullptr: to the root). Keeps the world position when asked.
    void setParent(GameObject* p, bool keepWorldPosition = false);
    // Child lookup by name or "a/b/c" path; finds inactive children too.
    GameObject* FindChild(std::string_view path) const;
    std::string path() const;

    // Components.
    template <class T, class... A>
    T& addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        attach(std::move(c));
        wakeAdded(ref);
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        if constexpr (requires { T::kEngineKind; }) {
            // The engine's components are final: the kind alone tells them.
            for (auto& c : components_)
                if (c->engineKind_ == T::kEngineKind) return static_cast<T*>(c.get());
        } else {
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {  // self first, then children depth first (active ones)
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (ch->activeSelf())
                if (auto* t = ch->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* attach(std::unique_ptr<Component> c);

    // Sends an operation by name to every component that has it; no error when none has.
    void SendMessage(const std::string& op, const Arg& arg = {});

    // Placement. Rotation in degrees about the viewer axis, counter-clockwise.
    Vec3 localPosition() const;
    void setLocalPosition(const Vec3& p);
    float localRotation() const { return rot_; }
    void setLocalRotation(float deg) { rot_ = deg; }
    Vec3 localScale() const { return scale_; }
    void setLocalScale(const Vec3& s) { scale_ = s; }
    Vec3 position() const;  // world
    void setPosition(const Vec3& p);
    float rotation() const;  // world
    void setRotation(float deg);
    Affine worldMatrix() const;
    Affine localMatrix() const;  // placement in the parent's frame
    float worldZ() const;

    // UI rectangle (present on UI objects).
    bool hasRect() const { return rect_.has_value(); }
    RectData& rect() { return *rect_; }
    const RectData& rect() const { return *rect_; }
    void setRect(const RectData& r) { rect_ = r; }
    // Rectangle size in local units and its min corner relative to the pivot.
    Vec2 rectSize() const;
    Vec2 rectMin() const;
    void setOffsets(Vec2 offsetMin, Vec2 offsetMax);
    Vec2 anchoredPosition() const { return rect_ ? rect_->anchoredPosition : Vec2{}; }
    void setAnchoredPosition(Vec2 p) {
        if (rect_) rect_->anchoredPosition = p;
    }

private:
    friend class World;
    friend class SceneLoader;
    void collectAwake(std::vector<Component*>& out);
    void wakeSubtree();
    // A component added from code on an active object wakes at once; scene data wakes in SceneLoader::finish.
    void wakeAdded(Component& c);
    void markDestroyed();
    void onDeactivated();
    // Activity in the hierarchy is remembered until this object or one above it is switched or moved.
    void forgetActivity();
    void setActiveFlag(bool on);
    Vec2 anchorReference() const;  // pivot position from the anchors, in parent-local units

    World* world_;
    ObjectId id_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::string layer_ = "Default";
    bool active_ = true;
    bool destroyed_ = false;
    mutable bool activityKnown_ = false, activeInHierarchy_ = false;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 pos_{0, 0, 0};
    float rot_ = 0;
    Vec3 scale_{1, 1, 1};
    std::optional<RectData> rect_;
};

}  // namespace tr
