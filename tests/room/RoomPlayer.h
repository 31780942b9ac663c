#pragma once
// Plays a room to its end through pointer events only, as a child would: a press on a spot of the thing that
// really takes it, a drag to where the thing goes, taps on what turns or changes. What it cannot reach or what
// is refused it leaves, and comes back to after doing something else.

#include <functional>
#include <optional>
#include <string>

#include "room/LayoutProbe.h"
#include "room/content/CleaningTool.h"
#include "state/GameData.h"

namespace tr::test {

class Player {
public:
    Player(TestGame& g, int room) : g_(g), room_(room) {}

    // Plays until the room is finished (or `tasks` tasks are done, of those rows `which` takes), the clock runs
    // out or a whole round over the open tasks gets nowhere.
    void play(int tasks = 1 << 30, const std::function<bool(const ItemData&)>& which = {}) {
        for (int round = 0; round < 12 && !finished() && GameData::CompletedTasks < tasks; ++round) {
            bool progress = false;
            for (const TaskItem& t : taskItems(g_, room_)) {
                if (finished() || GameData::CompletedTasks >= tasks) break;
                if (!open(t) || (which && !which(*t.row))) continue;
                const int before = GameData::CompletedTasks;
                act(t);
                if (GameData::CompletedTasks > before)
                    progress = true;
                else
                    ++retries;
            }
            if (!progress) break;
        }
    }

    // Keys of the tasks still open, for the failure message.
    std::string left() const {
        std::string s;
        for (const TaskItem& t : taskItems(g_, room_))
            if (open(t)) s += " " + t.key;
        return s;
    }

    bool finished() const { return GameData::CompletedTasks >= GameData::TotalTasks || GameData::bOutOfTime; }
    int retries = 0;

private:
    bool open(const TaskItem& t) const {
        GameObject* o = g_.world().lookup(t.id);
        if (!o) return false;
        const Item* it = o->GetComponent<Item>();
        return it && it->enabled() && !it->bTaskCompleted;
    }

    // A screen point on `o` where a press of kind k reaches `o`, nearest to its centre; none when covered.
    std::optional<Vec2> reach(GameObject& o, PointerKind k) const {
        Probe p(g_.world());
        const Vec2 c = p.toScreen({o.position().x, o.position().y});
        std::optional<Vec2> best;
        float bestD = 1e18f;
        for (const Vec2& w : Probe::touchPoints(o, 16))
            if (p.receiverAt(w, k) == &o) {
                const Vec2 s = p.toScreen(w);
                const float d = (s.x - c.x) * (s.x - c.x) + (s.y - c.y) * (s.y - c.y);
                if (d < bestD) best = s, bestD = d;
            }
        return best;
    }

    // Lets `seconds` pass, or less when the room is finished on the way.
    void settle(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !finished(); ++i) g_.frames(1);
    }

    void pointer(const char* what, Vec2 s) { g_.cmd(std::string(what) + " " + g_.at(s)); }

    // Press at `from`, lift past the drag threshold, then carry so that the centre of `o` comes to `target`.
    void carry(GameObject& o, Vec2 from, const Vec3& target) {
        const Vec2 centre = g_.screenOf(o);
        const Vec2 kick{from.x + 14, from.y};
        pointer("down", from);
        pointer("move", kick);
        const Vec2 to = g_.world().WorldToScreenPoint(target);
        const Vec2 end{to.x + kick.x - centre.x, to.y + kick.y - centre.y};
        for (int i = 1; i <= 8; ++i) {
            const float f = static_cast<float>(i) / 8;
            pointer("move", {kick.x + (end.x - kick.x) * f, kick.y + (end.y - kick.y) * f});
        }
        g_.cmd("up");
    }

    void act(const TaskItem& t) {
        GameObject& o = *t.obj;
        Item* it = o.GetComponent<Item>();
        switch (t.row->ACTION) {
            case ItemActionType::clean: {
                // The tool of the slot, by its number: a room may hold an item with a tool's name.
                const int slot = t.row->TOOL == ToolType::duster ? 1 : t.row->TOOL == ToolType::brush ? 2 : 3;
                GameObject* tool = nullptr;
                g_.world().visitActive([&](GameObject& x) {
                    if (auto* c = x.GetComponent<CleaningTool>(); c && c->ToolNo == slot) tool = &x;
                });
                if (!tool) return;
                const Vec2 from = g_.screenOf(*tool);  // a tool in its slot takes a press anywhere on its picture
                if (Probe(g_.world()).receiverAt({tool->position().x, tool->position().y}, PointerKind::BeginDrag) != tool)
                    return;
                carry(*tool, from, o.position());
                settle(2.2);  // the stroke, the fade and the tool's way home
                return;
            }
            case ItemActionType::move:
            case ItemActionType::moveAndChangeSprite:
            case ItemActionType::dispose: {
                const auto from = reach(o, PointerKind::BeginDrag);
                if (!from) return;
                Vec3 target;
                if (t.row->ACTION == ItemActionType::dispose) {
                    target = g_.find("Canvas/Bin")->position();
                } else {
                    GameObject* end = it->EndPosition.get();
                    if (end && end->childCount() > 0)
                        for (const ObjRef& alt : it->alternativeEndPositions)
                            if (alt && alt->childCount() == 0) end = alt.get();
                    if (!end) return;
                    target = end->position();
                }
                carry(o, *from, target);
                settle(0.8);
                return;
            }
            case ItemActionType::rotate:
            case ItemActionType::changeSprite:
            case ItemActionType::eraseSprite: {
                const auto at = reach(o, PointerKind::Click);
                if (!at) return;
                g_.cmd("tap " + g_.at(*at));
                settle(t.row->ACTION == ItemActionType::eraseSprite ? 1.7 : 0.8);
                return;
            }
            default: return;
        }
    }

    TestGame& g_;
    int room_;
};

}  // namespace tr::test
