/*
 * Turns scene JSON into component settings and runs the components that change over time. Each
 * configure reads its fields through the small JSON helpers, so a missing or null field takes a
 * default, and layer names are checked against one table shared by the whole program; that table
 * has to be filled before a scene that uses its names is configured. Animator and ParticleSystem
 * advance through step(dt), the one posing objects from keyed tracks and the other moving its
 * particles. AudioSource passes commands to the audio device but works out from the world's clock
 * whether it is still playing.
 */
#include "platform/Components.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Translations.h"
#include "platform/World.h"

namespace tr {

namespace {
struct SortingLayerTable {
    std::vector<std::string> names{"Default"};
    std::string canvasDefault = "Default";
    int defaultIndex = 0;
};
// Built on first use, so it can be asked for at any point in start-up. Until setSortingLayers
// runs, "Default" is the one layer it knows.
SortingLayerTable& layerTable() {
    static SortingLayerTable t;
    return t;
}
// Gives -1 for a name that is not in the list; with duplicates the first one, the furthest back,
// wins.
int indexIn(const std::vector<std::string>& l, const std::string& layer) {
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i] == layer) return static_cast<int>(i);
    return -1;
}
}  // namespace

// Both checks come before the table is touched, so a throw leaves the old layers in force.
void setSortingLayers(std::vector<std::string> backToFront, std::string canvasDefault) {
    if (indexIn(backToFront, "Default") < 0) throw std::runtime_error("the sorting layers must include \"Default\"");
    if (indexIn(backToFront, canvasDefault) < 0)
        throw std::runtime_error("the canvas layer \"" + canvasDefault + "\" is not one of the sorting layers");
    SortingLayerTable& t = layerTable();
    t.names = std::move(backToFront);
    t.canvasDefault = std::move(canvasDefault);
    // Looked up in t.names because backToFront has been moved from by now.
    t.defaultIndex = indexIn(t.names, "Default");
}

const std::vector<std::string>& sortingLayers() { return layerTable().names; }
const std::string& defaultCanvasLayer() { return layerTable().canvasDefault; }

// Unlike checkSortingLayer this does not throw: an unknown name sorts as "Default".
int sortingLayerIndex(const std::string& layer) {
    const int i = indexIn(layerTable().names, layer);
    return i < 0 ? layerTable().defaultIndex : i;
}

void checkSortingLayer(const std::string& layer) {
    if (indexIn(layerTable().names, layer) >= 0) return;
    std::string known;
    for (const auto& n : layerTable().names) known += (known.empty() ? "" : ", ") + n;
    throw std::runtime_error("unknown sorting layer \"" + layer + "\" (the layers are " + known + ")");
}

namespace {
// Fewer than three entries, or anything but an array, gives the fallback. Three entries give an
// opaque colour, and a fourth sets alpha.
Color jsonColor(const nlohmann::json& j, Color fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    Color c{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), 1};
    if (j.size() > 3) c.a = j[3].get<float>();
    return c;
}
// Null counts as missing. A value of the wrong type is not replaced by the fallback: the JSON
// library throws.
template <class T>
T val(const nlohmann::json& f, const char* key, T fallback) {
    auto it = f.find(key);
    if (it == f.end() || it->is_null()) return fallback;
    return it->get<T>();
}
}  // namespace

void Camera::configure(const nlohmann::json& f, SceneLoader&) { orthographicSize = val(f, "size", 5.0f); }

void Canvas::configure(const nlohmann::json& f, SceneLoader&) {
    // A canvas that names no layer goes on the table's canvas default, whereas a sprite goes on
    // "Default".
    sortingLayer = val<std::string>(f, "layer", defaultCanvasLayer());
    checkSortingLayer(sortingLayer);
    sortingOrder = val(f, "order", 0);
}

