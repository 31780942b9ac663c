#pragma once
// The engine's built-in components: drawing state, UI, collision, animation, audio and particles.
// They hold state that the back ends draw and play; behaviour lives in the game's own components.

#include <map>
#include <random>
#include <set>

#include "platform/Backend.h"
#include "platform/Object.h"

namespace tr {

// Sorting layers, back to front. The engine knows only "Default"; a game gives its own list from its data
// (with the layer a canvas gets when its data names none).
void setSortingLayers(std::vector<std::string> backToFront, std::string canvasDefault);
const std::vector<std::string>& sortingLayers();
const std::string& defaultCanvasLayer();
// Position in the list; a name set by code that is not in it draws as "Default".
int sortingLayerIndex(const std::string& layer);
// For loading: throws, naming the layer and the known ones, when `layer` is not in the list.
void checkSortingLayer(const std::string& layer);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

class Camera final : public Component {
public:
    static constexpr int kEngineKind = 1;
    Camera() : Component(kEngineKind) {}
    bool hasFrameSteps() const override { return false; }
    const char* typeName() const override { return "Camera"; }
    float orthographicSize = 5;  // half the visible height in world units
    void configure(const nlohmann::json& f, SceneLoader& l) override;
};

// Marks a top-level UI root: covers the screen, one unit per design pixel, drawn at its sorting layer.
class Canvas final : public Component {
public:
    static constexpr int kEngineKind = 2;
    Canvas() : Component(kEngineKind) {}
    bool hasFrameSteps() const override { return false; }
    const char* typeName() const override { return "Canvas"; }
    std::string sortingLayer = defaultCanvasLayer();
    int sortingOrder = 0;
    void configure(const nlohmann::json& f, SceneLoader& l) override;
};

class SpriteRenderer final : public Component {
public:
    static constexpr int kEngineKind = 3;
    SpriteRenderer() : Component(kEngineKind) {}
    bool hasFrameSteps() const override { return false; }
    const char* typeName() const override { return "SpriteRenderer"; }
    std::string sprite;  // art path or "emoji:…"
    Vec2 size{1, 1};     // local units
    Color color;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    bool flipX = false;
    void configure(const nlohmann::json& f, SceneLoader& l) override;
};

class Image final : public Component {
public:
    static constexpr int kEngineKind = 4;
    Image() : Component(kEngineKind) {}
    bool hasFrameSteps() const override { return false; }
    const char* typeName() const override { return "Image"; }
    std::string sprite;
    Color color;
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool raycastTarget = true;
    bool preserveAspect = false;
    void configure(const nlohmann::json& f, SceneLoader& l) override;
};

class Text final : public Component {
public:
    static constexpr int kEngineKind = 5;
    Text() : Component(kEngineKind) {}
    bool hasFrameSteps() const override { return false; }
    const char* typeName() const override { return "Text"; }
    std::string text;
    float fontSize = 48;  // design pixels
    Color color;
    int align = 0;
    bool bold = false;
    bool raycastTarget = false;
    void configure(const nlohmann::json& f, SceneLoader& l) override;
};

// Sends `call` to `target` on a tap while interactable.
class Button final : public Component {
public:
    static constexpr int kEngineKind = 6;
    Button() : Component(kEngineKind) {}
    bool hasFrameSteps() const override { return false; }
    const char* typeName() const override { return "Button"; }
    bool interactable = true;
    std::string target;  // object name or path; empty: the button's own object
    std::string call;
    Arg arg;
    std::function<void()> onClick;  // set from code; runs instead of `call` when present
    bool handlesPointer(PointerKind k) const override { return k == PointerKind::Click; }
    void OnPointer(PointerKind k, const PointerEvent& e) override;
    void configure(const nlohmann::json& f, SceneLoader& l) override;
};

// Clips the drawing of everything under it to its rectangle.
class Mask final : public Component {
public:
    static constexpr int kEngineKind = 7;
    Mask() : Component(kEngineKind) {}
    bool hasFrameSteps() const override { return false; }
    const char* typeName() const override { return "Mask"; }
};

// Opacity and ray blocking for a subtree.
class CanvasGroup final : public Component {
public:
    static constexpr int kEngineKind = 8;
    CanvasGroup() : Component(kEngineKind) {}
    bool hasFrameSteps() const override { return false; }
    const char* typeName() const override { return "CanvasGroup"; }
    float alpha = 1;
    bool blocksRaycasts = true;
    void configure(const nlohmann::json& f, SceneLoader& l) override;
};

class Collider2D final : public Component {
public:
    static constexpr int kEngineKind = 9;
    Collider2D() : Component(kEngineKind) {}
    bool hasFrameSteps() const override { return false; }
    const char* typeName() const override { return "Collider2D"; }
    enum class Shape { Circle, Box } shape = Shape::Circle;
    float radius = 0.5f;
    Vec2 size{1, 1};
    Vec2 offset{0, 0};
    // World-space test of this shape against a circle.
    bool overlapsCircle(Vec2 centre, float r) const;
    bool containsPoint(Vec2 p) const { return overlapsCircle(p, 0); }
    // The same, with the object's world matrix already at hand (a walk over the tree has it).
    bool overlapsCircle(const Affine& world, Vec2 centre, float r) const;
    void configure(const nlohmann::json& f, SceneLoader& l) override;
};

// Data-driven animation controller; see docs/data-formats.md.
class Animator final : public Component {
public:
    static constexpr int kEngineKind = 10;
    Animator() : Component(kEngineKind) {}
    bool hasFrameSteps() const override { return false; }
    struct Key {
        float t, v;
    };
    struct Track {
        std::string path, prop;
        std::vector<Key> keys;
    };
    struct Event {
        float time;
        std::string call;
    };
    struct State {
        float length = 0;
        bool loop = false;
        std::string next;
        std::vector<Track> tracks;
        std::vector<Event> events;
    };
    struct Transition {
        std::string from, to, trigger, flag;
        bool value = true;
    };
    struct Controller {
        std::string defaultState;
        std::map<std::string, State> states;
        std::vector<Transition> transitions;
    };

