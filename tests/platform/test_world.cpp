// The world: lifecycle steps, the order inside a frame, messages, finds, destruction, scene loads,
// placement, UI rectangles, the camera mapping and the overlap query.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/Glide.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/World.h"

#include "platform/EngineFixture.h"

using namespace tr;
namespace fs = std::filesystem;

namespace {

using tr::test::Engine;

using Log = std::vector<std::string>;

// Writes every step it sees, prefixed with its tag.
class Recorder : public Component {
public:
    explicit Recorder(Log* l = nullptr, std::string t = "") : log(l), tag(std::move(t)) {}
    const char* typeName() const override { return "Recorder"; }
    Log* log = nullptr;
    std::string tag;
    std::function<void()> onUpdate;
    void note(const std::string& s) {
        if (log) log->push_back(tag.empty() ? s : tag + ":" + s);
    }
    void Awake() override { note("Awake"); }
    void Start() override { note("Start"); }
    void Update() override {
        note("Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDestroy() override { note("OnDestroy"); }
    void OnSceneLoaded(const std::string& s) override { note("loaded " + s); }
    bool handlesPointer(PointerKind k) const override { return k == PointerKind::Down; }
    void OnPointer(PointerKind, const PointerEvent&) override { note("input"); }

    void timer() { note("timer"); }
    void animEvent() { note("animator"); }
    const MessageTable* messages() const override {
        static const MessageTable t =
            Messages<Recorder>().on("timer", &Recorder::timer).on("animEvent", &Recorder::animEvent).table();
        return &t;
    }
};

Recorder& addRecorder(GameObject& o, Log* log, std::string tag = "") { return o.addComponent<Recorder>(log, std::move(tag)); }

class FakeWindow : public Window {
public:
    explicit FakeWindow(Log* l) : log(l) {}
    Log* log;
    void size(int& w, int& h) const override { w = 1920, h = 1080; }
    void poll(std::vector<PlatformEvent>&) override {}
    void present(const DrawList&) override { log->push_back("draw"); }
    bool screenshot(const std::string&, std::string&) override { return false; }
    bool realTime() const override { return false; }
};

Routine loopNext(Log* log) {
    for (;;) {
        co_await NextFrame();
        log->push_back("routine");
    }
}
Routine loopEnd(Log* log) {
    for (;;) {
        co_await EndOfFrame();
        log->push_back("end");
    }
}

Log without(const Log& l, const std::string& drop) {
    Log out;
    for (auto& s : l)
        if (s != drop) out.push_back(s);
    return out;
}

}  // namespace

TEST(World, OneFrameRunsItsStepsInTheDocumentedOrder) {
    Log log;  // outlives the world: end steps write to it
    Engine e;
    FakeWindow win(&log);
    e.world.setWindow(win);
    GameObject& o = e.world.createObject("a");
    Recorder& r = addRecorder(o, &log);
    log.clear();
    o.addComponent<Collider2D>().radius = 1;
    auto ctl = std::make_shared<Animator::Controller>();
    ctl->defaultState = "Idle";
    ctl->states["Idle"].length = 1;
    ctl->states["Idle"].events.push_back({0, "animEvent"});
    o.addComponent<Animator>().setController(ctl);
    GameObject& victim = e.world.createObject("victim");
    addRecorder(victim, &log, "victim");
    log.clear();
    r.InvokeRepeating("timer", 0, 100);
    r.StartRoutine("n", loopNext(&log));
    r.StartRoutine("e", loopEnd(&log));
    const ObjRef victimRef(&victim);  // checked: the object is gone from the second frame on
    r.onUpdate = [&] {
        if (GameObject* v = victimRef.get()) e.world.Destroy(v);
    };
    e.world.queuePointer(PlatformEvent::Kind::PointerDown, 960, 540);
    e.frames(1);
    EXPECT_EQ(log, (Log{"input", "Start", "victim:Start", "Update", "timer", "routine", "animator", "LateUpdate", "draw", "end",
                        "victim:OnDestroy"}));
    EXPECT_EQ(e.world.Find("victim"), nullptr);

    log.clear();
    e.frames(1);
    EXPECT_EQ(log, (Log{"Update", "routine", "LateUpdate", "draw", "end"}));
    e.world.clearWindow();
}

TEST(World, AwakeWhenActiveStartOnlyWhenEnabledAndOnce) {
    Log log;  // outlives the world: end steps write to it
    Engine e;
    GameObject& o = e.world.createObject("o");
    addRecorder(o, &log, "on");
    Recorder& offRef = addRecorder(o, &log, "off");
    offRef.setEnabled(false);
    EXPECT_EQ(log, (Log{"on:Awake", "off:Awake"}));  // awake even when disabled
    log.clear();
    o.SetActive(false);
    o.SetActive(true);  // already awake: no second Awake
    e.frames(2);
    EXPECT_EQ(log, (Log{"on:Start", "on:Update", "on:LateUpdate", "on:Update", "on:LateUpdate"}));

    // A component enabled later starts in the next frame, before its first Update.
    log.clear();
    offRef.setEnabled(true);
    e.frames(1);
    EXPECT_EQ(without(without(log, "on:Update"), "on:LateUpdate"), (Log{"off:Start", "off:Update", "off:LateUpdate"}));

    // Disabling and enabling again does not start it a second time.
    log.clear();
    offRef.setEnabled(false);
    e.frames(1);
    offRef.setEnabled(true);
    e.frames(1);
    for (auto& s : log) EXPECT_NE(s, "off:Start");
}

TEST(World, InactiveObjectsWakeOnActivationAndStartTheFrameAfter) {
    Log log;  // outlives the world: end steps write to it
    Engine e;
    GameObject& parent = e.world.createObject("parent");
    parent.SetActive(false);
    GameObject& child = e.world.createObject("child", &parent);
    Recorder& r = addRecorder(child, &log);
    e.frames(2);
    EXPECT_TRUE(log.empty());
    child.SetActive(false);
    parent.SetActive(true);  // the child itself is still off
    EXPECT_TRUE(log.empty());
    child.SetActive(true);
    EXPECT_EQ(log, (Log{"Awake"}));
    e.frames(1);
    EXPECT_EQ(log, (Log{"Awake", "Start", "Update", "LateUpdate"}));

    // Added during Update: awake at once, started in the next frame.
    log.clear();
    Recorder* late = nullptr;
    r.onUpdate = [&] {
        if (late) return;
        late = &addRecorder(child, &log, "late");
    };
    e.frames(2);
    EXPECT_EQ(
        log, (Log{"Update", "late:Awake", "LateUpdate", "late:Start", "Update", "late:Update", "LateUpdate", "late:LateUpdate"}));
}

// Activity is remembered per object: every switch or move above it must be seen, also by the start step.
TEST(World, ActivityFollowsSwitchesAndMovesAnywhereAbove) {
    struct Case {
        const char* name;
        std::function<void(GameObject& top, GameObject& mid, GameObject& other)> change;
        bool active;
    };
    const Case cases[] = {
        {"top switched off", [](GameObject& top, GameObject&, GameObject&) { top.SetActive(false); }, false},
        {"top off and on", [](GameObject& top, GameObject&, GameObject&) { top.SetActive(false), top.SetActive(true); }, true},
        {"moved under an inactive object", [](GameObject&, GameObject& mid, GameObject& other) { mid.setParent(&other); }, false},
        {"moved to the top level", [](GameObject&, GameObject& mid, GameObject&) { mid.setParent(nullptr); }, true},
    };
    for (const Case& c : cases) {
        for (bool startsOff : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (startsOff ? ", top off at first" : ""));
            Log log;
            Engine e;
            GameObject& top = e.world.createObject("top");
            GameObject& mid = e.world.createObject("mid", &top);
            GameObject& leaf = e.world.createObject("leaf", &mid);
            GameObject& other = e.world.createObject("other");
            other.SetActive(false);
            if (startsOff) top.SetActive(false);
            addRecorder(leaf, &log);
            e.frames(2);  // remembered: the leaf's activity was asked for in every frame
            EXPECT_EQ(leaf.activeInHierarchy(), !startsOff);
            if (startsOff) {
                EXPECT_TRUE(log.empty());
                top.SetActive(true);
                e.frames(1);
                EXPECT_EQ(log, (Log{"Awake", "Start", "Update", "LateUpdate"}));
            }
            c.change(top, mid, other);
            EXPECT_EQ(leaf.activeInHierarchy(), c.active);
            log.clear();
            e.frames(1);
            EXPECT_EQ(log, c.active ? (Log{"Update", "LateUpdate"}) : Log{});
        }
    }
    // An object that was never active starts in the frame after it is moved under an active one.
    Log log;
    Engine e;
    GameObject& off = e.world.createObject("off");
    off.SetActive(false);
    GameObject& leaf = e.world.createObject("leaf", &off);
    addRecorder(leaf, &log);
    e.frames(3);
    EXPECT_TRUE(log.empty());
    GameObject& on = e.world.createObject("on");
    leaf.setParent(&on);
    e.frames(1);
    EXPECT_EQ(without(log, "Awake"), (Log{"Start", "Update", "LateUpdate"}));
}

// ---------------------------------------------------------------- messages

namespace {
class Receiver : public Component {
public:
    const char* typeName() const override { return "Receiver"; }
    std::vector<std::string> got;
    void none() { got.push_back("none"); }
    void i(int v) { got.push_back("int " + std::to_string(v)); }
    void f(float v) { got.push_back("float " + std::to_string(v)); }
    void s(const std::string& v) { got.push_back("string " + v); }
    void v(Vec3 p) { got.push_back("vec3 " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z)); }
    const MessageTable* messages() const override {
        static const MessageTable t = Messages<Receiver>()
                                          .on("none", &Receiver::none)
                                          .on("i", &Receiver::i)
                                          .on("f", &Receiver::f)
                                          .on("s", &Receiver::s)
                                          .on("v", &Receiver::v)
                                          .table();
        return &t;
    }
};
class Deaf : public Component {
public:
    const char* typeName() const override { return "Deaf"; }
};
}  // namespace

