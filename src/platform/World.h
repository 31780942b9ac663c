#pragma once
// The world: the loaded scene plus the objects kept alive across loads, the clock, and the frame loop.
//
// Order of one frame (runFrame):
//   0. destruction and a scene load asked for between frames
//   1. time advances (scaled by timeScale)
//   2. input: queued pointer events are dispatched, the back key is latched for this frame
//   3. start steps of components that are enabled and active and have not started yet
//   4. per-frame steps (Update)
//   5. repeating timers that are due
//   6. routines waiting one frame or seconds
//   7. animators and particle systems advance (animation events call operations)
//   8. after-all steps (LateUpdate)
//   9. drawing (the back end is handed a DrawList)
//  10. routines waiting for the end of the frame
//  11. destruction of objects destroyed during the frame, children included; then a pending scene load
// Objects created during a frame get their start step in the next frame's step 3 (or in this frame's, when
// created before it). Structural changes are never applied in the middle of a walk over the hierarchy.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Backend.h"
#include "platform/Components.h"
#include "platform/Fingers.h"
#include "platform/NullBackend.h"
#include "platform/Object.h"

namespace tr {

class Prefs;
class Device;
class Resources;

class World {
public:
    World(Prefs& prefs, Device& device, Resources& resources);
    ~World();

    Prefs& prefs() { return prefs_; }
    Device& device() { return device_; }
    Resources& resources() { return resources_; }
    // The sound device; the silent one until one is set and after clearAudio.
    void setAudio(AudioDevice& a) { audio_ = &a; }
    void clearAudio() { audio_ = &nullAudio_; }
    AudioDevice& audio() const { return *audio_; }

    // --- objects
    GameObject& createObject(const std::string& name, GameObject* parent = nullptr);
    // Instance of a resource template ("Items/Room1/Drawer"); throws with the path when missing.
    GameObject& Instantiate(const std::string& templatePath, GameObject* parent = nullptr);
    // The same, for content that may be missing: null, with the reason in `error`, instead of throwing.
    GameObject* TryInstantiate(const std::string& templatePath, std::string& error, GameObject* parent = nullptr);
    void Destroy(GameObject* o);  // at the end of the frame (between frames: as the next begins), children included
    void DontDestroyOnLoad(GameObject* o);
    bool isKeptAlive(const GameObject* o) const;
    GameObject* lookup(ObjectId id) const;
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    // Searches over active objects only: by name, or by "a/b/c" path.
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    // Any object (also inactive) by path from a root; used to resolve scene references.
    GameObject* FindAnywhere(std::string_view path) const;
    template <class T>
    T* FindObjectOfType() const {
        T* found = nullptr;
        visitActive([&](GameObject& o) {
            if (found) return;
            if (auto* c = o.GetComponent<T>(); c && !o.destroyed()) found = c;
        });
        return found;
    }
    void visitActive(const std::function<void(GameObject&)>& fn) const;
    void visitAll(const std::function<void(GameObject&)>& fn) const;

    // --- scenes
    const std::string& sceneName() const { return scene_; }
    // Plain load: replaces the scene at the end of this frame (outside a frame: as the next one begins).
    // Throws when the scene does not exist.
    void LoadScene(const std::string& name);
    void LoadSceneAsync(const std::string& name) { LoadScene(name); }
    // Builds the whole new scene first: when a file of it is missing or damaged, the old scene stays, one log
    // line names the file, components hear OnSceneLoadFailed, and the error is thrown on.
    void loadSceneNow(const std::string& name);
    bool scenePending() const { return !pendingScene_.empty(); }

    // --- time
    double time() const { return time_; }
    float deltaTime() const { return dt_; }
    double unscaledTime() const { return unscaledTime_; }
    float timeScale = 1;
    std::uint64_t frameCount() const { return frame_; }
    // Runs one frame of `dt` real seconds.
    void runFrame(float dt);
    // The window frames are shown in; one that shows nothing until one is set and after clearWindow.
    void setWindow(Window& w) { window_ = &w; }
    void clearWindow() { window_ = &nullWindow_; }

    // --- screen and camera
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }
    void setScreenSize(int w, int h);
    // Play happens in a 16:9 core of kDesignW x kDesignH design units, scaled to fit the screen and centred;
    // round it each scene shows more of itself, up to kBleedW x kBleedH (4:3 and 21:9 round the core).
    static constexpr float kDesignW = 1920, kDesignH = 1080, kBleedW = 2520, kBleedH = 1440;
    float designScale() const;   // window pixels per design unit
    ClipRect viewport() const;   // the 16:9 core in window pixels (may reach a little past the window's edges)
    Vec2 shownSize() const;      // design units of what the screen shows: the core and its bleed, at most kBleed
    ClipRect shownArea() const;  // the same in window pixels; outside it (a squarish window) are bars
    // The parts of the window a notch or rounded corner may hide, in window pixels (left, top, right, bottom).
    void setSafeInsets(float left, float top, float right, float bottom);
    struct Insets {
        float left = 0, top = 0, right = 0, bottom = 0;
    };
    Insets safeInsets() const;  // in design units, within the shown area
    Vec3 ScreenToWorldPoint(float sx, float sy, float depth = 0) const;
    Vec2 WorldToScreenPoint(const Vec3& p) const;
    GameObject* mainCamera() const;
    float worldHeight() const;  // visible world units, bottom to top