    const char* typeName() const override { return "Animator"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void setController(std::shared_ptr<const Controller> c);
    const Controller* controller() const { return ctl_.get(); }

    void SetTrigger(const std::string& t) { triggers_.insert(t); }
    void ResetTrigger(const std::string& t) { triggers_.erase(t); }
    void SetBool(const std::string& f, bool v) { flags_[f] = v; }
    bool GetBool(const std::string& f) const;
    void Play(const std::string& state);
    const std::string& currentState() const { return state_; }
    float currentStateLength() const;
    float stateTime() const { return time_; }
    // Advances by dt seconds: transitions, tracks, events. Called by the world once per frame.
    void step(float dt);

private:
    void enter(const std::string& state);
    void applyTracks();
    struct Base {
        Vec3 pos, scale;
        float rot;
    };
    // The current state's tracks with their targets and properties looked up once per state entry.
    enum class Prop { Scale, X, Y, Rot, Raycast, Alpha, Other };
    struct Bound {
        const Track* track;
        Prop prop;
        ObjRef target;
        Base* base = nullptr;
    };
    const State* current() const;
    void bind();
    GameObject* targetOf(Bound& b);
    std::shared_ptr<const Controller> ctl_;
    std::string state_;
    float time_ = 0;
    std::set<std::string> triggers_;
    std::map<std::string, bool> flags_;
    std::map<std::string, Base> bases_;
    std::uint64_t lastFrame_ = 0;
    const State* cur_ = nullptr;  // the entry of state_ in the controller, or null
    const State* boundTo_ = nullptr;
    std::vector<Bound> bound_;
};

class AudioSource final : public Component {
public:
    static constexpr int kEngineKind = 11;
    AudioSource() : Component(kEngineKind) {}
    bool hasFrameSteps() const override { return false; }
    const char* typeName() const override { return "AudioSource"; }
    std::string clip;  // under assets/, empty: no clip
    float volume = 1;
    bool loop = false;
    bool mute = false;
    void Play();
    void Stop();
    bool isPlaying() const;
    void setVolume(float v);
    void setMute(bool m);
    int voice() const { return voice_; }
    int startCount() const { return starts_; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void OnDestroy() override;

private:
    void pushVolume();
    int voice_ = 0;
    bool playing_ = false;
    double startedAt = 0;
    double length_ = -1;
    int starts_ = 0;
};

// Particles are simulated here (deterministically) and drawn by the back end.
class ParticleSystem final : public Component {
public:
    static constexpr int kEngineKind = 12;
    ParticleSystem() : Component(kEngineKind) {}
    bool hasFrameSteps() const override { return false; }
    struct Particle {
        Vec3 pos, vel;
        float age = 0, life = 1, size = 1, spin = 0, rot = 0;
    };
    const char* typeName() const override { return "ParticleSystem"; }
    std::string sprite = "fx/sparkle.svg";
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    float rate = 60, lifetime = 0.6f, speed = 1.5f, size = 0.35f, gravity = 0;
    Color color;
    bool emitting = false;
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);  // stops emitting; live particles finish
    bool isEmitting() const { return emitting; }
    const std::vector<Particle>& particles() const { return parts_; }
    void step(float dt);
    void configure(const nlohmann::json& f, SceneLoader& l) override;

private:
    std::vector<Particle> parts_;
    float carry_ = 0;
    Vec3 lastPos_;
    bool hasLast_ = false;
    std::mt19937 rng_{12345};
};

}  // namespace tr
