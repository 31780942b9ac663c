#pragma once
// The layout rules a room must keep for every choice of start anchors, checked on the built scene:
//   under-ui      no touch area and no dirt under the top bar, the tool slots or the bin;
//   dirt-visible  at the start every dirt mark shows at least 60 % of its painted pixels;
//   touch-share   at the start every item a child touches gets at least 60 % of the presses on its area;
//   grab-size     every item a finger grabs is at least 100 px on its shorter side at 1920 x 1080,
//                 both its painted picture and its touch area;
//   placed-hides  a placed item hides at most 25 % of an item still to do;
//   touch-covers  at the start at least 90 % of what shows of the picture of every item a child touches takes
//                 the press, through the world's own hit test (a picture under the interface counts as missed);
//   touch-reach   the touch area of such an item reaches at most 30 px (at 1920 x 1080) past its painted picture.
// At other window shapes than 16:9 only the rules that depend on where the screen puts things are checked
// (under-ui, touch-share, touch-covers); the others measure the room itself and are the same on any screen.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "room/LayoutProbe.h"
#include "state/GameData.h"

namespace tr::test {

struct Finding {
    int room = 0;
    std::string key, anchor, rule, detail;
    float amount = 0;  // how far off, in the rule's unit
    std::set<unsigned> seeds;
};

constexpr float kMinVisible = 0.6f, kMinTouchShare = 0.6f, kMinGrabPx = 100, kMaxHidden = 0.25f, kMinCoverage = 0.9f,
                kMaxOverreachPx = 30;

inline std::string pct(float f) {
    char b[16];
    std::snprintf(b, sizeof b, "%.0f %%", f * 100);
    return b;
}
inline std::string px(float f) {
    char b[16];
    std::snprintf(b, sizeof b, "%.0f px", f);
    return b;
}

class RoomRules {
public:
    explicit RoomRules(int room, Screen screen = {}) : room_(room), screen_(screen) {}
    // Runs on every built room before the checks; lets a test break a layout on purpose.
    std::function<void(TestGame&)> tamper;

    // Rules that hold at the start, on a room built with `seed`.
    void checkStart(unsigned seed) {
        TestGame g(seed, "", screen_.w, screen_.h);
        g.room(room_);
        if (tamper) tamper(g);
        Probe p(g.world());
        const auto zones = p.interfaceZones();
        const auto items = taskItems(g, room_);
        for (const TaskItem& t : items) {
            if (!t.obj) {
                add(seed, t, "missing", "no item built", 1);
                continue;
            }
            used_.insert(t.key + "@" + t.anchor);
            const bool dirt = t.row->ACTION == ItemActionType::clean;
            // under-ui
            const auto touch = Probe::touchPoints(*t.obj);
            const auto paint = Probe::paintedPoints(*t.obj);
            for (const auto& z : zones) {
                auto share = [&](const std::vector<Vec2>& pts) {
                    int in = 0;
                    for (const Vec2& q : pts) in += z.r.contains(p.toScreen(q));
                    return pts.empty() ? 0.0f : static_cast<float>(in) / static_cast<float>(pts.size());
                };
                const float a = share(touch), b = dirt ? share(paint) : 0.0f;
                if (a > 0) add(seed, t, "under-ui", "touch area under " + z.name, a, pct(a) + " of its touch area");
                if (b > 0) add(seed, t, "under-ui", "dirt drawn under " + z.name, b, pct(b) + " of its picture");
            }
            // dirt-visible
            if (dirt && screen_.wide()) {
                const float v = p.visibleShare(*t.obj);
                if (v < kMinVisible)
                    add(seed, t, "dirt-visible", "covered by " + coverers(p, *t.obj), kMinVisible - v, pct(v) + " visible");
            }
            // touch-share
            if (isTouched(t.row->ACTION)) {
                const PointerKind k = isGrabbed(t.row->ACTION) ? PointerKind::BeginDrag : PointerKind::Click;
                std::map<std::string, int> thieves;
                int mine = 0;
                for (const Vec2& q : touch) {
                    GameObject* r = p.receiverAt(q, k);
                    if (r == t.obj)
                        ++mine;
                    else
                        ++thieves[r ? nameOf(items, r) : "nothing"];
                }
                const float s = touch.empty() ? 0.0f : static_cast<float>(mine) / static_cast<float>(touch.size());
                if (s < kMinTouchShare) {
                    std::string who;
                    std::vector<std::pair<int, std::string>> v;
                    for (auto& [n, c] : thieves) v.push_back({c, n});
                    std::sort(v.rbegin(), v.rend());
                    for (std::size_t i = 0; i < v.size() && i < 3; ++i)
                        who += (i ? ", " : "") + v[i].second + " " +
                               pct(static_cast<float>(v[i].first) / static_cast<float>(touch.size()));
                    add(seed, t, "touch-share", "presses go to " + who, kMinTouchShare - s, pct(s) + " of presses reach it");
                }
            }
            // touch-covers, touch-reach
            if (isTouched(t.row->ACTION)) {
                const PointerKind k = isGrabbed(t.row->ACTION) ? PointerKind::BeginDrag : PointerKind::Click;
                const auto c = p.touchCoverage(*t.obj, k);
                auto low = coverage_.try_emplace(t.key + "@" + t.anchor, 1.0f).first;
                if (c.seen) low->second = std::min(low->second, c.share);
                if (c.seen && c.share < kMinCoverage)
                    add(seed, t, "touch-covers", "missed presses hit " + top3(c.others, c.seen), kMinCoverage - c.share,
                        pct(c.share) + " of its painted picture takes the press");
                const float r = screen_.wide() ? p.touchOverreach(*t.obj) : 0;
                if (r > kMaxOverreachPx)
                    add(seed, t, "touch-reach", "touch area reaches " + px(r) + " past its picture", r - kMaxOverreachPx);
            }
            // grab-size
            if (isGrabbed(t.row->ACTION) && screen_.wide()) {
                const float a = p.paintedShortSide(*t.obj), b = p.touchShortSide(*t.obj);
                if (a < kMinGrabPx)
                    add(seed, t, "grab-size", "picture", kMinGrabPx - a, "picture " + px(a) + " on its shorter side");
                if (b < kMinGrabPx)
                    add(seed, t, "grab-size", "touch area", kMinGrabPx - b, "touch area " + px(b) + " on its shorter side");
            }
        }
    }