    // --- input
    void queuePointer(PlatformEvent::Kind kind, float x, float y);
    // A back end's pointer event: the mouse goes straight on, touches first pick the finger that acts.
    void queueInput(const PlatformEvent& e);
    void pressBack() { backQueued_ = true; }
    bool GetBackKeyDown() const { return backThisFrame_; }
    Vec2 pointerPosition() const { return pointer_; }
    bool pointerHeld() const { return pressed_; }
    bool pointerDownThisFrame() const { return downThisFrame_; }
    bool pointerUpThisFrame() const { return upThisFrame_; }
    bool multiTouchEnabled = true;  // one finger acts at a time whatever it says (see Fingers)
    float dragThreshold = 10;       // pixels
    // Topmost receiver under a screen point (respecting ray-blocking groups); for tests and the driver.
    GameObject* hitTest(float sx, float sy) const;

    // --- physics
    std::vector<Collider2D*> OverlapCircleAll(Vec2 centre, float radius, const std::string& layer) const;

    // --- app notifications
    void notifyPause(bool paused);
    void notifyQuit();

    // --- drawing
    DrawList buildDrawList() const;
    const DrawList& lastDrawList() const { return lastDraw_; }

    // --- audio log (sources started since the last drain)
    void noteAudioStart(AudioSource* s);
    std::vector<ObjRef> drainAudioStarts();
    int allocateVoice() { return ++voices_; }

    // Every component that exists; for the engine's own phases.
    void registerComponent(Component* c);
    void registerRoutineOwner(Component* c);
    void registerObject(GameObject* o);
    void unregisterObject(GameObject* o);
    // Something that decides whether a component may start changed (activity, enabled flag, wake-up).
    void noteActivityChange() { ++activity_; }

private:
    void runStarts();
    void flushDestroyed();
    void applyPendingScene();
    void replaceScene(const std::string& name);
    void dispatchPointer(const PlatformEvent::Kind kind, float x, float y);
    GameObject* handlerFor(GameObject* o, PointerKind k) const;
    void deliver(GameObject* o, PointerKind k, const PointerEvent& e);
    void destroyNow(std::unique_ptr<GameObject> o);
    std::vector<Component*> liveComponents();

    Prefs& prefs_;
    Device& device_;
    Resources& resources_;
    NullAudio nullAudio_;
    NullWindow nullWindow_;
    AudioDevice* audio_ = &nullAudio_;
    Window* window_ = &nullWindow_;

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::unordered_map<ObjectId, GameObject*> live_;
    std::vector<ObjectId> keepAlive_;
    std::vector<Component*> components_;  // pruned at flush
    std::vector<Component*> stepped_;     // those with frame steps, in the same order
    std::vector<Component*> animated_;    // animators and particle systems, in the same order
    std::vector<Component*> pendingStart_;
    // Components waiting to start are tested again only after a change that could let one start.
    std::uint64_t activity_ = 0, registered_ = 0;
    std::uint64_t startsCheckedAt_ = ~0ull, startsCheckedCount_ = 0;
    std::vector<Component*> routineOwners_;
    std::vector<ObjectId> toDestroy_;
    std::string scene_;
    std::string pendingScene_;
    bool inFrame_ = false;
    bool endPhase_ = false;

    double time_ = 0, unscaledTime_ = 0;
    float dt_ = 0;
    std::uint64_t frame_ = 0;
    int screenW_ = 1920, screenH_ = 1080;
    Insets safePx_;
    void fitCanvases();

    struct QueuedPointer {
        PlatformEvent::Kind kind;
        float x, y;
    };
    std::deque<QueuedPointer> pointerQueue_;
    Fingers fingers_;
    std::vector<Fingers::Step> fingerSteps_;
    bool backQueued_ = false, backThisFrame_ = false;
    Vec2 pointer_;
    bool pressed_ = false, dragging_ = false;
    bool downThisFrame_ = false, upThisFrame_ = false;
    Vec2 pressPos_;
    ObjRef pressObj_, clickObj_, dragObj_, hoverObj_;

    DrawList lastDraw_;
    std::vector<ObjRef> audioStarts_;
    int voices_ = 0;

    friend class GameObject;
    friend class Component;
};

}  // namespace tr
