/*
 * Turns JSON asset files into game objects. Resources parses files on demand and serves templates,
 * scenes and animation controllers from its caches; SceneLoader walks such a document, creates the
 * objects recursively and configures their components. Component types and scene fillers are
 * registered by name in tables shared by the whole process, and must be there before a scene that
 * needs them is built. Loading has two stages: build creates objects and queues references to
 * others, then finish resolves those references and wakes the components. Errors in a main
 * document are thrown, while errors in an included file are logged and cost only the entries
 * concerned.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/World.h"

namespace tr {
namespace fs = std::filesystem;

namespace {
constexpr std::size_t kMaxDataFile = 16u << 20;  // a scene, template or layout file
constexpr int kMaxDepth = 48;                    // objects inside objects
constexpr double kMaxNumber = 1e5;               // any position, size, scale or angle in scene data
constexpr std::size_t kMaxWarnings = 5;          // about one included file's entries; the rest are counted

// A static inside a function is constructed on first use, so types can be registered even while
// other globals are still being initialised.
std::map<std::string, Resources::Factory>& factories() {
    static std::map<std::string, Resources::Factory> f;
    return f;
}
}  // namespace

// A type of its own, so that the class can hold the caches through pointers to a type completed
// only here.
struct Resources::Files : std::map<std::string, nlohmann::json> {};

Resources::Resources() : files_(std::make_unique<Files>()), filledScenes_(std::make_unique<Files>()) {}
// Defined here because destroying the unique_ptr members needs the complete Files type.
Resources::~Resources() = default;

// Registering a name again replaces the earlier factory.
void Resources::registerType(const std::string& name, Factory f) { factories()[name] = std::move(f); }

namespace {
std::map<std::string, Resources::SceneFiller>& sceneFillers() {
    static std::map<std::string, Resources::SceneFiller> f;
    return f;
}
}  // namespace

// A filler registered after its scene was already filled does not change the copy kept by
// sceneJson.
void Resources::registerSceneFiller(const std::string& scene, SceneFiller f) { sceneFillers()[scene] = std::move(f); }

// Null for an unknown name; build turns that into an error naming the object.
std::unique_ptr<Component> Resources::create(const std::string& name) {
    auto it = factories().find(name);
    if (it == factories().end()) return nullptr;
    return it->second();
}

// Parses a file on first use and keeps the result. Map entries stay where they are when others are
// added, so returned references survive later reads. Failures are thrown and not remembered: the
// next call tries the disk again.
const nlohmann::json& Resources::fileJson(const std::string& relative) {
    auto it = files_->find(relative);
    if (it != files_->end()) return it->second;
    std::string text, why;
    // The exact text "is missing" selects the message, so this comparison depends on the wording
    // readPlainFile uses.
    if (!readPlainFile(assetPath(relative), kMaxDataFile, text, why))
        throw std::runtime_error(why == "is missing" ? "missing resource file " + relative
                                                     : "resource file " + relative + " " + why);
    ++filesRead_;
    try {
        return files_->emplace(relative, nlohmann::json::parse(text)).first->second;
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("damaged resource file " + relative + ": " + e.what());
    }
}

// Looks in two places. For "props/chair" it tries the file res/props/chair.json first, then the
// entry "chair" in the catalog res/props.json, so a file of its own wins over a catalog entry.
// Names found missing are remembered to spare the disk, which means a file added later goes
// unnoticed.
const nlohmann::json* Resources::tryTemplate(const std::string& path) {
    const std::string single = "res/" + path + ".json";
    if (!missing_.count(single)) {
        if (files_->count(single) || fs::exists(assetPath(single))) return &fileJson(single);
        missing_[single] = true;
    }
    // Without a slash there is no folder part to name a catalog.
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return nullptr;
    const std::string catalog = "res/" + path.substr(0, slash) + ".json";
    if (missing_.count(catalog)) return nullptr;
    if (!files_->count(catalog) && !fs::exists(assetPath(catalog))) {
        missing_[catalog] = true;
        return nullptr;
    }
    const nlohmann::json& cat = fileJson(catalog);
    auto it = cat.find(path.substr(slash + 1));
    return it == cat.end() ? nullptr : &*it;
}

const nlohmann::json& Resources::templateJson(const std::string& path) {
    if (const nlohmann::json* j = tryTemplate(path)) return *j;
    throw std::runtime_error("missing resource " + path);
}

bool Resources::hasTemplate(const std::string& path) { return tryTemplate(path) != nullptr; }

// A template can be just the art name as text, or an object with an "art" field; without that
// field the result is empty.
std::string Resources::spriteArt(const std::string& path) {
    const nlohmann::json& j = templateJson(path);
    if (j.is_string()) return j.get<std::string>();
    return j.value("art", "");
}

// Slashes and ".." are refused so that a name can only mean a file directly in the scenes folder.
bool Resources::hasScene(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
    std::error_code ec;  // a name too long for the system is simply not a scene
    return files_->count("scenes/" + name + ".json") || fs::exists(assetPath("scenes/" + name + ".json"), ec);
}

// A scene with a filler is served from a second cache. The filler works on a copy, so the parsed
// file stays as read, and it runs once per scene. If it throws, nothing is stored and the next
// call runs it again.
const nlohmann::json& Resources::sceneJson(const std::string& name) {
    if (!hasScene(name)) throw std::runtime_error("no scene named " + name);
    const nlohmann::json& file = fileJson("scenes/" + name + ".json");
    const auto filler = sceneFillers().find(name);
    if (filler == sceneFillers().end()) return file;
    if (auto it = filledScenes_->find(name); it != filledScenes_->end()) return it->second;
    nlohmann::json filled = file;
    filler->second(filled);
    return filledScenes_->emplace(name, std::move(filled)).first->second;
}

// Fills the caches ahead of time, so that the real load finds the scene already parsed and filled.
void Resources::prepareScene(const std::string& name) noexcept {
    try {
        if (hasScene(name)) sceneJson(name);
    } catch (const std::exception&) {
        // The load reads it again and says what is wrong.
    }
}

// Everyone asking for the same file shares one controller, which is const because of that. JSON
// type errors from the reader are rethrown with the file's name.
std::shared_ptr<const Animator::Controller> Resources::animator(const std::string& relative) {
    if (auto it = animators_.find(relative); it != animators_.end()) return it->second;
    const nlohmann::json& j = fileJson(relative);
    try {
        return readAnimator(relative, j);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("damaged animation file " + relative + ": " + e.what());
    }
}

// The controller enters the cache only at the very end, so a file that fails halfway leaves no
// partial entry behind.
std::shared_ptr<const Animator::Controller> Resources::readAnimator(const std::string& relative, const nlohmann::json& j) {
    if (!j.is_object()) throw std::runtime_error("damaged animation file " + relative + ": not an object");
    auto c = std::make_shared<Animator::Controller>();
    c->defaultState = j.value("default", "Idle");
    // Kept in a named variable on purpose: items() refers to the object it is called on, and a
    // temporary returned by value() would be gone before the loop ran. The same copy-then-loop
    // pattern is used for the lists below.
    const nlohmann::json states = j.value("states", nlohmann::json::object());
    for (auto& [name, sj] : states.items()) {
        Animator::State s;
        s.length = sj.value("length", 0.0f);
        s.loop = sj.value("loop", false);
        s.next = sj.value("next", "");
        const nlohmann::json tracks = sj.value("tracks", nlohmann::json::array());
        for (const auto& tj : tracks) {
            Animator::Track t;
            t.path = tj.value("path", "");
            t.prop = tj.value("prop", "");
            const nlohmann::json keys = tj.value("keys", nlohmann::json::array());
            // at() throws on a pair that is too short, which animator reports as a damaged file.
            for (const auto& k : keys) t.keys.push_back({k.at(0).get<float>(), k.at(1).get<float>()});
            s.tracks.push_back(std::move(t));
        }
        const nlohmann::json events = sj.value("events", nlohmann::json::array());
        for (const auto& ej : events) s.events.push_back({ej.value("time", 0.0f), ej.value("call", "")});
        c->states[name] = std::move(s);
    }
    // Guarantees that the default state exists. A file without any states gives one empty state
    // named "Idle".
    if (!c->states.count(c->defaultState)) c->states[c->defaultState] = {};
    const nlohmann::json transitions = j.value("transitions", nlohmann::json::array());
    for (const auto& tj : transitions) {
        Animator::Transition t;
        t.from = tj.value("from", "*");
        t.to = tj.value("to", "");
        t.trigger = tj.value("trigger", "");
        t.flag = tj.value("flag", "");
        t.value = tj.value("value", true);
        c->transitions.push_back(std::move(t));
    }
    animators_[relative] = c;
    return c;
}

// ---------------------------------------------------------------- SceneLoader

Vec2 jsonVec2(const nlohmann::json& j, Vec2 fallback) {
    // The fallback is taken as a whole: [5] gives the fallback, not x = 5. Further numbers are
    // ignored, and an element that is not a number throws.
    if (!j.is_array() || j.size() < 2) return fallback;
    return {j[0].get<float>(), j[1].get<float>()};
}

// With two numbers only z comes from the fallback: [3, 4] with {1, 1, 1} gives {3, 4, 1}, so a
// flat scale keeps its depth of 1.
Vec3 jsonVec3(const nlohmann::json& j, Vec3 fallback) {
    if (!j.is_array() || j.size() < 2) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : fallback.z};
}

namespace {
// A number, or a list of up to three, that scene data may use for a placement: finite and not absurd.
bool placementNumbers(const nlohmann::json& j) {
    // The limit itself still passes: 100000 is accepted and 100001 is not. The type is checked
    // first because get would throw on text.
    auto ok = [](const nlohmann::json& v) { return v.is_number() && std::fabs(v.get<double>()) <= kMaxNumber; };
    if (j.is_number()) return ok(j);
    return j.is_array() && j.size() >= 2 && j.size() <= 3 && std::all_of(j.begin(), j.end(), ok);
}

// Why one object of an included file (a room's anchors) cannot be built, or "" when it can. `field` is the
// size of the rectangle it is placed in, when that is a rectangle: a centred point must lie inside it.
std::string entryProblem(const nlohmann::json& d, const Vec2* field, int depth) {
    // Tested before the entry is looked into, which bounds the recursion over children.
    if (depth > kMaxDepth) return "is nested more than " + std::to_string(kMaxDepth) + " deep";
    if (!d.is_object()) return "is not an object";
    const auto name = d.find("name");
    // Stricter than build, which would name such an object "GameObject": included entries are told
    // apart by name.
    if (name == d.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) return "has no name";
    const std::string& n = name->get_ref<const std::string&>();
    // A slash separates the steps of a reference path, so a name containing one could never be
    // matched by resolve.
    if (n.size() > 64 || n.find('/') != std::string::npos)
        return "has a name that cannot be looked up (a '/' or over 64 letters)";
    for (const char* key : {"tag", "layer"})
        if (d.contains(key) && !d[key].is_string()) return std::string("has a ") + key + " that is not text";
    for (const char* key : {"pos", "rot", "scale"})
        if (d.contains(key) && !placementNumbers(d[key])) return std::string("has a ") + key + " that is not a sensible number";
    Vec2 size{0, 0};
    bool rect = false;
    if (const auto r = d.find("rect"); r != d.end()) {
        if (!r->is_object()) return "has a rect that is not an object";
        for (const char* key : {"pos", "size", "anchorMin", "anchorMax", "pivot"})
            if (r->contains(key) && !placementNumbers((*r)[key]))
                return std::string("has a rect ") + key + " that is not a sensible number";
        // A missing key yields null, which jsonVec2 answers with its fallback. These defaults must
        // stay equal to those in build, or the check would judge another placement than the one
        // built.
        const Vec2 pos = jsonVec2(r->value("pos", nlohmann::json()), {0, 0});
        size = jsonVec2(r->value("size", nlohmann::json()), {100, 100});
        rect = true;
        // Without anchorMin the position counts from the middle of the field, so half the size is
        // the limit: in a field 800 wide, x = 400 passes and 401 does not. With an anchor given,
        // the origin is elsewhere and the test is skipped. Only the point is tested, not the
        // rectangle's extent.
        if (field && !r->contains("anchorMin") && (std::fabs(pos.x) > field->x / 2 || std::fabs(pos.y) > field->y / 2))
            return "lies outside the room";
    }
    // Children are measured against this object's rectangle, or not at all when it has none. One
    // bad descendant refuses the whole entry.
    if (const auto kids = d.find("children"); kids != d.end()) {
        if (!kids->is_array()) return "has children that are not a list";
        // The prefix is added once only, so a fault five levels down still reads as a single
        // "holds an entry that ...".
        for (const auto& ch : *kids)
            if (std::string why = entryProblem(ch, rect ? &size : nullptr, depth + 1); !why.empty())
                return why.rfind("holds an entry", 0) == 0 ? why : "holds an entry that " + why;
    }
    return "";
}
}  // namespace

// True the first time a text is seen, so that loading the same scene again does not repeat its
// warnings.
bool Resources::firstWarning(const std::string& about) { return warned_.insert(about).second; }

// Builds the entries of another file as children of this object. A file that cannot be used is
// logged and skipped, so the object itself and the rest of the scene still load.
void SceneLoader::buildIncluded(const std::string& file, GameObject& o) {
    Resources& res = world_.resources();
    const nlohmann::json* inc = nullptr;
    std::string why;
    try {
        inc = &res.fileJson(file);
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (inc && (!inc->is_object() || !inc->contains("children") || !(*inc)["children"].is_array())) {
        why = file + " is not a list of objects ({\"children\": [...]})";
        inc = nullptr;
    }
    if (!inc) {
        if (res.firstWarning(file)) Log::warn("scene data: " + why + "; what it holds is left out");
        return;
    }
    // Only used as the limit for centred points when the object has a rectangle; otherwise a null
    // pointer switches that check off.
    const Vec2 field = o.hasRect() ? o.rect().sizeDelta : Vec2{0, 0};
    std::set<std::string> names;
    std::size_t refused = 0;
    const auto& list = (*inc)["children"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& ch = list[i];
        std::string problem = entryProblem(ch, o.hasRect() ? &field : nullptr, depth_ + 1);
        // The name is read only after entryProblem has proved it to be there and to be text;
        // indexing a const object with a missing key would be undefined. Of two entries called
        // "lamp" the first is built and the second refused.
        if (problem.empty() && !names.insert(ch["name"].get<std::string>()).second) problem = "has the name of an earlier entry";
        // The check above does not cover component settings or unknown types, so building can
        // still throw. Success continues with the next entry; every refusal falls through to the
        // warning.
        if (problem.empty()) try {
                build(ch, &o);
                continue;
            } catch (const std::exception& e) {
                problem = std::string("cannot be built: ") + e.what();
            }
        // The entry may have been refused for lacking a usable name, so each step is tested again
        // before the name goes into the message.
        const std::string what = ch.is_object() && ch.contains("name") && ch["name"].is_string()
                                     ? " (" + ch["name"].get<std::string>().substr(0, 64) + ")"
                                     : "";
        // Every refusal is counted but only the first five are described: with eight bad entries
        // there are five lines and one saying 3 more. The file and index form the key for warning
        // once, and the message counts entries from 1.
        if (++refused <= kMaxWarnings && res.firstWarning(file + "#" + std::to_string(i)))
            Log::warn("scene data: " + file + ": entry " + std::to_string(i + 1) + what + " " + problem + "; left out");
    }
    if (refused > kMaxWarnings && res.firstWarning(file + "#more"))
        Log::warn("scene data: " + file + ": " + std::to_string(refused - kMaxWarnings) + " more entries left out");
}

// Creates one object with its components and subtree, and returns it. Nothing is awake yet and '@'
// references are still open; finish must follow once everything is built.
GameObject& SceneLoader::build(const nlohmann::json& d, GameObject* parent) {
    // Included files are built through this same loader, so their levels count too. This is what
    // stops a file that includes itself, as entryProblem does not follow includes.
    if (depth_ >= kMaxDepth)
        throw std::runtime_error("scene data nested more than " + std::to_string(kMaxDepth) + " deep under " +
                                 (parent ? parent->name() : std::string("the scene")));
    // Lowers the depth again on every way out. That matters for exceptions: buildIncluded catches
    // them and goes on with the next entry, which must start at the right depth.
    struct Deeper {
        int& d;
        explicit Deeper(int& depth) : d(++depth) {}
        ~Deeper() { --d; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;
    } deeper(depth_);
    GameObject& o = world_.createObject(d.value("name", "GameObject"), parent);
    // Roots are the objects without a parent. The list of everything built has the top object
    // first, which finish relies on for templates placed under a parent.
    if (!parent) roots_.push_back(&o);
    built.push_back(&o);
    if (d.contains("tag")) o.setTag(d["tag"].get<std::string>());
    if (d.contains("layer")) o.setLayer(d["layer"].get<std::string>());
    if (d.contains("rect")) {
        const auto& r = d["rect"];
        RectData rd;
        rd.anchorMin = jsonVec2(r.value("anchorMin", nlohmann::json()), {0.5f, 0.5f});
        // Falls back to anchorMin, so giving just one anchor pins the rectangle to a point instead
        // of stretching it.
        rd.anchorMax = jsonVec2(r.value("anchorMax", nlohmann::json()), rd.anchorMin);
        rd.pivot = jsonVec2(r.value("pivot", nlohmann::json()), {0.5f, 0.5f});
        rd.anchoredPosition = jsonVec2(r.value("pos", nlohmann::json()), {0, 0});
        rd.sizeDelta = jsonVec2(r.value("size", nlohmann::json()), {100, 100});
        if (const auto safe = r.find("safe"); safe != r.end() && safe->is_boolean()) rd.safe = safe->get<bool>();
        o.setRect(rd);
    }
    // Comes after the rectangle, so an object with both takes this position over the one inside
    // "rect". There z is dropped.
    if (d.contains("pos")) {
        const Vec3 p = jsonVec3(d["pos"], {0, 0, 0});
        if (o.hasRect())
            o.setAnchoredPosition({p.x, p.y});
        else
            o.setLocalPosition(p);
    }
    o.setLocalRotation(d.value("rot", 0.0f));
    if (d.contains("scale")) {
        const auto& s = d["scale"];
        // A single number scales x and y alike and leaves z at 1: 2 becomes {2, 2, 1}.
        o.setLocalScale(s.is_number() ? Vec3{s.get<float>(), s.get<float>(), 1} : jsonVec3(s, {1, 1, 1}));
    }
    // Settings are applied before the component is attached. Moving the pointer does not move the
    // component itself, so addresses of its fields queued for references during configure stay
    // valid.
    auto add = [&](const char* key, auto make) {
        if (auto it = d.find(key); it != d.end()) {
            auto c = make();
            c->configure(*it, *this);
            o.attach(std::move(c));
        }
    };
    add("camera", [] { return std::make_unique<Camera>(); });
    add("canvas", [] { return std::make_unique<Canvas>(); });
    add("group", [] { return std::make_unique<CanvasGroup>(); });
    add("sprite", [] { return std::make_unique<SpriteRenderer>(); });
    add("image", [] { return std::make_unique<Image>(); });
    add("text", [] { return std::make_unique<Text>(); });
    add("button", [] { return std::make_unique<Button>(); });
    // A mask has no settings, so a plain true is enough and configure is not called.
    if (d.value("mask", false)) o.attach(std::make_unique<Mask>());
    add("collider", [] { return std::make_unique<Collider2D>(); });
    add("animator", [] { return std::make_unique<Animator>(); });
    add("audio", [] { return std::make_unique<AudioSource>(); });
    add("particles", [] { return std::make_unique<ParticleSystem>(); });
    // The JSON library keeps object keys sorted, so these are attached in order of type name, not
    // in the order written. An unknown type ends the build with an error.
    if (auto it = d.find("components"); it != d.end())
        for (auto& [type, fields] : it->items()) {
            auto c = Resources::create(type);
            if (!c) throw std::runtime_error("unknown component type " + type + " on " + o.name());
            c->configure(fields, *this);
            if (fields.is_object() && fields.contains("enabled")) c->setEnabled(fields["enabled"].get<bool>());
            o.attach(std::move(c));
        }
    auto buildChildren = [&](const nlohmann::json& list) {
        for (const auto& ch : list) build(ch, &o);
    };
    // An included file (a room's layout) is checked entry by entry: a damaged one costs its own objects only.
    if (auto it = d.find("include"); it != d.end()) buildIncluded(it->get<std::string>(), o);
    // These are created after the included ones. A failure here is not caught as it is for
    // included entries, but goes up to the caller.
    if (auto it = d.find("children"); it != d.end()) buildChildren(*it);
    // Inactive last, so that the subtree is complete before it is switched off.
    if (!d.value("active", true)) o.setActiveFlag(false);
    return o;
}

// Queues a reference written as "@path" until all objects exist: "@Door/Knob" is stored as
// "Door/Knob". Other values leave the target unchanged. The target's address is kept, so it must
// stay in place until finish.
void SceneLoader::refLater(const nlohmann::json& value, ObjRef* target) {
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        if (!s.empty() && s[0] == '@') pending_.push_back({s.substr(1), target, nullptr});
    }
}

// A list in the data replaces whatever the vector held; a value that is not a list leaves it
// alone. The vector's own address is queued, not that of an element, so it may grow while finish
// appends to it.
void SceneLoader::refsLater(const nlohmann::json& value, std::vector<ObjRef>* target) {
    if (!value.is_array()) return;
    target->clear();
    for (const auto& v : value)
        if (v.is_string() && !v.get<std::string>().empty() && v.get<std::string>()[0] == '@')
            pending_.push_back({v.get<std::string>().substr(1), nullptr, target});
}

// Searches from near to far: below the reference root, then this loader's own roots, then the
// whole world. The order keeps a reference within what was just loaded when another object
// elsewhere has the same path. An empty path, from a bare "@", means the reference root when there
// is one.
GameObject* SceneLoader::resolve(const std::string& path) const {
    if (refRoot_) {
        if (path.empty()) return refRoot_;
        if (GameObject* g = refRoot_->FindChild(path)) return g;
    }
    const auto slash = path.find('/');
    // Without a slash the length is npos and the whole path is the first name.
    const std::string first = path.substr(0, slash);
    // Several roots may share a name; when one lacks the rest of the path, the next is tried.
    for (GameObject* r : roots_)
        if (r->name() == first) {
            if (slash == std::string::npos) return r;
            if (GameObject* g = r->FindChild(std::string_view(path).substr(slash + 1))) return g;
        }
    return world_.FindAnywhere(path);
}

// Second stage, to be called after build. All references are set before the first Awake runs, so a
// component can use objects that come later in the file.
void SceneLoader::finish() {
    for (const Pending& p : pending_) {
        GameObject* g = resolve(p.path);
        // A path that leads nowhere is logged and stored as an empty reference. In a list it still
        // takes its slot, so the other entries keep their positions.
        if (!g) Log::write("scene data: no object at " + p.path);
        if (p.one) *p.one = ObjRef(g);
        if (p.many) p.many->push_back(ObjRef(g));
    }
    // The queue holds raw addresses inside components, so it is emptied as soon as they have been
    // used.
    pending_.clear();
    std::vector<Component*> wake;
    for (GameObject* r : roots_) r->collectAwake(wake);
    // No roots but something built means a template under an existing parent.
    if (roots_.empty() && !built.empty()) built.front()->collectAwake(wake);
    // A template instantiated under a parent is not a root here: wake from its own top object.
    if (!built.empty() && built.front()->parent() && built.front()->parent()->activeInHierarchy() == false) wake.clear();
    // The flag is set before the call, so a component that is reached again from within its own
    // Awake is not woken twice.
    for (Component* c : wake) {
        if (c->awoken_) continue;
        c->awoken_ = true;
        c->Awake();
    }
    world_.noteActivityChange();
}

}  // namespace tr
