// Pointer input: taps, drags, the topmost receiver, ray-blocking groups and blockers.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/World.h"

using namespace tr;
using K = PlatformEvent::Kind;

namespace {

using Log = std::vector<std::string>;

// These words are the second half of the log entries, so the expected logs in the tests depend on
// their spelling.
const char* kindName(PointerKind k) {
    switch (k) {
        case PointerKind::Down: return "down";
        case PointerKind::Up: return "up";
        case PointerKind::Click: return "click";
        case PointerKind::BeginDrag: return "begin";
        case PointerKind::Drag: return "drag";
        case PointerKind::EndDrag: return "end";
        case PointerKind::Exit: return "exit";
    }
    // Reached only by a value outside the enumerators above; it gives that path a return value.
    return "?";
}

// Handles the kinds it is given and writes "name:kind".
class Touchable : public Component {
public:
    // The log is borrowed and has to outlive the component. The kinds are copied in and decide
    // which events the object answers to.
    Touchable(Log* l, std::set<PointerKind> k) : log(l), kinds(std::move(k)) {}
    const char* typeName() const override { return "Touchable"; }
    // Shared by the touchable objects of a scene, so the order of its entries is the order of
    // delivery across objects, not just within one.
    Log* log;
    std::set<PointerKind> kinds;
    // Refusing a kind matters as much as taking it: a child that refuses BeginDrag lets the drag
    // go to a parent that handles it.
    bool handlesPointer(PointerKind k) const override { return kinds.count(k) > 0; }
    void OnPointer(PointerKind k, const PointerEvent&) override { log->push_back(gameObject().name() + ":" + kindName(k)); }
};

const std::set<PointerKind> kAll = {PointerKind::Down, PointerKind::Up,      PointerKind::Click, PointerKind::BeginDrag,
                                    PointerKind::Drag, PointerKind::EndDrag, PointerKind::Exit};
// Has no Exit either, so a pointer leaving such an object writes nothing to the log.
const std::set<PointerKind> kTapOnly = {PointerKind::Down, PointerKind::Up, PointerKind::Click};

// A world with a camera, the shared log and helpers that place objects and play events. The order
// of the members matters: the world is constructed from prefs, device and res, so they must come
// before it, and since members are destroyed in reverse the world goes first, while the log its
// components point to still exists.
struct Scene {
    Log log;  // outlives the world
    Prefs prefs;
    Device device{1};
    Resources res;
    World world{prefs, device, res};
    Scene() {
        // The layers run from back to front: the tests below rely on MOVE lying over Default, TOOL
        // over HINT and PopUp over UI.
        setSortingLayers({"Background", "Default", "HINT", "MOVE", "UI", "TOOL", "PopUp"}, "UI");
        GameObject& cam = world.createObject("Main Camera");
        cam.addComponent<Camera>();
        cam.setLocalPosition({0, 0, -10});
    }
    // A world object with a circle collider and a sprite at world (x, y).
    GameObject& thing(const std::string& name, float x, float y, float radius = 1, std::string layer = "Default", int order = 0,
                      std::set<PointerKind> kinds = kAll) {
        // The collider's radius sets where the object can be hit, the sprite's layer and order set
        // which of several overlapping objects is on top. With an empty set of kinds no Touchable
        // is added, so the object never writes to the log.
        GameObject& o = world.createObject(name);
        o.setLocalPosition({x, y, 0});
        o.addComponent<Collider2D>().radius = radius;
        auto& s = o.addComponent<SpriteRenderer>();
        s.sortingLayerName = std::move(layer);
        s.sortingOrder = order;
        if (!kinds.empty()) o.addComponent<Touchable>(&log, kinds);
        return o;
    }
    GameObject& canvas(const std::string& layer = "UI", int order = 0) {
        GameObject& cv = world.createObject("Canvas");
        auto& c = cv.addComponent<Canvas>();
        c.sortingLayer = layer;
        c.sortingOrder = order;
        RectData r;
        // As large as the 1920x1080 screen the tests assume, so design pixels and screen pixels
        // have the same size here.
        r.sizeDelta = {1920, 1080};
        cv.setRect(r);
        return cv;
    }
    // A UI image of `size` design pixels centred at `pos` (design pixels from the centre).
    GameObject& image(const std::string& name, GameObject& parent, Vec2 pos, Vec2 size, std::set<PointerKind> kinds) {
        // The Image makes the object a target for touches by itself. With empty kinds it can still
        // be hit but logs nothing, which is how the blocker and button tests use it.
        GameObject& o = world.createObject(name, &parent);
        RectData r;
        r.anchoredPosition = pos;
        r.sizeDelta = size;
        o.setRect(r);
        o.addComponent<Image>();
        if (!kinds.empty()) o.addComponent<Touchable>(&log, kinds);
        return o;
    }
    // Lets tests name points in world units, so they need not know how many pixels the camera
    // gives a unit.
    Vec2 screen(float wx, float wy) const { return world.WorldToScreenPoint({wx, wy, 0}); }
    // Queued input is handled when a frame runs, so one frame follows each event and its log
    // entries are there on return.
    void event(K k, Vec2 p) {
        world.queuePointer(k, p.x, p.y);
        world.runFrame(1.0f / 60);
    }
    // Press and release take two frames, at the same point and with no move between them.
    void tap(Vec2 p) {
        event(K::PointerDown, p);
        event(K::PointerUp, p);
    }
    // Swapping leaves the log empty, so each expectation sees only what was written since the
    // previous take.
    Log take() {
        Log out;
        out.swap(log);
        return out;
    }
};

}  // namespace