void SpriteRenderer::configure(const nlohmann::json& f, SceneLoader&) {
    sprite = val<std::string>(f, "art", "");
    size = jsonVec2(f.value("size", nlohmann::json()), {1, 1});
    color = jsonColor(f.value("color", nlohmann::json()), {});
    sortingLayerName = val<std::string>(f, "layer", "Default");
    checkSortingLayer(sortingLayerName);
    sortingOrder = val(f, "order", 0);
    flipX = val(f, "flipX", false);
    setEnabled(val(f, "enabled", true));
}

void Image::configure(const nlohmann::json& f, SceneLoader&) {
    sprite = val<std::string>(f, "art", "");
    color = jsonColor(f.value("color", nlohmann::json()), {});
    fillAmount = val(f, "fill", 1.0f);
    const std::string m = val<std::string>(f, "fillMethod", "horizontal");
    // A method other than "vertical" or "radial" falls back to horizontal.
    fillMethod = m == "vertical" ? FillMethod::Vertical : m == "radial" ? FillMethod::Radial : FillMethod::Horizontal;
    raycastTarget = val(f, "raycast", true);
    preserveAspect = val(f, "preserveAspect", false);
    setEnabled(val(f, "enabled", true));
}

void Text::configure(const nlohmann::json& f, SceneLoader&) {
    text = val<std::string>(f, "text", "");
    // A grown-up's text is written in English in the scene and shown in the chosen language.
    if (val(f, "translate", false)) text = i18n::text(text);
    fontSize = val(f, "size", 48.0f);
    color = jsonColor(f.value("color", nlohmann::json()), {});
    const std::string a = val<std::string>(f, "align", "center");
    align = a == "left" ? -1 : a == "right" ? 1 : 0;
    bold = val<std::string>(f, "font", "regular") == "bold";
    // Text takes no pointer hits unless the scene asks for it; Image has the opposite default.
    raycastTarget = val(f, "raycast", false);
}

void Button::configure(const nlohmann::json& f, SceneLoader&) {
    interactable = val(f, "interactable", true);
    target = val<std::string>(f, "target", "");
    call = val<std::string>(f, "call", "");
    // Integers are tested first because is_number() is true for them too: 3 is stored as an int,
    // 3.0 as a float. Other kinds, such as true or an array, leave arg as it was.
    if (auto it = f.find("arg"); it != f.end()) {
        if (it->is_number_integer())
            arg = it->get<int>();
        else if (it->is_number())
            arg = it->get<float>();
        else if (it->is_string())
            arg = it->get<std::string>();
    }
}

void Button::OnPointer(PointerKind k, const PointerEvent&) {
    if (k != PointerKind::Click || !interactable) return;
    // A handler set in code replaces the scene's target and call; the two do not both run.
    if (onClick) {
        onClick();
        return;
    }
    if (call.empty()) return;
    // The target is found by name at click time, so it may be created after the button. With no
    // target the message goes to the button's own object.
    GameObject* t = target.empty() ? &gameObject() : world().Find(target);
    if (!t) {
        Log::write("button " + gameObject().name() + ": no object " + target);
        return;
    }
    t->SendMessage(call, arg);
}

void CanvasGroup::configure(const nlohmann::json& f, SceneLoader&) {
    alpha = val(f, "alpha", 1.0f);
    blocksRaycasts = val(f, "blocksRaycasts", true);
}

void Collider2D::configure(const nlohmann::json& f, SceneLoader&) {
    if (f.contains("box")) {
        shape = Shape::Box;
        size = jsonVec2(f["box"], {1, 1});
    } else {
        shape = Shape::Circle;
        radius = val(f, "circle", 0.5f);
    }
    offset = jsonVec2(f.value("offset", nlohmann::json()), {0, 0});
    setEnabled(val(f, "enabled", true));
}

bool Collider2D::overlapsCircle(Vec2 centre, float r) const { return overlapsCircle(gameObject().worldMatrix(), centre, r); }

