#include "platform/World.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"

namespace tr {

namespace {
// One broken component (a missing asset, say) must not take the game down: its step is logged and skipped.
template <class F>
void guarded(Component* c, const char* step, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::warn(std::string(c->typeName()) + " on " + c->gameObject().path() + " failed in " + step + ": " + e.what());
    }
}
}  // namespace

World::World(Prefs& prefs, Device& device, Resources& resources) : prefs_(prefs), device_(device), resources_(resources) {}

World::~World() {
    // Tear down without running game logic: components see OnDestroy, routines die with them.
    auto roots = std::move(roots_);
    for (auto& r : roots) destroyNow(std::move(r));
}

// ---------------------------------------------------------------- registry

void World::registerObject(GameObject* o) { live_[o->id()] = o; }
void World::unregisterObject(GameObject* o) { live_.erase(o->id()); }
GameObject* World::lookup(ObjectId id) const {
    auto it = live_.find(id);
    return it == live_.end() ? nullptr : it->second;
}
void World::registerComponent(Component* c) {
    ++registered_;
    components_.push_back(c);
    pendingStart_.push_back(c);
    if (c->hasFrameSteps()) stepped_.push_back(c);
    if (dynamic_cast<Animator*>(c) || dynamic_cast<ParticleSystem*>(c)) animated_.push_back(c);
}
void World::registerRoutineOwner(Component* c) { routineOwners_.push_back(c); }

GameObject& World::createObject(const std::string& name, GameObject* parent) {
    auto o = std::make_unique<GameObject>(*this, name);
    GameObject& ref = *o;
    ref.parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(o));
    return ref;
}

GameObject& World::Instantiate(const std::string& templatePath, GameObject* parent) {
    const nlohmann::json& desc = resources_.templateJson(templatePath);
    SceneLoader loader(*this, nullptr);
    nlohmann::json copy = desc;
    if (!copy.contains("name")) {
        const auto slash = templatePath.rfind('/');
        copy["name"] = slash == std::string::npos ? templatePath : templatePath.substr(slash + 1);
    }
    GameObject& o = loader.build(copy, parent);
    loader.setRefRoot(&o);
    loader.finish();
    return o;
}