    // Places every item that has a place, one after the other (holders after what goes into them), in row
    // order or in reverse, and measures what each placed look hides of the items still to do.
    void checkPlacing(unsigned seed, bool reverse) {
        TestGame g(seed, "", screen_.w, screen_.h);
        g.room(room_);
        if (tamper) tamper(g);
        auto items = taskItems(g, room_);
        std::vector<TaskItem> order;
        for (const TaskItem& t : items)
            if (t.obj && (t.row->ACTION == ItemActionType::move || t.row->ACTION == ItemActionType::moveAndChangeSprite ||
                          t.row->ACTION == ItemActionType::changeSprite))
                order.push_back(t);
        if (reverse) std::reverse(order.begin(), order.end());
        const auto holders =
            std::stable_partition(order.begin(), order.end(), [](const TaskItem& t) { return t.row->ITEMS_LIST.empty(); });
        for (auto at = order.begin(); at != order.end(); ++at) {
            const TaskItem& t = *at;
            if (at == holders) coveredAfterPlacing(g, items, seed);
            if (!g.world().lookup(t.id)) continue;
            Item* it = t.obj->GetComponent<Item>();
            if (!it || it->bTaskCompleted) continue;
            std::set<ObjectId> before;
            g.world().visitAll([&](GameObject& o) { before.insert(o.id()); });
            if (t.row->ACTION == ItemActionType::changeSprite) {
                it->ChangeSprite();
            } else {
                GameObject* end = it->EndPosition.get();
                if (end && end->childCount() > 0)
                    for (const ObjRef& alt : it->alternativeEndPositions)
                        if (alt && alt->childCount() == 0) end = alt.get();
                if (!end) continue;
                it->bDrag = true;
                t.obj->setPosition(end->position());
                it->OnEndDrag({});
            }
            g.advance(0.8);
            // A swapped item is gone; one that is still there must have finished its task.
            if (GameObject* still = g.world().lookup(t.id))
                if (Item* now = still->GetComponent<Item>(); now && !now->bTaskCompleted) continue;
            Probe p(g.world());
            std::vector<const GameObject*> look;
            g.world().visitAll([&](GameObject& o) {
                if (Probe::drawn(o) && (!before.count(o.id()) || o.id() == t.id)) look.push_back(&o);
            });
            if (look.empty()) continue;
            for (const TaskItem& q : items) {
                if (q.key == t.key || !q.obj || !g.world().lookup(q.id)) continue;
                const Item* qi = q.obj->GetComponent<Item>();
                if (!qi || !qi->enabled() || qi->bTaskCompleted || !Probe::drawn(*q.obj)) continue;
                const float hidden = 1 - p.visibleShare(*q.obj, &look);
                if (hidden > kMaxHidden)
                    add(seed, q, "placed-hides", "by " + t.key + " placed on " + placedOn(t, look), hidden - kMaxHidden,
                        pct(hidden) + " hidden");
            }
        }
    }

