/*
 * Plays random input against a game and checks after each event that its state still makes sense.
 * An event is one line of text: next() draws it from the generator and the live scene, apply()
 * carries it out, and check() names the first broken rule. run() chains the three until a failure,
 * replay() applies a recorded list to a fresh game, and minimise() shortens a failing list. A
 * Session either owns its game or borrows a driver's, and then the driver carries out the events.
 */
#include "app/Monkey.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "room/play/RoomScene.h"
#include "state/GameData.h"
#include "state/RoomCount.h"

namespace tr::monkey {
namespace fs = std::filesystem;

namespace {

const char* const kScenes[] = {"Intro", "Splash", "Home", "Map", "Room"};

// One decimal is all an event keeps. The rounded text is what gets applied, so a replay of the
// text uses the very same numbers.
std::string num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", static_cast<double>(v));
    return b;
}

// Something the pointer can act on: a button, a collision shape, or a component that takes touches.
bool touchable(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (dynamic_cast<const Button*>(c.get()) || dynamic_cast<const Collider2D*>(c.get())) return true;
        if (c->handlesPointer(PointerKind::Down) || c->handlesPointer(PointerKind::Click) ||
            c->handlesPointer(PointerKind::BeginDrag))
            return true;
    }
    return false;
}

}  // namespace

// Class-level fields and the old settings file go before the Game is made, because its constructor
// loads that file. With the fixed seed, each session starts from the same state. The screen size
// is set before start() so that the first scene is laid out for it.
Session::Session(const std::string& prefsFile, Check extra) : prefsFile_(prefsFile), extra_(std::move(extra)) {
    resetAllStatics();
    std::error_code ec;
    fs::remove(prefsFile_, ec);
    GameOptions o;
    o.prefsPath = prefsFile_;
    o.seed = 1;
    o.seeded = true;
    own_ = std::make_unique<Game>(o);
    game_ = own_.get();
    game_->world.setScreenSize(1920, 1080);
    game_->start();
}

// Borrows the driver's game as it stands, with nothing reset. own_ stays empty, which is how the
// destructor knows to leave that game alone, and the driver must outlive the session.
Session::Session(Driver& driver, Check extra)
    : prefsFile_(driver.game().prefs.path()), extra_(std::move(extra)), game_(&driver.game()), driver_(&driver) {}

Session::~Session() {
    if (!own_) return;
    // The game goes first, so that whatever its teardown writes to class-level fields is reset
    // too.
    own_.reset();
    resetAllStatics();
}

void Session::frame() { game_->world.runFrame(1.0f / 60); }

// Each pointer event gets a frame of its own, so a press and its release are never handled in the
// same frame.
void Session::pointer(PlatformEvent::Kind kind, float x, float y) {
    game_->world.queuePointer(kind, x, y);
    frame();
}

// A word with a comma is a screen point: "960.0,540.0" gives x 960 and y 540. Any other word is an
// object's path. False means there is nothing to aim at, and the callers then skip the event.
bool Session::pointOf(const std::string& t, float& x, float& y) {
    if (const auto comma = t.find(','); comma != std::string::npos) {
        x = std::stof(t.substr(0, comma));
        y = std::stof(t.substr(comma + 1));
        return true;
    }
    World& w = game_->world;
    GameObject* o = w.Find(t);
    if (!o) return false;
    Vec2 sc = w.WorldToScreenPoint(o->position());
    if (o->hasRect()) {
        // Aims at the middle of the rect, which need not be the object's position: a local minimum
        // of 0,0 and a size of 100 by 40 give 50,20, which then goes through the world matrix to
        // the screen.
        const Vec2 mn = o->rectMin(), sz = o->rectSize();
        const Vec2 c = o->worldMatrix().apply(mn.x + sz.x / 2, mn.y + sz.y / 2);
        sc = w.WorldToScreenPoint({c.x, c.y, 0});
    }
    x = sc.x;
    y = sc.y;
    return std::isfinite(x) && std::isfinite(y);
}