// Takes the matrix as an argument so that a caller who already has it need not compute it again.
// Touching edges count as an overlap, and distances are compared squared to avoid a root.
bool Collider2D::overlapsCircle(const Affine& m, Vec2 centre, float r) const {
    const Vec2 c = m.apply(offset.x, offset.y);
    if (shape == Shape::Circle) {
        // The larger scale wins, so a stretched circle is tested as a bigger circle, not an
        // ellipse: radius 0.5 at scale 2 by 1 becomes 1.0.
        const float wr = radius * std::max(m.scaleX(), m.scaleY());
        const float dx = centre.x - c.x, dy = centre.y - c.y;
        return dx * dx + dy * dy <= (wr + r) * (wr + r);
    }
    // Oriented box in world space: project the centre onto the box axes.
    const float sx = m.scaleX(), sy = m.scaleY();
    // The matrix columns divided by their lengths give the box's unit axes. A zero scale gets a
    // fixed axis, since dividing by it would yield NaN.
    const Vec2 ax = sx > 0 ? Vec2{m.a / sx, m.b / sx} : Vec2{1, 0};
    const Vec2 ay = sy > 0 ? Vec2{m.c / sy, m.d / sy} : Vec2{0, 1};
    const float hx = size.x * sx / 2, hy = size.y * sy / 2;
    const float dx = centre.x - c.x, dy = centre.y - c.y;
    const float px = dx * ax.x + dy * ax.y, py = dx * ay.x + dy * ay.y;
    // Clamping gives the point of the box nearest the circle's centre. With half sizes 1 and 0.5
    // and a centre at (1.3, 0.9), that point is (1, 0.5), the rest is (0.3, 0.4), and the distance
    // is 0.5.
    const float qx = std::clamp(px, -hx, hx), qy = std::clamp(py, -hy, hy);
    const float ex = px - qx, ey = py - qy;
    return ex * ex + ey * ey <= r * r;
}

// ---------------------------------------------------------------- Animator

void Animator::configure(const nlohmann::json& f, SceneLoader& l) {
    if (f.is_string()) setController(l.world().resources().animator(f.get<std::string>()));
}

void Animator::setController(std::shared_ptr<const Controller> c) {
    ctl_ = std::move(c);
    if (ctl_) enter(ctl_->defaultState);
}

bool Animator::GetBool(const std::string& f) const {
    auto it = flags_.find(f);
    return it != flags_.end() && it->second;
}

// Restarts the state even if it is the current one; a name the controller lacks is ignored.
void Animator::Play(const std::string& state) {
    if (!ctl_ || !ctl_->states.count(state)) return;
    enter(state);
    lastFrame_ = 0;  // chosen after a pause: the restart from the default state is already behind it
}

float Animator::currentStateLength() const {
    if (!ctl_) return 0;
    auto it = ctl_->states.find(state_);
    return it == ctl_->states.end() ? 0 : it->second.length;
}

// cur_ points into the controller's own state map, which ctl_ keeps alive. For a state the map
// lacks it is null, and step then still tests transitions but poses nothing.
void Animator::enter(const std::string& state) {
    state_ = state;
    time_ = 0;
    auto it = ctl_ ? ctl_->states.find(state_) : decltype(ctl_->states.end()){};
    cur_ = ctl_ && it != ctl_->states.end() ? &it->second : nullptr;
}

const Animator::State* Animator::current() const { return cur_; }

// Turns property names into enum values once per state, so applyTracks compares no strings each
// frame. Targets start empty and are filled in by targetOf.
void Animator::bind() {
    boundTo_ = cur_;
    bound_.clear();
    if (!cur_) return;
    for (const Track& tr : cur_->tracks) {
        Prop p = Prop::Other;
        if (tr.prop == "scale")
            p = Prop::Scale;
        else if (tr.prop == "x")
            p = Prop::X;
        else if (tr.prop == "y")
            p = Prop::Y;
        else if (tr.prop == "rot")
            p = Prop::Rot;
        else if (tr.prop == "raycast")
            p = Prop::Raycast;
        else if (tr.prop == "alpha")
            p = Prop::Alpha;
        bound_.push_back({&tr, p, ObjRef{}, nullptr});
    }
}

