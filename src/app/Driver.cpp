/*
 * Runs the game one fixed-length frame at a time and steers it with text commands, each answered
 * by a JSON object whose "ok" field tells success from failure. handle() splits a line into words
 * and either answers directly or passes on to the pointer and preference handlers. Input is queued
 * in the world and takes effect when frame() steps the host, so game time moves only with the
 * frames that commands run. Snapshots, finds and screenshots read the current state without
 * running a frame. The game, window and audio must exist before the host that joins them, and the
 * host is torn down first.
 */
#include "app/Driver.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/NullBackend.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlWindow.h"
#include "room/content/CleaningTool.h"
#include "room/content/Item.h"
#include "room/content/ItemsData.h"
#include "room/play/RoomScene.h"
#include "room/play/Tutorial.h"
#include "services/SoundManager.h"
#include "state/GameData.h"
#include "state/GlobalVariables.h"
#include "state/RoomCount.h"
#include "ui/EscapeButtonManager.h"
#include "ui/MenuManager.h"
#include "ui/Rate.h"

namespace tr {

using nlohmann::json;

namespace {
// Echoes of what was sent are cut short: an answer about a huge line must not be that line again.
std::string clip(const std::string& s) {
    constexpr std::size_t kMax = 60;
    if (s.size() <= kMax) return s;
    // s[n] is the first byte to be dropped. If it is a UTF-8 continuation byte, the cut moves back
    // to the character's first byte: a three-byte character starting at byte 59 is left out whole
    // and n becomes 59.
    std::size_t n = kMax;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;  // not inside a character
    return s.substr(0, n) + "... (" + std::to_string(s.size()) + " bytes)";
}
// Messages of up to 400 bytes pass unchanged, since callers already clip the words they echo. The
// limit mainly catches long exception texts.
json fail(const std::string& e) { return {{"ok", false}, {"error", e.size() > 400 ? clip(e) : e}}; }
json ok() { return {{"ok", true}}; }

// The whole word must be a finite number. "1.5x" stops at n = 3 of 4 and is refused, and isfinite
// turns away "inf" and "nan", which stof accepts. Words that are no number or out of range make
// stof throw. out may be changed even when the result is false.
bool parseFloat(const std::string& s, float& out) {
    try {
        std::size_t n = 0;
        out = std::stof(s, &n);
        return n == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}
// As parseFloat, the whole word must match: "12.5" is refused because stoi stops after 2
// characters. A value too big for int throws and also gives false.
bool parseInt(const std::string& s, int& out) {
    try {
        std::size_t n = 0;
        out = std::stoi(s, &n);
        return n == s.size();
    } catch (...) {
        return false;
    }
}
}  // namespace

json classState(World& w) { return describeClassFields(w); }

// Chooses the devices: the caller's window if there is one, an SDL window with SDL audio if
// o.window is set, and otherwise a null window of the given size. Failure to open the preferences
// or the window throws, so no half-built driver is left.
Driver::Driver(const DriverOptions& o) : opts_(o) {
    game_ = std::make_unique<Game>(o.game);
    if (!game_->prefsError.empty()) throw std::runtime_error(game_->prefsError);
    if (!o.hostWindow && o.window) {
        SdlOptions so;
        so.width = o.width;
        so.height = o.height;
        std::string err;
        window_ = createSdlWindow(so, err);
        if (!window_) throw std::runtime_error(err);
        std::string note;
        // Unlike a failed window, a note from the audio set-up is only logged, and the run goes
        // on.
        audio_ = createSdlAudio(note);
        if (!note.empty()) Log::warn(note);
    } else if (!o.hostWindow) {
        window_ = std::make_unique<NullWindow>(o.width, o.height);
    }
    // Fills the gap whenever neither the caller nor the SDL branch supplied audio, because the
    // host is given a reference and needs a real object.
    if (!o.hostAudio && !audio_) audio_ = std::make_unique<NullAudio>();
    host_ = std::make_unique<Host>(*game_, o.hostWindow ? *o.hostWindow : *window_, o.hostAudio ? *o.hostAudio : *audio_);
    game_->start();
}

Driver::~Driver() {
    host_.reset();  // the devices go before the world's sources
}

// Each call steps by 1 / fps, however long the frame really took, so the same commands run the
// same number of frames. fps must not be zero.
void Driver::frame() {
    // Real mouse input still reaches the game while it is driven; closing the window ends the run.
    if (!host_->frame(1.0f / opts_.fps)) quit_ = true;
}

void Driver::advance(double seconds) {
    const double step = 1.0 / opts_.fps;
    // Rounds up to whole frames. The small margin absorbs rounding noise: 0.1 read as a float is
    // slightly more than 0.1, so at 60 fps the quotient is about 6.00000009, which would become 7
    // frames without it. Zero seconds run no frame.
    const auto frames = static_cast<long>(std::ceil(seconds / step - 1e-6));
    for (long i = 0; i < frames; ++i) frame();
}

// One frame per event, so that a press and its release are handled in separate frames.
void Driver::pointer(PlatformEvent::Kind k, float x, float y) {
    game_->world.queuePointer(k, x, y);
    frame();
}

// Turns "x,y" or an object name into a screen point. Any comma selects the first form, so a name
// with a comma cannot be used here. On failure error is filled, and x may already have been
// written.
bool Driver::target(const std::string& t, float& x, float& y, std::string& error) {
    // Splits at the first comma. "1,2,3" leaves "2,3" as the second number, which parseFloat
    // refuses.
    if (const auto comma = t.find(','); comma != std::string::npos) {
        if (parseFloat(t.substr(0, comma), x) && parseFloat(t.substr(comma + 1), y)) return true;
        error = "bad screen position " + clip(t) + " (expected x,y in pixels)";
        return false;
    }
    GameObject* o = game_->world.Find(t);
    if (!o) {
        error = "no active object " + clip(t);
        return false;
    }
    // Uses the same point that find and snapshot report, so a tap by name lands where "screen"
    // says the object is.
    const json d = describe(*o);
    x = d["screen"][0].get<float>();
    y = d["screen"][1].get<float>();
    return true;
}

json Driver::describe(GameObject& o) {
    World& w = game_->world;
    const Vec3 p = o.position();
    Vec2 sc = w.WorldToScreenPoint(p);
    // A UI object's position need not be its middle. The middle of its rectangle is taken in local
    // units and moved through the world matrix: a minimum of (0, 0) and a size of (80, 80) give
    // (40, 40), not the corner.
    if (o.hasRect()) {
        const Vec2 mn = o.rectMin(), sz = o.rectSize();
        const Vec2 c = o.worldMatrix().apply(mn.x + sz.x / 2, mn.y + sz.y / 2);
        sc = w.WorldToScreenPoint({c.x, c.y, 0});
    }
    json d = {{"path", o.path()},
              {"active", o.activeInHierarchy()},
              {"pos", {p.x, p.y, p.z}},
              {"rot", o.rotation()},
              {"scale", {o.localScale().x, o.localScale().y, o.localScale().z}},
              {"screen", {sc.x, sc.y}}};
    // From here on keys appear only when they apply, so a reader must test for them. A missing
    // "layer" means Default and a missing "tag" means Untagged.
    if (o.layer() != "Default") d["layer"] = o.layer();
    if (o.tag() != "Untagged") d["tag"] = o.tag();
    if (auto* s = o.GetComponent<SpriteRenderer>())
        d["sprite"] = {
            {"enabled", s->enabled()}, {"alpha", s->color.a}, {"layer", s->sortingLayerName}, {"order", s->sortingOrder}};
    if (auto* c = o.GetComponent<Collider2D>()) d["collider"] = c->enabled();
    if (auto* t = o.GetComponent<Text>()) d["text"] = t->text;
    if (auto* i = o.GetComponent<Image>()) d["image"] = {{"enabled", i->enabled()}, {"fill", i->fillAmount}};
    if (auto* b = o.GetComponent<Button>()) d["button"] = {{"interactable", b->interactable}};
    if (auto* g = o.GetComponent<CanvasGroup>()) d["group"] = {{"alpha", g->alpha}, {"blocksRaycasts", g->blocksRaycasts}};
    if (auto* a = o.GetComponent<Animator>()) d["animator"] = {{"state", a->currentState()}};
    return d;
}

// Gathers the whole visible state into one answer. Sounds and log lines are drained while it is
// built, so they cover the time since they were last taken, and a second snapshot does not repeat
// them.
json Driver::snapshot() {
    World& w = game_->world;
    json s = ok();
    s["scene"] = w.sceneName();
    s["time"] = w.time();
    s["frame"] = w.frameCount();
    s["state"] = classState(w);
    json prefs = json::object();
    for (auto& [k, v] : game_->prefs.values()) {
        // Integers stay JSON numbers and the rest are read as strings, so a client can tell 1 from
        // "1".
        if (auto* i = std::get_if<int>(&v))
            prefs[k] = *i;
        else
            prefs[k] = std::get<std::string>(v);
    }
    s["prefs"] = prefs;
    if (!game_->prefs.unsaved().empty()) s["prefsUnsaved"] = game_->prefs.unsaved();
    json sounds = json::array();
    SoundManager* sm = SoundManager::Instance(w);
    // The starts are drained even when there is no SoundManager. Without one, or when the source
    // is gone, the name comes out empty and the sound is left out.
    for (const ObjRef& r : w.drainAudioStarts()) {
        const std::string f = sm && r ? sm->fieldOf(r.get()) : "";
        if (!f.empty()) sounds.push_back(f);
    }
    s["sounds"] = sounds;
    s["log"] = Log::drain();
    json objs = json::array();
    // Inactive objects are listed too, with "active" telling them apart. Destroyed ones that the
    // walk still reaches are skipped.
    w.visitAll([&](GameObject& o) {
        if (!o.destroyed()) objs.push_back(describe(o));
    });
    s["objects"] = objs;
    Window& shown = host_->window();
    // Takes the figures from the shown window, or else from the hidden one that screenshot()
    // creates. Without an SDL window of either kind the cast gives null and the answer has no
    // "render" key.
    if (auto* sdl = dynamic_cast<SdlWindow*>(shown.showsFrames() ? &shown : offscreen_.get())) {
        const RenderFigures f = sdl->figures();
        s["render"] = {{"presents", f.presents},
                       {"drawn", f.drawn},
                       {"skipped", f.skipped},
                       {"fullRedraws", f.fullRedraws},
                       {"partialRedraws", f.partialRedraws},
                       {"lastDamage", f.lastDamage},
                       {"rasterised", f.rasterised},
                       {"baked", f.baked},
                       {"bakedHits", f.bakedHits},
                       {"bakedEvicted", f.bakedEvicted},
                       {"bakedEntries", f.bakedEntries},
                       {"bakedBytes", f.bakedBytes},
                       {"bakedCap", f.bakedCap},
                       {"artEntries", f.artEntries},
                       {"artBytes", f.artBytes},
                       {"textEntries", f.textEntries},
                       {"textBytes", f.textBytes}};
    }
    return s;
}

// A window that shows frames takes its own picture. Otherwise a hidden SDL window is made on first
// need and kept for later calls.
bool Driver::screenshot(const std::string& path, std::string& error) {
    if (Window& win = host_->window(); win.showsFrames()) return win.screenshot(path, error);
    if (!offscreen_) {
        SdlOptions so;
        so.offscreen = true;
        so.width = game_->world.screenWidth();
        so.height = game_->world.screenHeight();
        offscreen_ = createSdlWindow(so, error);
        if (!offscreen_) return false;
    }
    // Draws the world as it stands, without stepping it, so taking a picture does not advance the
    // game.
    offscreen_->present(game_->world.buildDrawList());
    return offscreen_->screenshot(path, error);
}

std::vector<std::string> commandWords(const std::string& line) {
    std::vector<std::string> a;
    // The range from tab to carriage return also covers line feed, vertical tab and form feed,
    // whatever the locale.
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    for (std::size_t at = 0; at < line.size();) {
        while (at < line.size() && space(line[at])) ++at;
        const std::size_t from = at;
        while (at < line.size() && !space(line[at])) ++at;
        // Trailing spaces end the scan with nothing collected, and this check keeps them from
        // adding an empty word: "tap  A " gives just "tap" and "A".
        if (at > from) a.push_back(line.substr(from, at - from));
    }
    return a;
}

// Standard exceptions thrown while a command runs are caught at the end and returned as a failed
// answer, so one bad command does not stop the driver.
json Driver::handle(const std::string& line) {
    const std::vector<std::string> a = commandWords(line);
    if (a.empty()) return fail("empty command");
    const std::string& c = a[0];
    World& w = game_->world;
    // True when at least n words follow the command word. It has to be tested before a[n] is read.
    auto need = [&](std::size_t n) { return a.size() >= n + 1; };
    try {
        if (c == "quit") {
            quit_ = true;
            w.notifyQuit();
            return ok();
        }
        if (c == "snapshot") return snapshot();
        if (c == "load") {
            if (!need(1)) return fail("load needs a scene name");
            // Checked before loading, so a mistyped name leaves the current scene in place.
            if (!game_->resources.hasScene(a[1])) return fail("no scene named " + clip(a[1]));
            w.loadSceneNow(a[1]);
            return ok();
        }
        if (c == "room") {
            int n = 0;
            // The order of the tests matters: need(1) guards a[1], and n holds the parsed number
            // before exists() sees it.
            if (!need(1) || !parseInt(a[1], n) || !rooms::exists(n))
                return fail("room needs a room number from 1 to " + std::to_string(rooms::count()));
            // Both values are set before the load, so the scene starts with the new number.
            GameData::CurrentLevel = n;
            RoomScene::selectedRoom = n;
            w.loadSceneNow("Room");
            // The room is built by its start step: run that frame, so the answer describes a built room.
            frame();
            return ok();
        }
        if (c == "advance") {
            float s = 0;
            // The upper limit is ten hours of game time, which at 60 fps is already 2,160,000
            // frames for one command.
            if (!need(1) || !parseFloat(a[1], s) || s < 0 || s > 36000) return fail("advance needs seconds (0 to 36000)");
            advance(s);
            json r = ok();
            r["time"] = w.time();
            return r;
        }
        if (c == "tap" || c == "down" || c == "move" || c == "up" || c == "drag") return pointerCommand(a);
        if (c == "pref-int" || c == "pref-string" || c == "pref-clear") return prefCommand(a, line);
        if (c == "back") {
            w.pressBack();
            frame();
            return ok();
        }
        if (c == "find") {
            if (!need(1)) return fail("find needs a target");
            GameObject* o = w.Find(a[1]);
            if (!o) return fail("no active object " + clip(a[1]));
            json r = ok();
            r["object"] = describe(*o);
            return r;
        }
        if (c == "screenshot") {
            if (!need(1)) return fail("screenshot needs a file name");
            std::string err;
            if (!screenshot(a[1], err)) return fail(err);
            return ok();
        }
        return fail("unknown command " + clip(c));
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

// tap, down, move, up and drag: pointer events at objects or screen points, a frame each.
json Driver::pointerCommand(const std::vector<std::string>& a) {
    const std::string& c = a[0];
    World& w = game_->world;
    auto need = [&](std::size_t n) { return a.size() >= n + 1; };
    if (c == "tap" || c == "down" || c == "move") {
        float x = 0, y = 0;
        std::string err;
        if (!need(1)) return fail(clip(c) + " needs a target");
        if (!target(a[1], x, y, err)) return fail(err);
        if (c == "tap") {
            pointer(PlatformEvent::Kind::PointerDown, x, y);
            // The release reuses the point found before the press, even if the object moved during
            // the first frame.
            pointer(PlatformEvent::Kind::PointerUp, x, y);
        } else {
            pointer(c == "down" ? PlatformEvent::Kind::PointerDown : PlatformEvent::Kind::PointerMove, x, y);
        }
        json r = ok();
        r["at"] = {x, y};
        return r;
    }
    if (c == "up") {
        // "up" takes no target and lets go wherever the pointer is now.
        const Vec2 p = w.pointerPosition();
        pointer(PlatformEvent::Kind::PointerUp, p.x, p.y);
        return ok();
    }
    if (c == "drag") {
        float x0, y0, x1, y1, secs = 0.3f;
        std::string err;
        if (!need(2)) return fail("drag needs FROM and TO");
        // Both ends are worked out before the press, so the path stays fixed even if dragging
        // moves the object named as the end.
        if (!target(a[1], x0, y0, err) || !target(a[2], x1, y1, err)) return fail(err);
        if (need(3) && (!parseFloat(a[3], secs) || secs < 0 || secs > 600)) return fail("bad drag seconds " + clip(a[3]));
        // The default 0.3 s at 60 fps gives 18 moves, or 20 frames with the press and release.
        // Zero seconds still give one move, which goes straight to the end.
        const int steps = std::max(1, static_cast<int>(std::lround(secs * opts_.fps)));
        pointer(PlatformEvent::Kind::PointerDown, x0, y0);
        for (int i = 1; i <= steps; ++i) {
            // Counting from 1 to steps makes t exactly 1 at the last move, so the pointer has
            // arrived before the release.
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            pointer(PlatformEvent::Kind::PointerMove, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
        }
        pointer(PlatformEvent::Kind::PointerUp, x1, y1);
        json r = ok();
        r["from"] = {x0, y0};
        r["to"] = {x1, y1};
        return r;
    }
    return fail("unknown command " + clip(c));
}

// pref-int KEY N, pref-string KEY TEXT (the rest of the line), pref-clear.
json Driver::prefCommand(const std::vector<std::string>& a, const std::string& line) {
    const std::string& c = a[0];
    auto need = [&](std::size_t n) { return a.size() >= n + 1; };
    if (c == "pref-int") {
        int v = 0;
        if (!need(2) || !parseInt(a[2], v)) return fail("pref-int needs KEY and an integer VALUE");
        game_->prefs.SetInt(a[1], v);
        return ok();
    }
    if (c == "pref-string") {
        // Only the key is required: a line that ends after it stores an empty string.
        if (!need(1)) return fail("pref-string needs KEY and VALUE");
        // The value is the rest of the line after the key, spaces included; look for the key only after
        // the command word, which may contain the key's letters.
        const auto keyAt = line.find(a[1], line.find(c) + c.size());
        const auto pos = keyAt + a[1].size();
        // Skips exactly one separator after the key and keeps the rest: "pref-string A  b", with
        // two spaces, stores " b". The length test keeps substr from starting past the end, which
        // would throw.
        std::string v = pos < line.size() ? line.substr(pos + 1) : "";
        game_->prefs.SetString(a[1], v);
        return ok();
    }
    if (c == "pref-clear") {
        game_->prefs.DeleteAll();
        return ok();
    }
    return fail("unknown command " + clip(c));
}

}  // namespace tr