GameObject* World::TryInstantiate(const std::string& templatePath, std::string& error, GameObject* parent) {
    try {
        return &Instantiate(templatePath, parent);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

void World::Destroy(GameObject* o) {
    if (!o || o->destroyed_) return;
    o->markDestroyed();
    // By id: before the flush the object may go with a parent or a scene load, and then the id finds nothing.
    toDestroy_.push_back(o->id());
    // Outside a frame too the object goes only at a safe point: the start of the next frame.
}

void World::destroyNow(std::unique_ptr<GameObject> o) {
    // Children first see their end, then the object itself.
    auto kids = std::move(o->children_);
    for (auto& k : kids) destroyNow(std::move(k));
    for (auto& c : o->components_) {
        if (!c->destroyed_) {
            c->destroyed_ = true;
            if (c->awoken_) c->OnDestroy();
            c->destroyRoutines();
        }
    }
    for (auto& c : o->components_) {
        std::erase(pendingStart_, c.get());
        std::erase(routineOwners_, c.get());
        std::erase(components_, c.get());
        std::erase(stepped_, c.get());
        std::erase(animated_, c.get());
    }
    o.reset();
}

void World::flushDestroyed() {
    while (!toDestroy_.empty()) {
        auto batch = std::move(toDestroy_);
        toDestroy_.clear();
        for (ObjectId id : batch) {
            GameObject* o = lookup(id);
            if (!o) continue;  // already gone with a parent or a scene load
            std::unique_ptr<GameObject> owned;
            auto& list = o->parent_ ? o->parent_->children_ : roots_;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->get() == o) {
                    owned = std::move(*it);
                    list.erase(it);
                    break;
                }
            if (owned) destroyNow(std::move(owned));
        }
    }
}

void World::DontDestroyOnLoad(GameObject* o) {
    if (!o) return;
    if (o->parent_) o->setParent(nullptr, true);
    if (!isKeptAlive(o)) keepAlive_.push_back(o->id());
}

bool World::isKeptAlive(const GameObject* o) const {
    return std::find(keepAlive_.begin(), keepAlive_.end(), o->id()) != keepAlive_.end();
}

// ---------------------------------------------------------------- finding

namespace {
void visitTree(GameObject& o, bool activeOnly, const std::function<void(GameObject&)>& fn) {
    if (activeOnly && !o.activeSelf()) return;
    fn(o);
    for (std::size_t i = 0; i < o.childCount(); ++i) visitTree(*o.child(i), activeOnly, fn);
}

// Follows "b/c" below o through active children.
GameObject* followActive(GameObject* o, std::string_view rest) {
    while (o && !rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        GameObject* next = nullptr;
        for (std::size_t i = 0; i < o->childCount(); ++i) {
            GameObject* c = o->child(i);
            if (c->activeSelf() && c->name() == part) {
                next = c;
                break;
            }
        }
        o = next;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return o;
}
}  // namespace

void World::visitActive(const std::function<void(GameObject&)>& fn) const {
    for (std::size_t i = 0; i < roots_.size(); ++i) visitTree(*roots_[i], true, fn);
}
void World::visitAll(const std::function<void(GameObject&)>& fn) const {
    for (std::size_t i = 0; i < roots_.size(); ++i) visitTree(*roots_[i], false, fn);
}

GameObject* World::Find(std::string_view nameOrPath) const {
    std::string_view p = nameOrPath;
    bool rooted = false;
    if (!p.empty() && p.front() == '/') {
        rooted = true;
        p.remove_prefix(1);
    }
    const auto slash = p.find('/');
    const std::string_view first = p.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
    GameObject* found = nullptr;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (found || !o.activeSelf() || o.destroyed()) return;
        if (o.name() == first)
            if (GameObject* hit = followActive(&o, rest); hit && !hit->destroyed()) {
                found = hit;
                return;
            }
        if (!rooted)
            for (std::size_t i = 0; i < o.childCount() && !found; ++i) walk(*o.child(i));
    };
    for (std::size_t i = 0; i < roots_.size() && !found; ++i) walk(*roots_[i]);
    return found;
}

GameObject* World::FindWithTag(const std::string& tag) const {
    GameObject* found = nullptr;
    visitActive([&](GameObject& o) {
        if (!found && o.tag() == tag && !o.destroyed()) found = &o;
    });
    return found;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    visitActive([&](GameObject& o) {
        if (o.tag() == tag && !o.destroyed()) out.push_back(&o);
    });
    return out;
}

GameObject* World::FindAnywhere(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& r : roots_)
        if (r->name() == first) {
            if (slash == std::string_view::npos) return r.get();
            if (GameObject* g = r->FindChild(path.substr(slash + 1))) return g;
        }
    return nullptr;
}

GameObject* World::mainCamera() const {
    for (auto& r : roots_)
        if (r->activeSelf() && r->GetComponent<Camera>()) return r.get();
    GameObject* found = nullptr;
    visitActive([&](GameObject& o) {
        if (!found && o.GetComponent<Camera>()) found = &o;
    });
    return found;
}

float World::worldHeight() const {
    const GameObject* cam = mainCamera();
    const Camera* c = cam ? cam->GetComponent<Camera>() : nullptr;
    return c ? c->orthographicSize * 2 : 10.0f;
}

// ---------------------------------------------------------------- scenes

void World::LoadScene(const std::string& name) {
    if (!resources_.hasScene(name)) throw std::runtime_error("Scene '" + name + "' could not be loaded: there is no such scene");
    // Never under the caller's feet: the caller may belong to the scene that goes. Outside a frame the load
    // happens as the next frame begins.
    pendingScene_ = name;
}