// The track's object; looked for again only while it is missing (not made yet, or gone).
GameObject* Animator::targetOf(Bound& b) {
    if (GameObject* g = b.target.get()) return g;
    GameObject* g = b.track->path.empty() ? &gameObject() : gameObject().FindChild(b.track->path);
    b.target = ObjRef(g);
    return g;
}

// One frame in a fixed order: restart after a gap, take at most one transition, advance and pose,
// send events, then handle the end of the state.
void Animator::step(float dt) {
    if (!ctl_) return;
    const std::uint64_t frame = world().frameCount();
    // A gap in frame numbers means step was not called for a while: last run at frame 10 and now
    // at 15 restarts, 11 does not. Zero marks a first run, or a state just chosen by Play, and
    // skips the restart.
    if (lastFrame_ + 1 != frame && lastFrame_ != 0) enter(ctl_->defaultState);  // re-enabled: start over
    lastFrame_ = frame;
    for (const Transition& t : ctl_->transitions) {
        if (t.from != "*" && t.from != state_) continue;
        // Without this a "*" transition whose flag stays set would re-enter its own state every
        // frame and hold it at time 0. One with a trigger may restart the state, as the trigger is
        // used up.
        if (t.to == state_ && t.from == "*" && t.trigger.empty()) continue;
        bool fire = false;
        if (!t.trigger.empty()) {
            if (triggers_.count(t.trigger)) {
                // A trigger is spent by the first transition that accepts it; if none leaves the
                // current state on it, it stays pending. A flag is not spent, and one never set
                // reads as false.
                triggers_.erase(t.trigger);
                fire = true;
            }
        } else if (!t.flag.empty()) {
            fire = GetBool(t.flag) == t.value;
        }
        if (fire) {
            enter(t.to);
            break;
        }
    }
    if (!cur_) return;
    const State& s = *cur_;
    const float before = time_;
    time_ += dt;
    applyTracks();
    const std::string here = state_;
    // Sends events later than the previous time and up to the new one: going from 0.5 to 0.6 sends
    // one at 0.6 but not one at 0.5, which the step before sent. An event at time 0 goes out on
    // the state's first step.
    for (const Event& e : s.events)
        if (e.time > before - 1e-6f && e.time <= time_ + 1e-6f && !(before > 0 && e.time <= before)) {
            gameObject().SendMessage(e.call);
            // The handler may have changed the state, and the remaining events and the end
            // handling belong to the old one.
            if (state_ != here) return;
        }
    if (s.length > 0 && time_ >= s.length) {
        if (s.loop) {
            // Keeps the overshoot so the loop does not drift: length 2 and time 2.3 continue at
            // 0.3.
            time_ = std::fmod(time_, s.length);
        } else if (!s.next.empty()) {
            enter(s.next);
            // Poses the next state's start at once, so the old state's last pose is not left
            // standing for this frame.
            applyTracks();
        } else {
            // Holding the time at the end keeps the last pose and stops an event placed there from
            // being sent again.
            time_ = s.length;
        }
    }
}