// A click needs press and release to hit the same object. The release itself goes to the pressed
// object wherever the pointer is by then, so "up" without "click" marks a tap that was given up.
TEST(PointerInput, TapIsPressAndReleaseOnTheSameObject) {
    Scene s;
    s.thing("a", -3, 0);
    s.thing("b", 3, 0);
    s.tap(s.screen(-3, 0.5f));
    EXPECT_EQ(s.take(), (Log{"a:down", "a:up", "a:click"}));

    // Released over another object: the pressed one hears the release, nobody gets a click.
    s.event(K::PointerDown, s.screen(-3, 0));
    s.event(K::PointerUp, s.screen(3, 0));
    EXPECT_EQ(s.take(), (Log{"a:down", "a:up"}));

    // Released over nothing.
    s.event(K::PointerDown, s.screen(3, 0));
    s.event(K::PointerUp, s.screen(0, 4));
    EXPECT_EQ(s.take(), (Log{"b:down", "b:up"}));

    // Pressed on nothing, released on an object: no click either.
    s.event(K::PointerDown, s.screen(0, 4));
    s.event(K::PointerUp, s.screen(3, 0));
    EXPECT_TRUE(s.take().empty());
    // The position follows the pointer even when no object received the event.
    EXPECT_EQ(s.world.pointerPosition().x, s.screen(3, 0).x);
}

// The drag threshold is the straight distance from the press point, not the sum of the moves: (6,
// 7) is about 9.2 pixels away and (6, 8) is exactly 10, which already counts. The move that
// crosses it delivers both the begin and the first drag.
TEST(PointerInput, DragBeginsPastTheThresholdAndStaysWithItsObject) {
    Scene s;
    s.thing("a", 0, 0);
    s.thing("b", 4, 0);
    const Vec2 p = s.screen(0, 0);
    s.event(K::PointerDown, p);
    s.event(K::PointerMove, {p.x + 6, p.y});
    s.event(K::PointerMove, {p.x + 6, p.y + 7});  // 9.2 px from the press: still a tap
    EXPECT_EQ(s.take(), (Log{"a:down"}));
    s.event(K::PointerMove, {p.x + 6, p.y + 8});  // exactly 10 px
    EXPECT_EQ(s.take(), (Log{"a:begin", "a:drag"}));
    s.event(K::PointerMove, s.screen(4, 0));  // over b: the drag stays with a
    s.event(K::PointerMove, s.screen(6, 0));
    // Exit goes by what lies under the pointer, not by what is dragged. Leaving "a" for "b" gives
    // "a:exit"; moving on to x = 6, outside the circle of radius 1 round x = 4, gives "b:exit",
    // although "b" was never pressed. The drags go to "a" throughout.
    EXPECT_EQ(s.take(), (Log{"a:exit", "a:drag", "b:exit", "a:drag"}));
    s.event(K::PointerUp, s.screen(0, 0));  // back on a: still no click after a drag
    EXPECT_EQ(s.take(), (Log{"a:up", "a:end"}));

    // A tap right after works again.
    s.tap(p);
    EXPECT_EQ(s.take(), (Log{"a:down", "a:up", "a:click"}));

    // Without a drag handler, a long move is still a tap on the same object.
    s.thing("still", -5, 0, 2, "Default", 0, kTapOnly);
    s.event(K::PointerDown, s.screen(-5, 0));
    s.event(K::PointerMove, s.screen(-4, 0));
    s.event(K::PointerUp, s.screen(-4, 0));
    EXPECT_EQ(s.take(), (Log{"still:down", "still:up", "still:click"}));
}