void World::loadSceneNow(const std::string& name) {
    try {
        replaceScene(name);
    } catch (const std::exception& e) {
        Log::warn("cannot load scene " + name + ": " + e.what());
        // The old scene stays; whatever it held back for the load (a blocker, a pressed button) lets go.
        for (Component* c : liveComponents())
            if (!c->destroyed_) guarded(c, "OnSceneLoadFailed", [&] { c->OnSceneLoadFailed(name); });
        throw;
    }
}

void World::replaceScene(const std::string& name) {
    const nlohmann::json& desc = resources_.sceneJson(name);
    // The new scene is built next to the old one, asleep; only a complete build replaces the old scene.
    const std::size_t before = roots_.size();
    SceneLoader loader(*this, nullptr);
    try {
        try {
            if (desc.contains("objects"))
                for (const auto& o : desc["objects"]) loader.build(o, nullptr);
        } catch (const nlohmann::json::exception& e) {
            throw std::runtime_error("damaged resource file scenes/" + name + ".json: " + e.what());
        }
    } catch (...) {
        std::vector<std::unique_ptr<GameObject>> partial;
        for (std::size_t i = before; i < roots_.size(); ++i) partial.push_back(std::move(roots_[i]));
        roots_.resize(before);
        for (auto& p : partial) {
            p->markDestroyed();
            destroyNow(std::move(p));
        }
        throw;
    }
    // Everything not kept alive goes, with its end steps.
    std::vector<std::unique_ptr<GameObject>> keep, drop;
    for (std::size_t i = 0; i < roots_.size(); ++i)
        (i >= before || isKeptAlive(roots_[i].get()) ? keep : drop).push_back(std::move(roots_[i]));
    roots_ = std::move(keep);
    for (auto& d : drop) {
        d->markDestroyed();
        destroyNow(std::move(d));
    }
    std::erase_if(keepAlive_, [&](ObjectId id) { return !lookup(id); });
    pointerQueue_.clear();
    pressed_ = dragging_ = false;
    pressObj_ = clickObj_ = dragObj_ = hoverObj_ = ObjRef{};
    scene_ = name;
    fitCanvases();
    loader.finish();
    // Notify after the load, to everything alive (kept objects included).
    for (Component* c : liveComponents())
        if (!c->destroyed_) c->OnSceneLoaded(name);
}

std::vector<Component*> World::liveComponents() {
    std::vector<Component*> out;
    out.reserve(components_.size());
    for (Component* c : components_)
        if (!c->destroyed_) out.push_back(c);
    return out;
}

// ---------------------------------------------------------------- frame loop

void World::runStarts() {
    if (activity_ == startsCheckedAt_ && registered_ == startsCheckedCount_) return;  // none can start yet
    bool settled = pendingStart_.empty();
    // Starting may create components that are eligible this frame too.
    for (int pass = 0; pass < 8 && !pendingStart_.empty(); ++pass) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        std::vector<Component*> later;
        for (Component* c : batch) {
            if (c->destroyed_ || c->started_) continue;
            if (c->awoken_ && c->isActiveAndEnabled()) {
                c->started_ = true;
                guarded(c, "Start", [c] { c->Start(); });
            } else {
                later.push_back(c);
            }
        }
        // Keep the not-yet-eligible ones (inactive objects or disabled components) for later frames.
        for (Component* c : later) pendingStart_.push_back(c);
        if (std::all_of(pendingStart_.begin(), pendingStart_.end(),
                        [](Component* c) { return !c->awoken_ || !c->isActiveAndEnabled(); })) {
            settled = true;
            break;
        }
    }
    startsCheckedAt_ = settled ? activity_ : ~0ull;
    startsCheckedCount_ = registered_;
}

void World::applyPendingScene() {
    if (pendingScene_.empty()) return;
    const std::string next = std::move(pendingScene_);
    pendingScene_.clear();
    try {
        loadSceneNow(next);
    } catch (const std::exception&) {
        // Logged by the load, and the old scene goes on.
    }
}