void Animator::applyTracks() {
    if (!cur_) return;
    if (boundTo_ != cur_) bind();
    // The step that passes the end is sampled at the end itself; a state without a length is not
    // capped.
    const float t = std::min(time_, cur_->length > 0 ? cur_->length : time_);
    for (Bound& b : bound_) {
        const Track& tr = *b.track;
        if (tr.keys.empty()) continue;
        float v = tr.keys.front().v;
        if (t >= tr.keys.back().t)
            v = tr.keys.back().v;
        else
            for (std::size_t i = 1; i < tr.keys.size(); ++i)
                if (t < tr.keys[i].t) {
                    const Key& a = tr.keys[i - 1];
                    const Key& k = tr.keys[i];
                    // Straight line between neighbouring keys, which must be in time order: from 1
                    // at 0 s to 2 at 0.5 s, t = 0.25 gives 1.5. The test avoids dividing by zero
                    // when two keys share a time.
                    v = k.t > a.t ? a.v + (k.v - a.v) * (t - a.t) / (k.t - a.t) : k.v;
                    break;
                }
        GameObject* target = targetOf(b);
        if (!target) continue;
        // The rest pose is taken once per path, before the first write to the target, and is kept
        // when the state changes. Reading the pose afresh each frame would compound the animation:
        // a scale of 2 with v = 1.5 must stay 3, not grow to 4.5.
        if (!b.base) {
            auto bit = bases_.find(tr.path);
            if (bit == bases_.end())
                bit = bases_.emplace(tr.path, Base{target->localPosition(), target->localScale(), target->localRotation()}).first;
            b.base = &bit->second;
        }
        const Base& base = *b.base;
        switch (b.prop) {
            // Scale multiplies the rest pose, while x, y and rotation are added to it. Raycast and
            // alpha replace the value outright.
            case Prop::Scale: target->setLocalScale({base.scale.x * v, base.scale.y * v, base.scale.z}); break;
            case Prop::X: {
                // Starts from the current position and changes one coordinate, so an x track and a
                // y track can work on the same object.
                Vec3 p = target->localPosition();
                p.x = base.pos.x + v;
                target->setLocalPosition(p);
                break;
            }
            case Prop::Y: {
                Vec3 p = target->localPosition();
                p.y = base.pos.y + v;
                target->setLocalPosition(p);
                break;
            }
            case Prop::Rot: target->setLocalRotation(base.rot + v); break;
            case Prop::Raycast:
                // Keys are interpolated, so the on/off value switches halfway between 0 and 1.
                if (auto* g = target->GetComponent<CanvasGroup>()) g->blocksRaycasts = v > 0.5f;
                break;
            case Prop::Alpha:
                // Only the first of these components found is faded, the group before the object's
                // own graphic.
                if (auto* g = target->GetComponent<CanvasGroup>())
                    g->alpha = v;
                else if (auto* im = target->GetComponent<Image>())
                    im->color.a = v;
                else if (auto* sp = target->GetComponent<SpriteRenderer>())
                    sp->color.a = v;
                else if (auto* tx = target->GetComponent<Text>())
                    tx->color.a = v;
                break;
            case Prop::Other: break;
        }
    }
}

// ---------------------------------------------------------------- AudioSource

void AudioSource::configure(const nlohmann::json& f, SceneLoader&) {
    clip = val<std::string>(f, "clip", "");
    volume = val(f, "volume", 1.0f);
    loop = val(f, "loop", false);
    mute = val(f, "mute", false);
}

// The voice is allocated on the first Play and reused after that. A muted source still starts, at
// volume 0, so unmuting it later brings it in partway through.
void AudioSource::Play() {
    if (clip.empty()) return;
    if (!voice_) voice_ = world().allocateVoice();
    if (length_ < 0) length_ = clipSeconds(clip);
    playing_ = true;
    startedAt = world().unscaledTime();
    ++starts_;
    world().noteAudioStart(this);
    world().audio().start(voice_, clip, loop, mute ? 0 : volume);
}

void AudioSource::Stop() {
    playing_ = false;
    if (voice_) world().audio().stop(voice_);
}

bool AudioSource::isPlaying() const {
    if (!playing_) return false;
    if (loop) return true;
    // The same answer on every back end: a clip plays for its length.
    return world().unscaledTime() - startedAt < std::max(length_, 0.05);
}

void AudioSource::setVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    pushVolume();
}

void AudioSource::setMute(bool m) {
    mute = m;
    pushVolume();
}