// The child takes only taps and the parent only drags. The parent has no collider, so it is
// reached by walking up from the child that was hit. The press and release stay with the child,
// but once the parent drags there is no click.
TEST(PointerInput, DragEventsGoToTheNearestHandlerUpTheHierarchy) {
    Scene s;
    GameObject& parent = s.world.createObject("parent");
    parent.addComponent<Touchable>(&s.log,
                                   std::set<PointerKind>{PointerKind::BeginDrag, PointerKind::Drag, PointerKind::EndDrag});
    GameObject& child = s.world.createObject("child", &parent);
    child.addComponent<Collider2D>().radius = 1;
    child.addComponent<Touchable>(&s.log, kTapOnly);
    const Vec2 p = s.screen(0, 0);
    s.event(K::PointerDown, p);
    s.event(K::PointerMove, {p.x + 50, p.y});
    s.event(K::PointerUp, {p.x + 50, p.y});
    EXPECT_EQ(s.take(), (Log{"child:down", "parent:begin", "parent:drag", "child:up", "parent:end"}));
}

// The sorting layer is compared first, then the order within it, then the order of creation. Order
// 100 on Default therefore loses to order 0 on MOVE, and with equal keys "b" wins because it is
// created second.
TEST(PointerInput, TheTopmostReceiverWins) {
    struct Case {
        const char* what;
        std::string layerA;
        int orderA;
        std::string layerB;
        int orderB;
        const char* winner;
    };
    const Case cases[] = {
        {"higher order", "Default", 5, "Default", 1, "a"},
        {"higher layer beats order", "Default", 100, "MOVE", 0, "b"},
        {"TOOL over HINT whatever the order", "TOOL", 0, "HINT", 50, "a"},
        {"same key: the later object", "Default", 0, "Default", 0, "b"},
    };
    for (const Case& c : cases) {
        Scene s;
        s.thing("a", 0, 0, 1, c.layerA, c.orderA);
        s.thing("b", 0.5f, 0, 1, c.layerB, c.orderB);
        // The circles have radius 1 round x = 0 and x = 0.5, so x = 0.25 lies in both and only the
        // sorting decides.
        s.tap(s.screen(0.25f, 0));
        const std::string w = c.winner;
        EXPECT_EQ(s.take(), (Log{w + ":down", w + ":up", w + ":click"})) << c.what;
        // The query must name the same object that received the tap.
        EXPECT_EQ(s.world.hitTest(s.screen(0.25f, 0).x, s.screen(0.25f, 0).y)->name(), w) << c.what;
    }
}

// Canvas images and world sprites compete in one order, so the canvas's layer is weighed against
// the sprites' layers. The panel reaches 100 pixels from the centre; 1.5 units up is beyond it but
// still inside the sprite's radius of 2.
TEST(PointerInput, UiImagesTakeTouchesByCanvasLayer) {
    Scene s;
    s.thing("sprite", 0, 0, 2, "Default", 0);
    GameObject& cv = s.canvas("UI");
    s.image("panel", cv, {0, 0}, {200, 200}, kTapOnly);
    s.tap(s.screen(0, 0));
    EXPECT_EQ(s.take(), (Log{"panel:down", "panel:up", "panel:click"}));
    // Outside the image the world object is reached.
    s.tap(s.screen(0, 1.5f));
    EXPECT_EQ(s.take(), (Log{"sprite:down", "sprite:up", "sprite:click"}));

    // A sprite on a higher sorting layer than the canvas is on top of it.
    s.thing("popup", 0, 0, 2, "PopUp", 0, kTapOnly);
    s.tap(s.screen(0, 0));
    EXPECT_EQ(s.take(), (Log{"popup:down", "popup:up", "popup:click"}));
}