TEST(World, MessagesReachEveryComponentThatHasTheOperation) {
    Engine e;
    GameObject& o = e.world.createObject("o");
    Receiver& a = o.addComponent<Receiver>();
    o.addComponent<Deaf>();
    Receiver& b = o.addComponent<Receiver>();
    b.setEnabled(false);  // a disabled component still gets messages
    struct Case {
        std::string op;
        Arg arg;
        std::string expect;
    };
    const Case cases[] = {
        {"none", {}, "none"},
        {"i", 7, "int 7"},
        {"f", 2.5f, "float 2.500000"},
        {"s", std::string("hi \"there\""), "string hi \"there\""},
        {"v", Vec3{1, -2, 3}, "vec3 1.000000 -2.000000 3.000000"},
    };
    for (const Case& c : cases) {
        a.got.clear();
        b.got.clear();
        o.SendMessage(c.op, c.arg);
        EXPECT_EQ(a.got, (std::vector<std::string>{c.expect})) << c.op;
        EXPECT_EQ(b.got, (std::vector<std::string>{c.expect})) << c.op;
    }
    a.got.clear();
    o.SendMessage("nobodyHasThis", 3);
    GameObject& bare = e.world.createObject("bare");
    bare.SendMessage("none");
    EXPECT_TRUE(a.got.empty());
}