// Before the first Play there is no voice to adjust; Play passes the current volume itself. Mute
// leaves volume untouched, so unmuting restores it.
void AudioSource::pushVolume() {
    if (voice_) world().audio().setVolume(voice_, mute ? 0 : volume);
}

// The device knows just the voice number, so a looping clip would otherwise play on after its
// source is gone.
void AudioSource::OnDestroy() { Stop(); }

// ---------------------------------------------------------------- ParticleSystem

void ParticleSystem::configure(const nlohmann::json& f, SceneLoader&) {
    sprite = val<std::string>(f, "art", sprite);
    sortingLayerName = val<std::string>(f, "layer", "Default");
    checkSortingLayer(sortingLayerName);
    sortingOrder = val(f, "order", 0);
    rate = val(f, "rate", rate);
    lifetime = val(f, "lifetime", lifetime);
    speed = val(f, "speed", speed);
    size = val(f, "size", size);
    gravity = val(f, "gravity", gravity);
    color = jsonColor(f.value("color", nlohmann::json()), {});
    emitting = val(f, "playOnAwake", false);
    // The same seed text gives the same run of random draws; systems that name none share "ps" and
    // so draw alike.
    rng_.seed(static_cast<unsigned>(std::hash<std::string>{}(val<std::string>(f, "seed", "ps"))));
}

void ParticleSystem::Play(bool withChildren) {
    emitting = true;
    // Forgets the last position, so an object moved since its last step does not strew its first
    // particles along the way from the old place.
    hasLast_ = false;
    // Goes down the tree only through children that have a particle system themselves; one without
    // it ends that branch.
    if (withChildren)
        for (auto& ch : gameObject().children())
            if (auto* p = ch->GetComponent<ParticleSystem>()) p->Play(true);
}

// Ends emission only: particles already out go on moving in step until their life is over.
void ParticleSystem::Stop(bool withChildren) {
    emitting = false;
    if (withChildren)
        for (auto& ch : gameObject().children())
            if (auto* p = ch->GetComponent<ParticleSystem>()) p->Stop(true);
}

void ParticleSystem::step(float dt) {
    for (auto& p : parts_) {
        p.age += dt;
        p.vel.y -= gravity * dt;
        p.pos = p.pos + p.vel * dt;
        p.rot += p.spin * dt;
    }
    std::erase_if(parts_, [](const Particle& p) { return p.age >= p.life; });
    const Vec3 here = gameObject().position();
    if (emitting && dt > 0) {
        // Carries the fraction between frames: a rate of 20 at 0.016 s adds 0.32 a step, so the
        // fourth step reaches 1.28, emits one and keeps 0.28. At 400 live particles emission waits
        // and the carry is kept.
        carry_ += rate * dt;
        std::uniform_real_distribution<float> u(0, 1);
        const Vec3 from = hasLast_ ? lastPos_ : here;
        while (carry_ >= 1 && parts_.size() < 400) {
            carry_ -= 1;
            const float a = u(rng_) * 6.2831853f;
            // Each particle varies around the settings: 40 to 100% of the speed, 70 to 130% of the
            // lifetime, 60 to 140% of the size, and a spin of up to 180 degrees a second either
            // way.
            const float s = speed * (0.4f + 0.6f * u(rng_));
            Particle p;
            p.pos = lerp(from, here, u(rng_));  // spread along the path so fast flights leave a trail
            p.vel = {std::cos(a) * s, std::sin(a) * s, 0};
            p.life = lifetime * (0.7f + 0.6f * u(rng_));
            p.size = size * (0.6f + 0.8f * u(rng_));
            p.spin = (u(rng_) - 0.5f) * 360;
            p.rot = u(rng_) * 360;
            parts_.push_back(p);
        }
    }
    // Recorded after emission, since the spread above needs the previous step's position, and also
    // while not emitting.
    lastPos_ = here;
    hasLast_ = true;
}

}  // namespace tr