TEST(PointerInput, AGroupThatDoesNotBlockRaysLetsTouchesThrough) {
    Scene s;
    s.thing("behind", 0, 0, 2);
    GameObject& cv = s.canvas();
    GameObject& group = s.world.createObject("group", &cv);
    RectData r;
    // Anchors from 0 to 1 with no extra size stretch the group over its whole canvas.
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    group.setRect(r);
    auto& g = group.addComponent<CanvasGroup>();
    GameObject& front = s.image("front", group, {0, 0}, {400, 400}, kTapOnly);
    GameObject& nested = s.image("nested", front, {0, 0}, {100, 100}, kTapOnly);

    s.tap(s.screen(0, 0));
    EXPECT_EQ(s.take(), (Log{"nested:down", "nested:up", "nested:click"}));
    // The group's flag covers its descendants at both depths, so neither "nested" nor its parent
    // "front" is hit and the touch reaches the world object.
    g.blocksRaycasts = false;
    s.tap(s.screen(0, 0));
    EXPECT_EQ(s.take(), (Log{"behind:down", "behind:up", "behind:click"}));
    g.blocksRaycasts = true;
    // This flag concerns the one image only: "nested" is passed over, while "front" behind it
    // still takes the touch.
    nested.GetComponent<Image>()->raycastTarget = false;
    s.tap(s.screen(0, 0));
    EXPECT_EQ(s.take(), (Log{"front:down", "front:up", "front:click"}));
    g.setEnabled(false);  // a switched-off group blocks nothing away
    s.tap(s.screen(0, 0));
    EXPECT_EQ(s.take(), (Log{"front:down", "front:up", "front:click"}));
}

// The blocker has no handler, yet its image is the topmost hit and the touch ends there instead of
// going on to the button or the toy. The second tap, near a corner, shows that it covers more than
// the middle.
TEST(PointerInput, NothingBehindAFullScreenBlockerGetsTheTouch) {
    Scene s;
    s.thing("toy", 0, 0, 2);
    GameObject& ui = s.canvas("UI", 0);
    s.image("button", ui, {0, 0}, {300, 100}, kTapOnly);
    GameObject& top = s.canvas("PopUp", 0);
    GameObject& blocker = s.image("blocker", top, {0, 0}, {1920, 1080}, {});
    s.tap(s.screen(0, 0));
    s.tap(s.screen(-8, 4.5f));
    EXPECT_TRUE(s.take().empty());
    EXPECT_EQ(s.world.hitTest(960, 540), &blocker);

    // An inactive object is no longer hit; further down the object stays active and only its image
    // is switched off, with the same effect.
    blocker.SetActive(false);
    s.tap(s.screen(0, 0));
    EXPECT_EQ(s.take(), (Log{"button:down", "button:up", "button:click"}));
    blocker.SetActive(true);
    blocker.GetComponent<Image>()->setEnabled(false);
    // The button is 100 pixels high, so 1.5 units up misses it and finds the toy, whose radius is
    // 2.
    s.tap(s.screen(0, 1.5f));
    EXPECT_EQ(s.take(), (Log{"toy:down", "toy:up", "toy:click"}));
}