// ---------------------------------------------------------------- finding

TEST(World, FindsSeeActiveObjectsOnlyChildLookupsSeeAll) {
    Engine e;
    GameObject& a = e.world.createObject("a");
    GameObject& b = e.world.createObject("b", &a);
    GameObject& c = e.world.createObject("c", &b);
    GameObject& hidden = e.world.createObject("hidden", &a);
    GameObject& under = e.world.createObject("under", &hidden);
    GameObject& c2 = e.world.createObject("c", &hidden);  // same name as a/b/c, in an inactive branch
    hidden.SetActive(false);
    a.setTag("T");
    under.setTag("T");
    c.setTag("T");

    EXPECT_EQ(e.world.Find("a/b/c"), &c);
    EXPECT_EQ(e.world.Find("b/c"), &c);  // a path may start below the roots
    EXPECT_EQ(e.world.Find("/a/b"), &b);
    EXPECT_EQ(e.world.Find("/b/c"), nullptr);  // a leading slash means from a root
    EXPECT_EQ(e.world.Find("c"), &c);
    EXPECT_EQ(e.world.Find("a/hidden"), nullptr);
    EXPECT_EQ(e.world.Find("under"), nullptr);
    EXPECT_EQ(e.world.Find("a/hidden/under"), nullptr);
    EXPECT_EQ(e.world.Find("a/b/missing"), nullptr);

    EXPECT_EQ(a.FindChild("hidden/under"), &under);
    EXPECT_EQ(a.FindChild("hidden/c"), &c2);
    EXPECT_EQ(a.FindChild("b/c"), &c);
    EXPECT_EQ(a.FindChild("nope"), nullptr);
    EXPECT_EQ(e.world.FindAnywhere("a/hidden/under"), &under);

    EXPECT_EQ(e.world.FindWithTag("T"), &a);
    EXPECT_EQ(e.world.FindGameObjectsWithTag("T"), (std::vector<GameObject*>{&a, &c}));
    a.SetActive(false);
    EXPECT_EQ(e.world.FindWithTag("T"), nullptr);
    EXPECT_EQ(e.world.Find("c"), nullptr);
    EXPECT_EQ(e.world.FindAnywhere("a/b/c"), &c);
    a.SetActive(true);
    hidden.SetActive(true);
    EXPECT_EQ(e.world.FindGameObjectsWithTag("T").size(), 3u);
    EXPECT_EQ(e.world.Find("hidden/under"), &under);

    // An object waiting for its end of frame is no longer found.
    e.world.createObject("x").addComponent<Recorder>().onUpdate = [&] {
        if (e.world.Find("b")) {
            e.world.Destroy(&b);
            EXPECT_EQ(e.world.Find("b"), nullptr);
            EXPECT_EQ(e.world.Find("a/b/c"), nullptr);
        }
    };
    e.frames(1);
}

// ---------------------------------------------------------------- destruction

TEST(World, DestroyWaitsForTheEndOfTheFrameAndTakesTheChildren) {
    Log log;  // outlives the world: end steps write to it
    Engine e;
    GameObject& sibling = e.world.createObject("sibling");  // steps before the doomed ones
    Recorder& driver = addRecorder(sibling, nullptr);
    GameObject& p = e.world.createObject("p");
    GameObject& k = e.world.createObject("k", &p);
    GameObject& gk = e.world.createObject("gk", &k);
    addRecorder(p, &log, "p");
    addRecorder(k, &log, "k");
    addRecorder(gk, &log, "gk");
    e.world.createObject("after");
    ObjRef rp(&p), rk(&k), rgk(&gk);
    e.frames(1);
    log.clear();
    bool seenInLate = false;
    driver.onUpdate = [&] {
        if (e.world.frameCount() != 2) return;
        e.world.Destroy(&p);
        e.world.Destroy(&k);  // already going with its parent
        e.world.Destroy(&p);
        EXPECT_TRUE(rp && rk && rgk);  // still there until the end of the frame
        EXPECT_TRUE(p.destroyed() && gk.destroyed());
    };
    struct Late : Component {
        const char* typeName() const override { return "Late"; }
        std::function<void()> fn;
        void LateUpdate() override { fn(); }
    };
    sibling.addComponent<Late>().fn = [&] {
        if (e.world.frameCount() == 2) seenInLate = static_cast<bool>(rgk);
    };
    e.frames(1);
    EXPECT_TRUE(seenInLate);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rk);
    EXPECT_FALSE(rgk);
    // Children see their end first; no per-frame step runs for a dying object.
    EXPECT_EQ(log, (Log{"gk:OnDestroy", "k:OnDestroy", "p:OnDestroy"}));
    EXPECT_NE(e.world.Find("sibling"), nullptr);
    EXPECT_NE(e.world.Find("after"), nullptr);
    EXPECT_EQ(e.world.roots().size(), 2u);

    // Between frames it goes as the next frame begins, before any step runs (never under a caller's feet).
    GameObject& now = e.world.createObject("now");
    ObjRef rn(&now);
    addRecorder(now, &log, "now");
    log.clear();
    e.world.Destroy(&now);
    EXPECT_TRUE(rn);
    EXPECT_TRUE(now.destroyed());
    e.frames(1);
    EXPECT_FALSE(rn);
    EXPECT_EQ(log, (Log{"now:OnDestroy"}));
    e.world.Destroy(nullptr);
}