// One draw from 0 to 999 picks the kind of event by bands; 450, for example, falls in 380 to 479
// and becomes a drag that starts on an object. The result also depends on which objects are live,
// so the same generator state can give another event in another scene.
std::string Session::next(std::mt19937& rng) {
    World& w = game_->world;
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    auto spot = [&] {
        return num(uni(0, static_cast<float>(w.screenWidth()))) + "," + num(uni(0, static_cast<float>(w.screenHeight())));
    };
    // A live object by path where its path can be written as one word, else the point where it is now.
    auto object = [&]() -> std::string {
        std::vector<GameObject*> live;
        w.visitActive([&](GameObject& o) {
            if (!o.destroyed() && touchable(o)) live.push_back(&o);
        });
        if (live.empty()) return spot();
        GameObject* o = live[pick(live.size())];
        std::string p = o->path();
        if (p.find(' ') == std::string::npos && w.Find(p) == o) return p;
        float x = 0, y = 0;
        return pointOf(p, x, y) ? num(x) + "," + num(y) : spot();
    };
    // Scene changes are rare enough that a screen gets some forty events before the next.
    const std::size_t r = pick(1000);
    if (r < 300) return "tap " + object();
    if (r < 380) return "tap " + spot();
    if (r < 480) return "drag " + object() + " " + spot() + " " + num(uni(0.1f, 0.6f));
    if (r < 510) return "drag " + spot() + " " + spot() + " " + num(uni(0.1f, 0.4f));
    if (r < 540) return "down " + object();
    if (r < 570) return "move " + spot();
    if (r < 600) return "up";
    if (r < 700) return "back";
    // Mostly short waits; now and then one past a hold (2 s), a blocker (3 s) or the back key's rest.
    if (r < 972) return "advance " + num(pick(5) == 0 ? uni(0.5f, 3.5f) : uni(0.1f, 0.3f));
    // The tour holds every room until it is done, and a monkey rarely finishes it: now and then it counts as seen.
    if (r < 975) return "pref-int TUTORIAL 1";
    // These 10 values in 1000 and the 15 left for "room" make 25, or one scene change in 40
    // events.
    if (r < 985) return std::string("load ") + kScenes[pick(std::size(kScenes))];
    // Rooms count from 1, while pick() starts at 0.
    return "room " + std::to_string(1 + pick(static_cast<std::size_t>(rooms::count())));
}

void Session::apply(const std::string& event) {
    if (driver_) {
        driver_->handle(event);
        return;
    }
    const auto a = commandWords(event);
    if (a.empty()) return;
    World& w = game_->world;
    const std::string& c = a[0];
    using K = PlatformEvent::Kind;
    float x = 0, y = 0, x1 = 0, y1 = 0;
    if (c == "tap" && a.size() > 1) {
        // A target that is not there skips the whole event without a frame. This lets a shortened
        // list run on when the event that brought the object up was cut.
        if (!pointOf(a[1], x, y)) return;
        pointer(K::PointerDown, x, y);
        pointer(K::PointerUp, x, y);
    } else if ((c == "down" || c == "move") && a.size() > 1) {
        if (pointOf(a[1], x, y)) pointer(c == "down" ? K::PointerDown : K::PointerMove, x, y);
    } else if (c == "up") {
        // The event carries no place, so the release happens where the pointer last was.
        const Vec2 p = w.pointerPosition();
        pointer(K::PointerUp, p.x, p.y);
    } else if (c == "drag" && a.size() > 2) {
        if (!pointOf(a[1], x, y) || !pointOf(a[2], x1, y1)) return;
        const float secs = a.size() > 3 ? std::stof(a[3]) : 0.3f;
        // One move per frame: 0.3 s gives 18 moves, or 20 frames with the press and release. At
        // least one move is made, and the last has t = 1, so it lands on the target itself.
        const int steps = std::max(1, static_cast<int>(std::lround(secs * 60)));
        pointer(K::PointerDown, x, y);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            pointer(K::PointerMove, x + (x1 - x) * t, y + (y1 - y) * t);
        }
        pointer(K::PointerUp, x1, y1);
    } else if (c == "back") {
        w.pressBack();
        frame();
    } else if (c == "advance" && a.size() > 1) {
        // Part of a frame counts as a whole one: 0.01 s is 0.6 frames and runs 1. The small
        // subtraction keeps a rounding error just above a whole number from adding a frame.
        const long frames = std::lround(std::ceil(std::stod(a[1]) * 60 - 1e-6));
        for (long i = 0; i < frames; ++i) frame();
    } else if (c == "load" && a.size() > 1) {
        try {
            w.loadSceneNow(a[1]);
        } catch (const std::exception&) {
            // Logged by the load; the old scene goes on, as in the game.
        }
    } else if (c == "pref-int" && a.size() > 2) {
        game_->prefs.SetInt(a[1], std::stoi(a[2]));
    } else if (c == "room" && a.size() > 1) {
        const int n = std::stoi(a[1]);
        // Both are set before the load, so that code running during it already finds the new room
        // number.
        GameData::CurrentLevel = n;
        RoomScene::selectedRoom = n;
        try {
            w.loadSceneNow("Room");
        } catch (const std::exception&) {
        }
        frame();
    }
}