// The button finds its receiver by object name and the method by its message name, then passes the
// integer argument. The receiver is no relative of the button in the hierarchy.
TEST(PointerInput, ButtonsSendTheirCallOnlyWhileInteractable) {
    struct Target : Component {
        const char* typeName() const override { return "Target"; }
        std::vector<int> got;
        void hit(int v) { got.push_back(v); }
        // The name given here must match the button's call text. The table is static, so the
        // returned pointer stays valid.
        const MessageTable* messages() const override {
            static const MessageTable t = Messages<Target>().on("hit", &Target::hit).table();
            return &t;
        }
    };
    Scene s;
    GameObject& receiver = s.world.createObject("Receiver");
    Target& t = receiver.addComponent<Target>();
    GameObject& cv = s.canvas();
    GameObject& b = s.image("btn", cv, {0, 0}, {200, 200}, {});
    Button& btn = b.addComponent<Button>();
    btn.target = "Receiver";
    btn.call = "hit";
    btn.arg = 4;
    s.tap(s.screen(0, 0));
    EXPECT_EQ(t.got, (std::vector<int>{4}));
    btn.interactable = false;
    s.tap(s.screen(0, 0));
    EXPECT_EQ(t.got, (std::vector<int>{4}));
    btn.interactable = true;
    s.event(K::PointerDown, s.screen(0, 0));
    s.event(K::PointerMove, s.screen(0, 3));
    s.event(K::PointerUp, s.screen(0, 3));  // slid off before release
    EXPECT_EQ(t.got, (std::vector<int>{4}));
}

// Both presses wait in the queue and are handled in the same frame. Only "a" hears its press, and
// since the second press was dropped, the later release over "b" has nothing to end.
TEST(PointerInput, OneTouchAtATime) {
    Scene s;
    s.thing("a", -3, 0);
    s.thing("b", 3, 0);
    // Two presses in one frame: the second is ignored until the first is released.
    s.world.queuePointer(K::PointerDown, s.screen(-3, 0).x, s.screen(-3, 0).y);
    s.world.queuePointer(K::PointerDown, s.screen(3, 0).x, s.screen(3, 0).y);
    s.world.runFrame(1.0f / 60);
    EXPECT_TRUE(s.world.pointerHeld());
    s.event(K::PointerUp, s.screen(-3, 0));
    s.event(K::PointerUp, s.screen(3, 0));  // a stray release does nothing
    EXPECT_EQ(s.take(), (Log{"a:down", "a:up", "a:click"}));
    EXPECT_FALSE(s.world.pointerHeld());
}

