#pragma once
// Resource templates and scenes from JSON under assets/, and the table of component types that data may name.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Components.h"
#include "platform/Object.h"

namespace tr {

class World;

class Resources {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    Resources();
    ~Resources();

    // Component types known by name ("Item", "RoomScene", ...).
    static void registerType(const std::string& name, Factory f);
    static std::unique_ptr<Component> create(const std::string& name);
    // Scene data the game completes when the scene is first read, before anything is built from it (the
    // map's room buttons, one per row of a table the engine does not know).
    using SceneFiller = std::function<void(nlohmann::json& scene)>;
    static void registerSceneFiller(const std::string& scene, SceneFiller f);

    // Template JSON for a path such as "Items/Room1/Drawer"; throws std::runtime_error naming the path.
    const nlohmann::json& templateJson(const std::string& path);
    bool hasTemplate(const std::string& path);
    // A sprite resource ("BGCompressed/Room1") as its art string.
    std::string spriteArt(const std::string& path);
    const nlohmann::json& sceneJson(const std::string& name);
    bool hasScene(const std::string& name);
    // Reads a scene's file ahead of its load, so that the load has less to do at once; a problem with it is
    // left for the load to report.
    void prepareScene(const std::string& name) noexcept;
    const nlohmann::json& fileJson(const std::string& relative);  // cached
    std::shared_ptr<const Animator::Controller> animator(const std::string& relative);

    int filesRead() const { return filesRead_; }
    // True the first time it is asked about `about`: damaged data is reported once per run, not per scene load.
    bool firstWarning(const std::string& about);

private:
    const nlohmann::json* tryTemplate(const std::string& path);
    std::shared_ptr<const Animator::Controller> readAnimator(const std::string& relative, const nlohmann::json& j);
    // JSON values by path, defined in Resources.cpp only: the files read, and the scenes with their
    // generated parts filled in.
    struct Files;
    std::unique_ptr<Files> files_;
    std::unique_ptr<Files> filledScenes_;
    std::map<std::string, bool> missing_;
    std::map<std::string, std::shared_ptr<const Animator::Controller>> animators_;
    int filesRead_ = 0;
    std::set<std::string> warned_;
};

// Builds objects from JSON and resolves "@path" references once everything exists.
class SceneLoader {
public:
    SceneLoader(World& world, GameObject* refRoot) : world_(world), refRoot_(refRoot) {}
    GameObject& build(const nlohmann::json& desc, GameObject* parent);
    void refLater(const nlohmann::json& value, ObjRef* target);
    void refsLater(const nlohmann::json& value, std::vector<ObjRef>* target);
    void finish();  // resolves references, then wakes the new objects
    void setRefRoot(GameObject* r) { refRoot_ = r; }
    World& world() { return world_; }
    std::vector<GameObject*> built;

private:
    struct Pending {
        std::string path;
        ObjRef* one = nullptr;
        std::vector<ObjRef>* many = nullptr;
    };
    GameObject* resolve(const std::string& path) const;
    void buildIncluded(const std::string& file, GameObject& o);
    World& world_;
    int depth_ = 0;  // of the object being built
    GameObject* refRoot_;
    std::vector<Pending> pending_;
    std::vector<GameObject*> roots_;
};

// JSON helpers for configure().
Vec2 jsonVec2(const nlohmann::json& j, Vec2 fallback);
Vec3 jsonVec3(const nlohmann::json& j, Vec3 fallback);

// Registers component class T under the name that scene data uses.
template <class T>
void RegisterComponent(const char* name) {
    Resources::registerType(name, [] { return std::make_unique<T>(); });
}

}  // namespace tr