// An empty answer means that every rule holds. The last seen progress and save count are kept
// between calls, so it has to run after each event to catch a step back.
std::string Session::check() {
    World& w = game_->world;
    if (!std::isfinite(w.time()) || w.time() < 0) return "the clock is not a time: " + std::to_string(w.time());
    if (GameData::TimeLeft < 0) return "the room's clock is below zero: " + std::to_string(GameData::TimeLeft);
    if (GameData::HintsLeft < 0) return "hints below zero: " + std::to_string(GameData::HintsLeft);
    if (w.sceneName() == "Room" && (GameData::CompletedTasks < 0 || GameData::CompletedTasks > GameData::TotalTasks))
        return "tasks out of their total: " + std::to_string(GameData::CompletedTasks) + " of " +
               std::to_string(GameData::TotalTasks);
    // Stored progress only grows (a reset of the whole store starts the count again).
    Prefs& p = game_->prefs;
    for (auto [key, last] : {std::pair<const char*, int*>{"LastLevel", &lastLevel_}, {"TUTORIAL", &tutorial_}}) {
        // A missing key sets the mark back to 0. With 3 seen before, a stored 2 fails, but a
        // removed key followed by 1 passes.
        if (!p.HasKey(key)) {
            *last = 0;
            continue;
        }
        const int now = p.GetInt(key, 0);
        if (now < *last)
            return std::string("stored ") + key + " went down from " + std::to_string(*last) + " to " + std::to_string(now);
        *last = now;
    }
    if (p.saveCount() != saves_) {
        saves_ = p.saveCount();
        // A second store on the same path reads what reached the disk, not the values in memory.
        // It is loaded only when the save count has moved, which spares a file read on each event.
        Prefs disk(prefsFile_);
        if (const std::string line = disk.load(); !line.empty()) return "the saved settings do not read back: " + line;
    }
    if (extra_) return extra_(*game_);
    return "";
}

Result run(unsigned seed, long count, const std::string& prefsFile, const Check& extra,
           const std::function<void(const std::string&)>& onEvent) {
    Result r;
    std::mt19937 rng(seed);
    Session s(prefsFile, extra);
    for (long i = 0; i < count; ++i) {
        const std::string e = s.next(rng);
        // The listener hears of an event before it is applied, so the last one reported is known
        // even if applying it ends the process. With a listener, r.events stays empty.
        if (onEvent)
            onEvent(e);
        else
            r.events.push_back(e);
        s.apply(e);
        if (std::string what = s.check(); !what.empty()) {
            r.failed = true;
            r.what = std::move(what);
            return r;
        }
    }
    return r;
}

// Returns the index of the event after which a check first failed, or -1 if none did; `what` is
// written only on failure.
long replay(const Events& events, const std::string& prefsFile, std::string* what, const Check& extra) {
    Session s(prefsFile, extra);
    for (std::size_t i = 0; i < events.size(); ++i) {
        s.apply(events[i]);
        if (std::string w = s.check(); !w.empty()) {
            if (what) *what = std::move(w);
            return static_cast<long>(i);
        }
    }
    return -1;
}

// `failing` must itself fail. `best` is replaced only by lists that `fails` confirmed, so the
// result fails too, even when the budget runs out early. Each trial costs one from the budget.
Events minimise(const Events& failing, const std::function<bool(const Events&)>& fails, int budget) {
    Events best = failing;
    auto tryList = [&](const Events& e) { return budget-- > 0 && fails(e); };
    // A fresh game forgets what came long before: first the shortest tail that still fails.
    for (std::size_t k = 1; k < best.size(); k *= 2) {
        const Events tail(best.end() - static_cast<long>(k), best.end());
        if (tryList(tail)) {
            best = tail;
            break;
        }
    }
    // Then cut chunks out, smaller and smaller (delta debugging), and last single events.
    std::size_t parts = 2;
    while (best.size() >= 2 && budget > 0) {
        // Rounded up, so the last chunk may be short: 10 events in 4 parts give chunks of 3, 3, 3
        // and 1.
        const std::size_t chunk = (best.size() + parts - 1) / parts;
        bool cut = false;
        for (std::size_t start = 0; start < best.size() && budget > 0; start += chunk) {
            Events rest(best.begin(), best.begin() + static_cast<long>(start));
            rest.insert(rest.end(), best.begin() + static_cast<long>(std::min(best.size(), start + chunk)), best.end());
            if (!rest.empty() && tryList(rest)) {
                best = std::move(rest);
                // After a cut the sweep starts again on the shorter list with one part fewer,
                // which keeps the chunks about the same size.
                parts = std::max<std::size_t>(parts - 1, 2);
                cut = true;
                break;
            }
        }
        if (!cut) {
            // A full sweep of single events removed nothing, so no event can be left out alone.
            if (chunk == 1) break;
            parts = std::min(best.size(), parts * 2);
        }
    }
    return best;
}

}  // namespace tr::monkey