// Fingers as a tablet delivers them, through the world's input: which one acts, and what the game sees.
TEST(PointerInput, FingerSequences) {
    // One contact event. The offset counts from the named place, not from the last event, so 30
    // followed by 60 ends 60 pixels to the right, not 90.
    struct Touch {
        int id;
        K kind;
        const char* at;  // "a", "b" or "-" (nothing there)
        float dx = 0;    // pixels right of it
        float mm = 0;    // contact size
        bool primary = false;
    };
    const K D = K::PointerDown, M = K::PointerMove, U = K::PointerUp, C = K::PointerCancel;
    struct Case {
        const char* name;
        std::vector<Touch> touches;
        Log expected;
    };
    // While no drag runs, a newly landed finger takes over and the earlier one gets its release
    // without a click. During a drag a newcomer has to wait, and acts afterwards only if it moves
    // while still down. Contacts of 45 and 60 mm count as palms and those of 9 and 12 mm as
    // fingers; a size of 0, the default, acts as a finger too. A primary contact ends whatever was
    // held, so in the last case the drag of "a" closes before "b" is pressed and the late lift of
    // finger 1 does nothing.
    const std::vector<Case> cases = {
        {"a thumb resting on nothing, another finger taps",
         {{1, D, "-"}, {2, D, "b"}, {2, U, "b"}, {1, U, "-"}},
         {"b:down", "b:up", "b:click"}},
        {"a thumb resting on a picture, another finger taps: the thumb lets go without a tap, now or on lifting",
         {{1, D, "a"}, {2, D, "b"}, {2, U, "b"}, {1, U, "a"}},
         {"a:down", "a:up", "b:down", "b:up", "b:click"}},
        {"a thumb rests, another finger drags",
         {{1, D, "-"}, {2, D, "a"}, {2, M, "a", 30}, {2, M, "a", 60}, {2, U, "a", 60}, {1, U, "-"}},
         {"a:down", "a:begin", "a:drag", "a:drag", "a:up", "a:end"}},
        {"the thumb lands after the finger: the finger that then moves takes the picture from where it landed",
         {{2, D, "a"}, {1, D, "-"}, {2, M, "a", 60}, {2, U, "a", 60}, {1, U, "-"}},
         {"a:down", "a:up", "a:down", "a:begin", "a:drag", "a:up", "a:end"}},
        {"two drags: the second finger does not take or copy the first one's",
         {{1, D, "a"}, {1, M, "a", 30}, {2, D, "b"}, {2, M, "b", 60}, {1, M, "a", 60}, {2, U, "b", 60}, {1, U, "a", 60}},
         {"a:down", "a:begin", "a:drag", "a:drag", "a:up", "a:end"}},
        {"a finger still moving when the drag ends takes over, pressing where it landed",
         {{1, D, "a"}, {1, M, "a", 60}, {2, D, "b"}, {1, U, "a", 60}, {2, M, "b", 30}, {2, U, "b", 30}},
         {"a:down", "a:begin", "a:drag", "a:up", "a:end", "b:down", "b:begin", "b:drag", "b:up", "b:end"}},
        {"a finger that landed during a drag and lifts unmoved does nothing",
         {{1, D, "a"}, {1, M, "a", 60}, {2, D, "b"}, {1, U, "a", 60}, {2, U, "b"}},
         {"a:down", "a:begin", "a:drag", "a:up", "a:end"}},
        {"a palm on a picture, a finger taps another",
         {{1, D, "a", 0, 60}, {2, D, "b", 0, 9}, {1, M, "a", 40, 60}, {2, U, "b"}, {1, U, "a", 40}},
         {"b:down", "b:up", "b:click"}},
        {"a palm comes down while a finger taps: the finger keeps its tap",
         {{2, D, "b", 0, 9}, {1, D, "a", 0, 60}, {2, U, "b"}, {1, U, "a"}},
         {"b:down", "b:up", "b:click"}},
        {"a contact that spreads into a palm lets go",
         {{1, D, "a", 0, 12}, {1, M, "a", 3, 45}, {1, M, "a", 60, 45}, {1, U, "a", 60}},
         {"a:down", "a:up"}},
        {"lift order: the first lifts first, the second taps",
         {{1, D, "a"}, {2, D, "b"}, {1, U, "a"}, {2, U, "b"}},
         {"a:down", "a:up", "b:down", "b:up", "b:click"}},
        {"lift order: the second lifts first and taps, the first's lift is nothing",
         {{1, D, "a"}, {2, D, "b"}, {2, U, "b"}, {1, U, "a"}},
         {"a:down", "a:up", "b:down", "b:up", "b:click"}},
        {"a touch the device cancels ends its drag without a tap",
         {{1, D, "a"}, {1, M, "a", 60}, {1, C, "a", 60}, {2, D, "b"}, {2, U, "b"}},
         {"a:down", "a:begin", "a:drag", "a:up", "a:end", "b:down", "b:up", "b:click"}},
        {"a new first contact: one whose lift was lost is forgotten",
         {{1, D, "a"}, {1, M, "a", 60}, {2, D, "b", 0, 0, true}, {2, U, "b"}, {1, U, "a", 60}},
         {"a:down", "a:begin", "a:drag", "a:up", "a:end", "b:down", "b:up", "b:click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene per case, so no finger or press is carried over from the one before.
        Scene s;
        s.thing("a", -3, 0);
        s.thing("b", 3, 0);
        // The point for "-" is 4 units up, clear of both circles of radius 1.
        const std::map<std::string, Vec2> at = {{"a", s.screen(-3, 0)}, {"b", s.screen(3, 0)}, {"-", s.screen(0, 4)}};
        for (const Touch& t : c.touches) {
            PlatformEvent e{t.kind};
            e.x = at.at(t.at).x + t.dx;
            e.y = at.at(t.at).y;
            e.touch = true;
            e.finger = t.id;
            e.contactMm = t.mm;
            e.primary = t.primary;
            // The full event is queued here because finger number, contact size and the primary
            // mark do not fit the kind and position that queuePointer takes.
            s.world.queueInput(e);
            s.world.runFrame(1.0f / 60);
        }
        EXPECT_EQ(s.take(), c.expected);
        // Whatever the order of lifts, cancels and lost contacts, no press may be left held at the
        // end.
        EXPECT_FALSE(s.world.pointerHeld());
    }
}