void World::runFrame(float dt) {
    // Work asked for between frames (a scene load, destruction) is done before anything else runs.
    flushDestroyed();
    applyPendingScene();
    fitCanvases();
    inFrame_ = true;
    ++frame_;
    dt_ = dt * timeScale;
    time_ += dt_;
    unscaledTime_ += dt;

    // 2. input
    backThisFrame_ = backQueued_;
    downThisFrame_ = upThisFrame_ = false;
    backQueued_ = false;
    while (!pointerQueue_.empty()) {
        const QueuedPointer q = pointerQueue_.front();
        pointerQueue_.pop_front();
        dispatchPointer(q.kind, q.x, q.y);
    }

    // 3. start steps
    runStarts();

    // 4. per-frame steps. Index walks up to the size at the start: what is added during a step waits a frame.
    for (std::size_t i = 0, n = stepped_.size(); i < n && i < stepped_.size(); ++i)
        if (Component* c = stepped_[i]; c->started_ && c->isActiveAndEnabled()) guarded(c, "Update", [c] { c->Update(); });

    // 5, 6. timers, then routines waiting a frame or seconds
    {
        auto owners = routineOwners_;
        for (Component* c : owners)
            if (!c->destroyed_) guarded(c, "a timer", [c] { c->stepTimers(); });
        owners = routineOwners_;
        for (Component* c : owners)
            if (!c->destroyed_) c->stepRoutines(WaitKind::Seconds);
    }

    // 7. animators and particles
    for (std::size_t i = 0, n = animated_.size(); i < n && i < animated_.size(); ++i) {
        Component* c = animated_[i];
        if (!c->isActiveAndEnabled()) continue;
        if (c->engineKind() == Animator::kEngineKind)
            static_cast<Animator*>(c)->step(dt_);
        else
            static_cast<ParticleSystem*>(c)->step(dt_);
    }

    // 8. after-all steps
    for (std::size_t i = 0, n = stepped_.size(); i < n && i < stepped_.size(); ++i)
        if (Component* c = stepped_[i]; c->started_ && c->isActiveAndEnabled())
            guarded(c, "LateUpdate", [c] { c->LateUpdate(); });

    // 9. drawing
    if (window_->showsFrames()) {
        lastDraw_ = buildDrawList();
        window_->present(lastDraw_);
    }

    // 10. end of frame
    endPhase_ = true;
    {
        auto owners = routineOwners_;
        for (Component* c : owners)
            if (!c->destroyed_) c->stepRoutines(WaitKind::EndOfFrame);
    }
    endPhase_ = false;

    // 11. destruction, then a pending scene load
    flushDestroyed();
    inFrame_ = false;
    applyPendingScene();
}

void World::notifyPause(bool paused) {
    for (Component* c : liveComponents()) c->OnApplicationPause(paused);
}

void World::notifyQuit() {
    for (Component* c : liveComponents()) c->OnApplicationQuit();
    prefs_.save();
}

// ---------------------------------------------------------------- screen

void World::setScreenSize(int w, int h) {
    screenW_ = std::max(1, w);
    screenH_ = std::max(1, h);
    fitCanvases();
}

float World::designScale() const {
    const float W = static_cast<float>(screenW_), H = static_cast<float>(screenH_);
    const float fit = std::min(W / kDesignW, H / kDesignH);
    // A screen a little wider than 21:9 (2560 x 1080) or taller than 4:3 would show thin bars past the
    // bleed: the picture grows a little instead, cutting a sliver of the core's edge. More than that is
    // not worth it: a squarish window keeps bars.
    const float cover = std::max(W / kBleedW, H / kBleedH);
    return cover > fit && cover <= fit * 1.02f ? cover : fit;
}