    // Once the things that go into holders are in, each item still to do (a holder now ready, anything the
    // placed looks landed on) keeps the touch-covers rule.
    void coveredAfterPlacing(TestGame& g, const std::vector<TaskItem>& items, unsigned seed) {
        Probe p(g.world());
        for (const TaskItem& q : items) {
            if (!q.obj || !g.world().lookup(q.id) || !isTouched(q.row->ACTION)) continue;
            const Item* qi = q.obj->GetComponent<Item>();
            if (!qi || !qi->enabled() || qi->bTaskCompleted || !Probe::drawn(*q.obj)) continue;
            const auto c = p.touchCoverage(*q.obj, isGrabbed(q.row->ACTION) ? PointerKind::BeginDrag : PointerKind::Click);
            if (c.seen && c.share < kMinCoverage)
                add(seed, q, "touch-covers", "with the others placed, missed presses hit " + top3(c.others, c.seen),
                    kMinCoverage - c.share, pct(c.share) + " of its painted picture takes the press");
        }
    }

    // Seeds from 1 on, at least three, until every start anchor of every row has been built once.
    void checkAllSeeds(unsigned minSeeds = 3, unsigned maxSeeds = 24) {
        std::set<std::string> all;
        ItemsData::Init(room_);  // the table fills on its room's first build
        for (const auto& [key, row] : *ItemsData::tableOf(room_))
            for (const std::string& a : splitList(row.START_POS_ANCHORS, true)) all.insert(key + "@" + a);
        for (unsigned s = 1; s <= maxSeeds; ++s) {
            checkStart(s);
            if (screen_.wide()) {
                checkPlacing(s, false);
                checkPlacing(s, true);
            }
            seedsRun_ = s;
            if (s >= minSeeds && std::includes(used_.begin(), used_.end(), all.begin(), all.end())) break;
        }
        for (const std::string& k : all)
            if (!used_.count(k)) unbuilt_.push_back(k);
    }

    std::vector<Finding> findings() const {
        std::vector<Finding> out;
        for (const auto& [k, f] : found_) out.push_back(f);
        return out;
    }
    unsigned seedsRun() const { return seedsRun_; }
    // The lowest touch-covers share seen for each item on each start anchor ("key@anchor").
    const std::map<std::string, float>& coverage() const { return coverage_; }
    const std::vector<std::string>& unbuilt() const { return unbuilt_; }

private:
    void add(unsigned seed, const TaskItem& t, const std::string& rule, const std::string& what, float amount,
             const std::string& detail = "") {
        const std::string id =
            t.key + "|" + t.anchor + "|" + rule + "|" +
            (rule == "touch-share" || rule == "dirt-visible" || rule == "touch-covers" || rule == "touch-reach" ? "" : what);
        auto [it, fresh] = found_.try_emplace(id);
        Finding& f = it->second;
        if (fresh || amount > f.amount) {
            f = Finding{room_, t.key, t.anchor, rule, detail.empty() ? what : detail + "; " + what, amount, f.seeds};
        }
        f.seeds.insert(seed);
    }

    // The three commonest of `n` presses, with their shares.
    static std::string top3(const std::map<std::string, int>& counts, int n) {
        std::vector<std::pair<int, std::string>> v;
        for (const auto& [name, c] : counts) v.push_back({c, name});
        std::sort(v.rbegin(), v.rend());
        std::string s;
        for (std::size_t i = 0; i < v.size() && i < 3; ++i)
            s += (i ? ", " : "") + v[i].second + " " + pct(static_cast<float>(v[i].first) / static_cast<float>(n));
        return s;
    }

    static std::string nameOf(const std::vector<TaskItem>& items, const GameObject* o) {
        for (const TaskItem& t : items)
            if (t.obj == o) return t.key;
        return o->name();
    }

    std::string coverers(const Probe& p, const GameObject& o) const {
        std::map<std::string, int> n;
        const auto pts = Probe::paintedPoints(o);
        const auto k = p.keyOf(o);
        for (const GameObject* c : p.sprites())
            if (c != &o && k < p.keyOf(*c))
                for (const Vec2& q : pts)
                    if (Probe::paints(*c, q)) ++n[c->name()];
        std::vector<std::pair<int, std::string>> v;
        for (auto& [name, c] : n) v.push_back({c, name});
        std::sort(v.rbegin(), v.rend());
        std::string s;
        for (std::size_t i = 0; i < v.size() && i < 3; ++i) s += (i ? ", " : "") + v[i].second;
        return s.empty() ? "nothing" : s;
    }

    static std::string placedOn(const TaskItem& t, const std::vector<const GameObject*>& look) {
        for (const GameObject* o : look)
            for (const GameObject* a = o->parent(); a; a = a->parent())
                if (a->tag() == "ANCHOR") return a->name();
        return t.row->END_POS_ANCHOR;
    }

    int room_;
    Screen screen_;
    std::map<std::string, float> coverage_;
    std::map<std::string, Finding> found_;
    std::set<std::string> used_;
    std::vector<std::string> unbuilt_;
    unsigned seedsRun_ = 0;
};

}  // namespace tr::test