// ---------------------------------------------------------------- scenes

namespace {
struct TempAssets {
    fs::path root;
    std::string previous = assetRoot();
    TempAssets() {
        root = fs::temp_directory_path() / ("tidyrooms_world_test_" + std::to_string(::getpid()));
        fs::create_directories(root / "scenes");
        std::ofstream(root / "scenes/One.json") << R"({"objects": [{"name": "OneThing", "children": [{"name": "Kid"}]}]})";
        std::ofstream(root / "scenes/Two.json") << R"({"objects": [{"name": "TwoThing"}]})";
        setAssetRoot(root.string());
    }
    ~TempAssets() {
        setAssetRoot(previous);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};
}  // namespace

TEST(World, KeptObjectsSurviveSceneLoadsAndHearOfThem) {
    TempAssets assets;
    Log log;  // outlives the world: end steps write to it
    Engine e;
    e.world.loadSceneNow("One");
    EXPECT_EQ(e.world.sceneName(), "One");
    GameObject& keeper = e.world.createObject("Keeper");
    addRecorder(keeper, &log, "keeper");
    GameObject& kid = *e.world.Find("OneThing/Kid");
    GameObject& keptKid = e.world.createObject("KeptKid", &kid);
    addRecorder(keptKid, &log, "keptKid");
    GameObject& gone = e.world.createObject("Gone");
    addRecorder(gone, &log, "gone");
    e.world.DontDestroyOnLoad(&keeper);
    e.world.DontDestroyOnLoad(&keptKid);  // moves to the top level to be kept
    EXPECT_EQ(keptKid.parent(), nullptr);
    ObjRef rKeeper(&keeper), rGone(&gone), rKid(&kid);
    e.frames(1);
    log.clear();

    e.world.loadSceneNow("Two");
    EXPECT_TRUE(rKeeper);
    EXPECT_FALSE(rGone);
    EXPECT_FALSE(rKid);
    EXPECT_NE(e.world.Find("TwoThing"), nullptr);
    EXPECT_EQ(e.world.Find("OneThing"), nullptr);
    EXPECT_EQ(e.world.Find("KeptKid"), &keptKid);
    EXPECT_EQ(log, (Log{"gone:OnDestroy", "keeper:loaded Two", "keptKid:loaded Two"}));

    // Loaded from inside a frame: applied after that frame's end, the kept object still there.
    log.clear();
    keeper.GetComponent<Recorder>()->onUpdate = [&] {
        if (e.world.sceneName() == "Two") e.world.LoadScene("One");
    };
    e.frames(1);
    EXPECT_EQ(e.world.sceneName(), "One");
    EXPECT_TRUE(rKeeper);
    EXPECT_NE(e.world.Find("OneThing/Kid"), nullptr);
    EXPECT_EQ(e.world.Find("TwoThing"), nullptr);

    try {
        e.world.LoadScene("Nowhere");
        ADD_FAILURE() << "no error for a missing scene";
    } catch (const std::exception& ex) {
        EXPECT_NE(std::string(ex.what()).find("Nowhere"), std::string::npos) << ex.what();
    }
}

// The destroy queue holds ids: an object that went before the flush (with a queued parent, or with a scene
// load) is simply not found there. Under AddressSanitizer these read freed memory when the queue held pointers.
TEST(World, QueuedDestructionOutlivesWhatAlreadyWent) {
    TempAssets assets;
    Log log;
    {
        Engine e;
        GameObject& a = e.world.createObject("a");
        GameObject& b = e.world.createObject("b");
        GameObject& stays = e.world.createObject("stays");
        addRecorder(a, &log, "a");
        addRecorder(b, &log, "b");
        log.clear();
        e.world.Destroy(&a);
        e.world.Destroy(&b);
        b.setParent(&a);  // queued, and now also going with a
        e.frames(1);
        EXPECT_EQ(log, (Log{"b:OnDestroy", "a:OnDestroy"}));
        EXPECT_EQ(e.world.roots().size(), 1u);
        EXPECT_EQ(e.world.roots()[0].get(), &stays);
    }
    log.clear();
    {
        Engine e;
        e.world.loadSceneNow("One");
        GameObject* thing = e.world.Find("OneThing");
        ASSERT_NE(thing, nullptr);
        GameObject& kept = e.world.createObject("Kept");
        e.world.DontDestroyOnLoad(&kept);
        addRecorder(kept, &log, "kept");
        log.clear();
        e.world.Destroy(thing);       // between frames: waits for the next frame
        e.world.Destroy(&kept);       // kept across the load, still going at the flush
        e.world.loadSceneNow("Two");  // takes the queued scene object with it
        ObjRef rKept(&kept);
        EXPECT_TRUE(rKept);
        e.frames(1);
        EXPECT_FALSE(rKept);
        EXPECT_NE(e.world.Find("TwoThing"), nullptr);
        EXPECT_EQ(e.world.roots().size(), 1u);
        EXPECT_EQ(log, (Log{"kept:loaded Two", "kept:OnDestroy"}));
    }
}

// The engine knows only the layers it is given: a scene naming another one (case counts) fails to load, and
// the error names the layer.
TEST(World, UnknownSortingLayerIsALoadError) {
    TempAssets assets;
    Engine e;
    setSortingLayers({"Back", "Default", "Front"}, "Front");
    for (const char* layer : {"Attic", "front"}) {
        std::ofstream(assets.root / "scenes/Layered.json")
            << R"({"objects": [{"name": "Bad", "sprite": {"art": "x.svg", "layer": ")" << layer << R"("}}]})";
        Engine fresh;
        try {
            fresh.world.loadSceneNow("Layered");
            ADD_FAILURE() << "loaded a sprite on layer " << layer;
        } catch (const std::exception& ex) {
            EXPECT_NE(std::string(ex.what()).find(std::string("\"") + layer + "\""), std::string::npos) << ex.what();
        }
    }
    EXPECT_EQ(sortingLayerIndex("Front"), 2);
    EXPECT_EQ(sortingLayerIndex("set by code"), 1);  // draws as Default
    GameObject& c = e.world.createObject("c");
    EXPECT_EQ(c.addComponent<Canvas>().sortingLayer, "Front");
    EXPECT_THROW(setSortingLayers({"Back"}, "Back"), std::runtime_error);  // no Default
    setSortingLayers({"Default"}, "Default");
}

// ---------------------------------------------------------------- placement

TEST(World, SetParentKeepsTheWorldPlacementWhenAsked) {
    Engine e;
    GameObject& p = e.world.createObject("p");
    p.setLocalPosition({2, 1, 0});
    p.setLocalRotation(30);
    p.setLocalScale({2, 2, 1});
    GameObject& c = e.world.createObject("c");
    c.setLocalPosition({5, 5, 0});
    c.setLocalRotation(10);
    c.setLocalScale({1.5f, 1.5f, 1});

    c.setParent(&p, true);
    EXPECT_EQ(c.parent(), &p);
    EXPECT_NEAR(c.position().x, 5, 1e-4);
    EXPECT_NEAR(c.position().y, 5, 1e-4);
    EXPECT_NEAR(c.rotation(), 10, 1e-4);
    EXPECT_NEAR(c.worldMatrix().scaleX(), 1.5f, 1e-4);
    EXPECT_NEAR(c.localScale().x, 0.75f, 1e-4);

    c.setParent(nullptr, true);
    EXPECT_NEAR(c.localPosition().x, 5, 1e-4);
    EXPECT_NEAR(c.localRotation(), 10, 1e-4);
    EXPECT_NEAR(c.localScale().y, 1.5f, 1e-4);

    // Without keeping, the local placement stays and the world one follows the new parent.
    c.setLocalPosition({1, 0, 0});
    c.setParent(&p);
    EXPECT_NEAR(c.localPosition().x, 1, 1e-6);
    EXPECT_NEAR(c.position().x, 2 + 2 * std::cos(30 * 3.14159265f / 180), 1e-4);
    EXPECT_NEAR(c.position().y, 1 + 2 * std::sin(30 * 3.14159265f / 180), 1e-4);

    c.setParent(&c);  // no cycles
    p.setParent(&c);
    EXPECT_EQ(p.parent(), nullptr);
}

namespace {
// A full-screen canvas root of design size.
GameObject& makeCanvas(World& w) {
    GameObject& cv = w.createObject("Canvas");
    cv.addComponent<Canvas>();
    RectData r;
    r.sizeDelta = {1920, 1080};
    cv.setRect(r);
    return cv;
}
// Rectangle corners in world units.
struct Box {
    float x0, y0, x1, y1;
};
Box worldBox(const GameObject& o) {
    const Affine m = o.worldMatrix();
    const Vec2 mn = o.rectMin(), sz = o.rectSize();
    const Vec2 a = m.apply(mn.x, mn.y), b = m.apply(mn.x + sz.x, mn.y + sz.y);
    return {a.x, a.y, b.x, b.y};
}
constexpr float kU = 1.0f / 108;  // world units per design pixel
}  // namespace

TEST(World, UiRectanglesFollowAnchorsPivotsAndOffsets) {
    Engine e;
    GameObject& cv = makeCanvas(e.world);
    struct Case {
        const char* what;
        RectData rect;
        bool offsets;
        Vec2 offMin, offMax;
        Box expect;  // design pixels from the screen centre
    };
    auto rd = [](Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 pos, Vec2 size) {
        RectData r;
        r.anchorMin = amin;
        r.anchorMax = amax;
        r.pivot = pivot;
        r.anchoredPosition = pos;
        r.sizeDelta = size;
        return r;
    };
    const Case cases[] = {
        {"centred", rd({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {200, 100}), false, {}, {}, {-90, -30, 110, 70}},
        {"top right corner, pivot in its corner",
         rd({1, 1}, {1, 1}, {1, 1}, {0, 0}, {200, 100}),
         false,
         {},
         {},
         {760, 440, 960, 540}},
        {"stretched full", rd({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), false, {}, {}, {-960, -540, 960, 540}},
        {"stretched with offsets",
         rd({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
         true,
         {10, 20},
         {-30, -40},
         {-950, -520, 930, 500}},
        {"bottom strip stretched across, offsets with a low pivot",
         rd({0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 150}),
         true,
         {0, 5},
         {0, 155},
         {-960, -535, 960, -385}},
    };
    for (const Case& c : cases) {
        GameObject& o = e.world.createObject(c.what, &cv);
        o.setRect(c.rect);
        if (c.offsets) o.setOffsets(c.offMin, c.offMax);
        const Box b = worldBox(o);
        EXPECT_NEAR(b.x0, c.expect.x0 * kU, 1e-3) << c.what;
        EXPECT_NEAR(b.y0, c.expect.y0 * kU, 1e-3) << c.what;
        EXPECT_NEAR(b.x1, c.expect.x1 * kU, 1e-3) << c.what;
        EXPECT_NEAR(b.y1, c.expect.y1 * kU, 1e-3) << c.what;
    }

    // A child of a stretched rectangle follows its parent's size.
    GameObject& panel = e.world.createObject("panel", &cv);
    panel.setRect(rd({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}));
    panel.setOffsets({100, 100}, {-100, -100});
    GameObject& inner = e.world.createObject("inner", &panel);
    inner.setRect(rd({0, 1}, {0, 1}, {0, 1}, {0, 0}, {50, 50}));
    const Box b = worldBox(inner);
    EXPECT_NEAR(b.x0, -860 * kU, 1e-3);
    EXPECT_NEAR(b.y1, 440 * kU, 1e-3);
    // Moving by world position updates the anchored position.
    inner.setPosition({0, 0, 0});
    EXPECT_NEAR(inner.anchoredPosition().x, 860, 1e-2);
    EXPECT_NEAR(inner.anchoredPosition().y, -440, 1e-2);
}

TEST(World, ScreenAndWorldMapThroughTheLetterboxedCamera) {
    struct Case {
        int w, h;
        ClipRect view;
    };
    const Case cases[] = {
        {1920, 1080, {0, 0, 1920, 1080}},
        {2160, 1080, {120, 0, 1920, 1080}},  // wider: bars left and right
        {1024, 768, {0, 96, 1024, 576}},     // taller: bars top and bottom
        {960, 540, {0, 0, 960, 540}},
    };
    for (const Case& c : cases) {
        for (Vec3 camPos : {Vec3{0, 0, -10}, Vec3{3, -2, -10}}) {
            Engine e;
            GameObject& cam = e.world.createObject("Main Camera");
            cam.addComponent<Camera>();
            cam.setLocalPosition(camPos);
            e.world.setScreenSize(c.w, c.h);
            const ClipRect v = e.world.viewport();
            EXPECT_NEAR(v.x, c.view.x, 1e-3) << c.w << "x" << c.h;
            EXPECT_NEAR(v.y, c.view.y, 1e-3) << c.w << "x" << c.h;
            EXPECT_NEAR(v.w, c.view.w, 1e-3) << c.w << "x" << c.h;
            EXPECT_NEAR(v.h, c.view.h, 1e-3) << c.w << "x" << c.h;
            const Vec3 topLeft = e.world.ScreenToWorldPoint(v.x, v.y);
            EXPECT_NEAR(topLeft.x, camPos.x - 80.0f / 9, 1e-3) << c.w << "x" << c.h;
            EXPECT_NEAR(topLeft.y, camPos.y + 5, 1e-3) << c.w << "x" << c.h;
            const Vec3 centre = e.world.ScreenToWorldPoint(c.w / 2.0f, c.h / 2.0f);
            EXPECT_NEAR(centre.x, camPos.x, 1e-3);
            EXPECT_NEAR(centre.y, camPos.y, 1e-3);
            const Vec2 s = e.world.WorldToScreenPoint({camPos.x + 1, camPos.y + 1, 0});
            EXPECT_NEAR(s.x, c.w / 2.0f + v.h / 10, 1e-2) << c.w << "x" << c.h;  // one unit is a tenth of the height
            EXPECT_NEAR(s.y, c.h / 2.0f - v.h / 10, 1e-2) << c.w << "x" << c.h;
            const Vec3 back = e.world.ScreenToWorldPoint(s.x, s.y);
            EXPECT_NEAR(back.x, camPos.x + 1, 1e-3);
            EXPECT_NEAR(back.y, camPos.y + 1, 1e-3);
        }
    }
}

// Round the 16:9 core the screen shows the scene's bleed, up to 4:3 and 21:9; a top-level canvas covers
// what is shown, so the interface anchored to its edges sits at the screen's edges, clear of the safe-area
// insets where it asks to be, while a stretched veil covers all of it.
TEST(World, TheScreenShowsTheBleedAndTheInterfaceSitsAtItsEdges) {
    struct Case {
        const char* what;
        int w, h;
        ClipRect core, shown;
    };
    const Case cases[] = {
        {"16:9", 1920, 1080, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {"4:3 tablet", 1024, 768, {0, 96, 1024, 576}, {0, 0, 1024, 768}},
        {"16:10", 1280, 800, {0, 40, 1280, 720}, {0, 0, 1280, 800}},
        {"21:9", 2520, 1080, {300, 0, 1920, 1080}, {0, 0, 2520, 1080}},
        {"19.5:9 phone", 844, 390, {75.333f, 0, 693.333f, 390}, {0, 0, 844, 390}},
        // A little wider than the bleed: the picture grows a sliver instead of showing thin bars.
        {"2560 x 1080", 2560, 1080, {304.762f, -8.571f, 1950.476f, 1097.143f}, {0, 0, 2560, 1080}},
        // Far past the bleed: bars only outside it.
        {"square window", 1000, 1000, {0, 218.75f, 1000, 562.5f}, {0, 125, 1000, 750}},
        {"portrait window", 900, 1600, {0, 546.875f, 900, 506.25f}, {0, 462.5f, 900, 675}},
    };
    auto near = [](const ClipRect& a, const ClipRect& b) {
        return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f && std::fabs(a.w - b.w) < 0.01f &&
               std::fabs(a.h - b.h) < 0.01f;
    };
    auto str = [](const ClipRect& r) {
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
    };
    for (const Case& c : cases) {
        for (bool notch : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (notch ? ", with a notch" : ""));
            Engine e;
            GameObject& cam = e.world.createObject("Main Camera");
            cam.addComponent<Camera>();
            cam.setLocalPosition({3, -2, -10});
            GameObject& cv = makeCanvas(e.world);
            auto child = [&](const char* name, Vec2 anchor, Vec2 pos, bool safe) -> GameObject& {
                GameObject& o = e.world.createObject(name, &cv);
                RectData r;
                r.anchorMin = r.anchorMax = anchor;
                r.anchoredPosition = pos;
                r.sizeDelta = {140, 140};
                r.safe = safe;
                o.setRect(r);
                o.addComponent<Image>();
                return o;
            };
            GameObject& veil = e.world.createObject("Veil", &cv);
            veil.setRect({{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
            veil.addComponent<Image>().color = {0, 0, 0, 0.5f};
            GameObject& back = child("Back", {0, 1}, {100, -90}, true);     // a button in the top-left corner
            GameObject& bin = child("Bin", {1, 0}, {-130, 130}, true);      // one in the bottom-right corner
            GameObject& plain = child("Plain", {0, 1}, {600, -90}, false);  // not asking to keep clear
            const float inL = notch ? 60 : 0, inB = notch ? 30 : 0;         // a notch on the left, a bar at the bottom
            e.world.setSafeInsets(inL, 0, 0, inB);
            e.world.setScreenSize(c.w, c.h);

            EXPECT_TRUE(near(e.world.viewport(), c.core)) << str(e.world.viewport());
            EXPECT_TRUE(near(e.world.shownArea(), c.shown)) << str(e.world.shownArea());
            EXPECT_TRUE(near(e.world.buildDrawList().viewport, c.shown));
            const float s = e.world.designScale();
            EXPECT_NEAR(s, c.core.w / 1920, 1e-4);
            EXPECT_NEAR(c.core.h, c.core.w * 9 / 16, 0.01);  // the core keeps its shape

            // The camera maps the core as before, and the bleed round it the same way.
            const Vec3 tl = e.world.ScreenToWorldPoint(c.core.x, c.core.y);
            EXPECT_NEAR(tl.x, 3 - 80.0f / 9, 1e-3);
            EXPECT_NEAR(tl.y, -2 + 5, 1e-3);
            const Vec3 corner = e.world.ScreenToWorldPoint(0, 0);
            const Vec2 back2 = e.world.WorldToScreenPoint(corner);
            EXPECT_NEAR(back2.x, 0, 1e-2);
            EXPECT_NEAR(back2.y, 0, 1e-2);

            // Edges: a notch moves only what sits on its side and asks to keep clear of it; a bar already
            // keeps the picture away from a notch as deep as itself.
            const float clearL = std::max(0.0f, inL - c.shown.x), clearB = std::max(0.0f, inB - c.shown.y);
            const Vec2 b = e.world.WorldToScreenPoint(back.position());
            EXPECT_NEAR(b.x, c.shown.x + clearL + 100 * s, 0.05);
            EXPECT_NEAR(b.y, c.shown.y + 90 * s, 0.05);
            const Vec2 p = e.world.WorldToScreenPoint(plain.position());
            EXPECT_NEAR(p.x, c.shown.x + 600 * s, 0.05);
            const Vec2 n = e.world.WorldToScreenPoint(bin.position());
            EXPECT_NEAR(n.x, c.shown.x + c.shown.w - 130 * s, 0.05);
            EXPECT_NEAR(n.y, c.shown.y + c.shown.h - clearB - 130 * s, 0.05);
            // What is drawn there takes the touch there.
            EXPECT_EQ(e.world.hitTest(b.x, b.y), &back);
            EXPECT_EQ(e.world.hitTest(n.x, n.y), &bin);

            // A veil covers everything shown, the safe-area insets too.
            const Box v = worldBox(veil);
            const Vec2 v0 = e.world.WorldToScreenPoint({v.x0, v.y1, 0}), v1 = e.world.WorldToScreenPoint({v.x1, v.y0, 0});
            EXPECT_TRUE(near({v0.x, v0.y, v1.x - v0.x, v1.y - v0.y}, c.shown));
            EXPECT_EQ(e.world.hitTest(c.shown.x + 1, c.shown.y + c.shown.h - 1), &veil);
        }
    }
}

// ---------------------------------------------------------------- overlap query

TEST(World, OverlapCircleAllTestsShapesOnOneLayer) {
    Engine e;
    auto make = [&](const char* name, const char* layer, Vec3 pos, float rot, Vec3 scale) -> Collider2D& {
        GameObject& o = e.world.createObject(name);
        o.setLayer(layer);
        o.setLocalPosition(pos);
        o.setLocalRotation(rot);
        o.setLocalScale(scale);
        return o.addComponent<Collider2D>();
    };
    Collider2D& circle = make("circle", "Trash", {0, 0, 0}, 0, {2, 2, 1});  // radius 0.5 scaled to 1
    circle.radius = 0.5f;
    Collider2D& box = make("box", "Trash", {5, 0, 0}, 90, {1, 1, 1});  // 4 x 1 turned upright
    box.shape = Collider2D::Shape::Box;
    box.size = {4, 1};
    Collider2D& scaled = make("scaled", "Trash", {-5, 0, 0}, 0, {1, 3, 1});  // 1 x 1 box, 3 tall
    scaled.shape = Collider2D::Shape::Box;
    scaled.size = {1, 1};
    scaled.offset = {0, 0.5f};  // centre at y = 1.5
    Collider2D& other = make("other", "Default", {0, 0, 0}, 0, {1, 1, 1});
    other.radius = 3;

    auto names = [&](Vec2 c, float r, const char* layer) {
        std::vector<std::string> out;
        for (Collider2D* col : e.world.OverlapCircleAll(c, r, layer)) out.push_back(col->gameObject().name());
        return out;
    };
    using V = std::vector<std::string>;
    struct Case {
        Vec2 c;
        float r;
        V expect;
    };
    const Case cases[] = {
        {{1.4f, 0}, 0.5f, {"circle"}}, {{1.6f, 0}, 0.5f, {}},
        {{5, 1.8f}, 0.1f, {"box"}},                            // inside the upright box's top
        {{5, 2.3f}, 0.2f, {}},         {{6.0f, 0}, 0.4f, {}},  // half a unit wide once turned
        {{6.0f, 0}, 0.6f, {"box"}},    {{-5, 2.9f}, 0.05f, {"scaled"}},
        {{-5, -0.2f}, 0.1f, {}},  // the offset lifted it off the origin
        {{-4.4f, 1.5f}, 0.05f, {}},    {{0, 0}, 10, {"circle", "box", "scaled"}},
    };
    for (const Case& c : cases) EXPECT_EQ(names(c.c, c.r, "Trash"), c.expect) << c.c.x << "," << c.c.y << " r " << c.r;
    EXPECT_EQ(names({0, 0}, 0.1f, "Default"), (V{"other"}));

    box.setEnabled(false);
    scaled.gameObject().SetActive(false);
    EXPECT_EQ(names({0, 0}, 10, "Trash"), (V{"circle"}));
    EXPECT_TRUE(names({0, 0}, 10, "Nothing").empty());
}

// ---------------------------------------------------------------- glide

TEST(World, GlideClosesAGrowingShareOfTheWayUntilItIsThere) {
    Engine e;
    GameObject& o = e.world.createObject("o");
    struct Host : Component {
        const char* typeName() const override { return "Host"; }
    };
    auto& h = o.addComponent<Host>();
    e.frames(1);
    std::vector<float> xs;
    int asked = 0;
    auto glide = [&]() -> Routine {
        co_await GlideTo(o, {10, 0, 0}, 0.25f);
        xs.push_back(-1);
        o.setPosition({0, 0, 0});
        co_await Glide(
            o,
            [&]() -> std::optional<Vec3> {
                if (++asked > 1) return std::nullopt;  // gone after the first step
                return Vec3{4, 0, 0};
            },
            0.5f);
        xs.push_back(-2);
    };
    h.StartRoutine("g", glide());
    for (int i = 0; i < 40; ++i) {
        xs.push_back(o.position().x);
        e.frames(1);
    }
    // Steps of 0.25, 0.5, 0.75, 1 of what is left: 2.5, 6.25, 9.0625, 10; each 0.02 s wait takes two frames.
    ASSERT_GE(xs.size(), 12u);
    EXPECT_FLOAT_EQ(xs[0], 2.5f);
    EXPECT_FLOAT_EQ(xs[2], 6.25f);
    EXPECT_FLOAT_EQ(xs[4], 9.0625f);
    EXPECT_FLOAT_EQ(xs[6], 10.0f);
    EXPECT_NE(std::find(xs.begin(), xs.end(), -1.0f), xs.end());
    EXPECT_NE(std::find(xs.begin(), xs.end(), -2.0f), xs.end());
    EXPECT_EQ(asked, 2);
    EXPECT_FLOAT_EQ(o.position().x, 2.0f);  // half way to 4 when the target went; it stays there
}