ClipRect World::viewport() const {
    const float s = designScale();
    const float w = kDesignW * s, h = kDesignH * s;
    return {(static_cast<float>(screenW_) - w) / 2, (static_cast<float>(screenH_) - h) / 2, w, h};
}

Vec2 World::shownSize() const {
    const float s = designScale();
    return {std::min(static_cast<float>(screenW_) / s, kBleedW), std::min(static_cast<float>(screenH_) / s, kBleedH)};
}

ClipRect World::shownArea() const {
    const float s = designScale();
    const Vec2 d = shownSize();
    const float w = std::min(d.x * s, static_cast<float>(screenW_)), h = std::min(d.y * s, static_cast<float>(screenH_));
    return {(static_cast<float>(screenW_) - w) / 2, (static_cast<float>(screenH_) - h) / 2, w, h};
}

void World::setSafeInsets(float left, float top, float right, float bottom) {
    auto sane = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 4096.0f) : 0.0f; };
    safePx_ = {sane(left), sane(top), sane(right), sane(bottom)};
}

World::Insets World::safeInsets() const {
    // A bar already keeps the picture away from that edge; only what reaches past it counts.
    const ClipRect a = shownArea();
    const float s = designScale();
    const float right = static_cast<float>(screenW_) - a.x - a.w, bottom = static_cast<float>(screenH_) - a.y - a.h;
    auto in = [&](float px, float bar) { return std::max(0.0f, px - bar) / s; };
    return {in(safePx_.left, a.x), in(safePx_.top, a.y), in(safePx_.right, right), in(safePx_.bottom, bottom)};
}

// A top-level canvas covers what the screen shows, so what is anchored to its edges sits at the screen's.
void World::fitCanvases() {
    const Vec2 d = shownSize();
    for (auto& r : roots_)
        if (r->hasRect() && r->GetComponent<Canvas>()) {
            RectData rd = r->rect();
            rd.anchorMin = rd.anchorMax = rd.pivot = {0.5f, 0.5f};
            rd.anchoredPosition = {0, 0};
            rd.sizeDelta = d;
            r->setRect(rd);
        }
}

Vec3 World::ScreenToWorldPoint(float sx, float sy, float depth) const {
    const ClipRect v = viewport();
    const float wh = worldHeight(), ww = wh * 16.0f / 9.0f;
    const GameObject* cam = mainCamera();
    const Vec3 c = cam ? cam->position() : Vec3{};
    const float x = c.x + ((sx - v.x) / v.w - 0.5f) * ww;
    const float y = c.y + (0.5f - (sy - v.y) / v.h) * wh;
    return {x, y, c.z + depth};
}

Vec2 World::WorldToScreenPoint(const Vec3& p) const {
    const ClipRect v = viewport();
    const float wh = worldHeight(), ww = wh * 16.0f / 9.0f;
    const GameObject* cam = mainCamera();
    const Vec3 c = cam ? cam->position() : Vec3{};
    return {v.x + ((p.x - c.x) / ww + 0.5f) * v.w, v.y + (0.5f - (p.y - c.y) / wh) * v.h};
}

// ---------------------------------------------------------------- physics

std::vector<Collider2D*> World::OverlapCircleAll(Vec2 centre, float radius, const std::string& layer) const {
    std::vector<Collider2D*> out;
    visitActive([&](GameObject& o) {
        if (o.destroyed() || o.layer() != layer) return;
        for (auto& c : o.components())
            if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && col->enabled())
                if (col->overlapsCircle(centre, radius)) out.push_back(col);
    });
    return out;
}

// ---------------------------------------------------------------- audio log

void World::noteAudioStart(AudioSource* s) {
    audioStarts_.push_back(ObjRef(&s->gameObject()));
    if (audioStarts_.size() > 1000) audioStarts_.erase(audioStarts_.begin(), audioStarts_.begin() + 500);
}

std::vector<ObjRef> World::drainAudioStarts() {
    std::vector<ObjRef> out;
    out.swap(audioStarts_);
    return out;
}

}  // namespace tr
