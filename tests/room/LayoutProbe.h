#pragma once
// Reads a built room the way a child meets it: what is drawn where (sprites with their painted pixels and
// sorting), what a finger at a point reaches (colliders, topmost receiver), and where the interface sits.
// Used by the layout rules and by the solver.

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "TestGame.h"
#include "platform/Components.h"
#include "platform/World.h"
#include "platform/sdl/ArtMask.h"
#include "room/content/Item.h"
#include "room/content/ItemsData.h"

namespace tr::test {

// A window size the rules and the solver run at.
struct Screen {
    int w = 1920, h = 1080;
    bool wide() const { return w * 9 == h * 16; }
    std::string name() const { return std::to_string(w) + "x" + std::to_string(h); }
};
inline void PrintTo(const Screen& s, std::ostream* os) { *os << s.name(); }

struct TaskItem {
    std::string key;
    const ItemData* row = nullptr;
    GameObject* obj = nullptr;  // only while `id` is alive
    std::string anchor;         // start anchor it was created on
    ObjectId id{};
};

// Every task item of the built room, in row order.
inline std::vector<TaskItem> taskItems(TestGame& g, int room) {
    std::vector<TaskItem> out;
    for (const auto& [key, row] : *ItemsData::tableOf(room)) {
        TaskItem t{key, &row, itemOf(g, room, key), ""};
        if (t.obj) t.id = t.obj->id();
        if (t.obj && t.obj->parent()) t.anchor = t.obj->parent()->name();
        out.push_back(t);
    }
    return out;
}

inline bool isTouched(ItemActionType a) {
    return a == ItemActionType::rotate || a == ItemActionType::move || a == ItemActionType::moveAndChangeSprite ||
           a == ItemActionType::dispose || a == ItemActionType::changeSprite || a == ItemActionType::eraseSprite;
}
inline bool isGrabbed(ItemActionType a) {
    return a == ItemActionType::move || a == ItemActionType::moveAndChangeSprite || a == ItemActionType::dispose;
}

// Painted pixels of the art, cached per art path; nullptr when the art has no mask (then the whole
// rectangle counts as painted).
inline const ArtMask* maskOf(const std::string& art) {
    static std::map<std::string, std::unique_ptr<ArtMask>> cache;
    auto it = cache.find(art);
    if (it == cache.end()) {
        auto m = artMask(art, 64, 64);
        it = cache.emplace(art, m ? std::make_unique<ArtMask>(std::move(*m)) : nullptr).first;
    }
    return it->second.get();
}

class Probe {
public:
    explicit Probe(World& w) : w_(w) { refresh(); }

    // Walk order of the drawing: ties in layer and order go to the later object.
    void refresh() {
        seq_.clear();
        int n = 0;
        std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
            if (!o.activeSelf() || o.destroyed()) return;
            seq_[&o] = n++;
            for (const auto& c : o.children()) walk(*c);
        };
        for (const auto& r : w_.roots()) walk(*r);
    }

    struct Key {
        int layer = 0, order = 0, seq = 0;
        bool operator<(const Key& o) const {
            if (layer != o.layer) return layer < o.layer;
            if (order != o.order) return order < o.order;
            return seq < o.seq;
        }
    };
    Key keyOf(const GameObject& o) const {
        const auto* s = o.GetComponent<SpriteRenderer>();
        auto it = seq_.find(&o);
        const int seq = it == seq_.end() ? -1 : it->second;
        if (!s) return {sortingLayerIndex("Default"), 0, seq};
        return {sortingLayerIndex(s->sortingLayerName), s->sortingOrder, seq};
    }

    static bool drawn(const GameObject& o) {
        const auto* s = o.GetComponent<SpriteRenderer>();
        return s && s->enabled() && !s->sprite.empty() && s->color.a > 0.001f && o.activeInHierarchy() && !o.destroyed();
    }

    // Does the sprite of `o` paint the world point p?
    static bool paints(const GameObject& o, Vec2 p) {
        const auto* s = o.GetComponent<SpriteRenderer>();
        if (!s || s->size.x == 0 || s->size.y == 0) return false;
        const Vec2 l = o.worldMatrix().inverse().apply(p.x, p.y);
        float u = l.x / s->size.x + 0.5f;
        const float v = 0.5f - l.y / s->size.y;
        if (u < 0 || u > 1 || v < 0 || v > 1) return false;
        if (s->flipX) u = 1 - u;
        const ArtMask* m = maskOf(s->sprite);
        return !m || m->painted(u, v);
    }

    // World points on the painted part of the sprite of `o` (a grid of n x n over its rectangle).
    static std::vector<Vec2> paintedPoints(const GameObject& o, int n = 24) {
        std::vector<Vec2> out;
        const auto* s = o.GetComponent<SpriteRenderer>();
        if (!s) return out;
        const Affine m = o.worldMatrix();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const float lx = ((static_cast<float>(i) + 0.5f) / static_cast<float>(n) - 0.5f) * s->size.x;
                const float ly = ((static_cast<float>(j) + 0.5f) / static_cast<float>(n) - 0.5f) * s->size.y;
                const Vec2 p = m.apply(lx, ly);
                if (paints(o, p)) out.push_back(p);
            }
        return out;
    }

    // World points spread over the touch area of `o` (its collider), n x n.
    static std::vector<Vec2> touchPoints(const GameObject& o, int n = 14) {
        std::vector<Vec2> out;
        const auto* c = o.GetComponent<Collider2D>();
        if (!c) return out;
        const Affine m = o.worldMatrix();
        const Vec2 half = c->shape == Collider2D::Shape::Box ? Vec2{c->size.x / 2, c->size.y / 2} : Vec2{c->radius, c->radius};
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const float fx = (static_cast<float>(i) + 0.5f) / static_cast<float>(n) * 2 - 1;
                const float fy = (static_cast<float>(j) + 0.5f) / static_cast<float>(n) * 2 - 1;
                if (c->shape == Collider2D::Shape::Circle && fx * fx + fy * fy > 1) continue;
                out.push_back(m.apply(c->offset.x + fx * half.x, c->offset.y + fy * half.y));
            }
        return out;
    }

    // Pixels per world unit on this screen.
    float ppu() const { return w_.viewport().h / w_.worldHeight(); }

    // Bounding box, in the object's own units (y up), of the painted part of its sprite; none when nothing
    // is painted.
    struct Box {
        float x0, y0, x1, y1;
    };
    static std::optional<Box> paintedBox(const GameObject& o) {
        const auto* s = o.GetComponent<SpriteRenderer>();
        if (!s) return std::nullopt;
        const ArtMask* m = maskOf(s->sprite);
        float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
        if (m) {
            u0 = v0 = 1;
            u1 = v1 = 0;
            for (int y = 0; y < m->h; ++y)
                for (int x = 0; x < m->w; ++x)
                    if (m->painted((static_cast<float>(x) + 0.5f) / static_cast<float>(m->w),
                                   (static_cast<float>(y) + 0.5f) / static_cast<float>(m->h))) {
                        u0 = std::min(u0, static_cast<float>(x) / static_cast<float>(m->w));
                        u1 = std::max(u1, static_cast<float>(x + 1) / static_cast<float>(m->w));
                        v0 = std::min(v0, static_cast<float>(y) / static_cast<float>(m->h));
                        v1 = std::max(v1, static_cast<float>(y + 1) / static_cast<float>(m->h));
                    }
            if (u1 <= u0) return std::nullopt;
        }
        if (s->flipX) std::tie(u0, u1) = std::pair{1 - u1, 1 - u0};
        return Box{(u0 - 0.5f) * s->size.x, (0.5f - v1) * s->size.y, (u1 - 0.5f) * s->size.x, (0.5f - v0) * s->size.y};
    }

    // Shorter side, in screen pixels, of the painted part of the sprite and of the touch area.
    float paintedShortSide(const GameObject& o) const {
        const auto b = paintedBox(o);
        if (!b) return 0;
        const Affine a = o.worldMatrix();
        return std::min((b->x1 - b->x0) * a.scaleX(), (b->y1 - b->y0) * a.scaleY()) * ppu();
    }

    // How far, in screen pixels, the touch area of `o` reaches past the painted part of its picture on its
    // farthest side (0 when it stays inside).
    float touchOverreach(const GameObject& o) const {
        const auto* c = o.GetComponent<Collider2D>();
        const auto b = paintedBox(o);
        if (!c || !b) return 0;
        const Vec2 half = c->shape == Collider2D::Shape::Box ? Vec2{c->size.x / 2, c->size.y / 2} : Vec2{c->radius, c->radius};
        const Affine a = o.worldMatrix();
        const float sx = a.scaleX() * ppu(), sy = a.scaleY() * ppu();
        return std::max({0.0f, (b->x0 - (c->offset.x - half.x)) * sx, (c->offset.x + half.x - b->x1) * sx,
                         (b->y0 - (c->offset.y - half.y)) * sy, (c->offset.y + half.y - b->y1) * sy});
    }

    // Of the painted points of `o` (n x n over its rectangle) that no sprite drawn above paints over, the
    // share where a press of kind k reaches `o` through the world's own hit test (-1 when none shows), and
    // what the other presses hit instead.
    struct Coverage {
        float share = -1;
        std::map<std::string, int> others;  // by name of what was hit; "off screen" or "nothing"
        int seen = 0;
    };
    Coverage touchCoverage(const GameObject& o, PointerKind k, int n = 16) const {
        const Key key = keyOf(o);
        std::vector<const GameObject*> above;
        for (const GameObject* c : sprites())
            if (c != &o && key < keyOf(*c)) above.push_back(c);
        Coverage out;
        int taken = 0;
        for (const Vec2& p : paintedPoints(o, n)) {
            if (std::any_of(above.begin(), above.end(), [&](const GameObject* c) { return paints(*c, p); })) continue;
            ++out.seen;
            if (receiverAt(p, k) == &o) {
                ++taken;
                continue;
            }
            const Vec2 s = toScreen(p);
            const bool on = s.x >= 0 && s.y >= 0 && s.x <= static_cast<float>(w_.screenWidth()) &&
                            s.y <= static_cast<float>(w_.screenHeight());
            const GameObject* hit = on ? w_.hitTest(s.x, s.y) : nullptr;
            ++out.others[!on ? "off screen" : hit ? hit->name() : "nothing"];
        }
        if (out.seen) out.share = static_cast<float>(taken) / static_cast<float>(out.seen);
        return out;
    }
    float touchShortSide(const GameObject& o) const {
        const auto* c = o.GetComponent<Collider2D>();
        if (!c) return 0;
        const Affine a = o.worldMatrix();
        if (c->shape == Collider2D::Shape::Circle) return 2 * c->radius * std::max(a.scaleX(), a.scaleY()) * ppu();
        return std::min(c->size.x * a.scaleX(), c->size.y * a.scaleY()) * ppu();
    }

    // The object whose handler a press at world point p reaches (what the engine would deliver to).
    GameObject* receiverAt(Vec2 p, PointerKind k = PointerKind::Click) const {
        const Vec2 s = w_.WorldToScreenPoint({p.x, p.y, 0});
        if (s.x < 0 || s.y < 0 || s.x > static_cast<float>(w_.screenWidth()) || s.y > static_cast<float>(w_.screenHeight()))
            return nullptr;
        for (GameObject* o = w_.hitTest(s.x, s.y); o; o = o->parent())
            for (const auto& c : o->components())
                if (c->isActiveAndEnabled() && c->handlesPointer(k)) return o;
        return nullptr;
    }

    // Every drawn sprite of the scene.
    std::vector<const GameObject*> sprites() const {
        std::vector<const GameObject*> out;
        for (const auto& [o, s] : seq_)
            if (drawn(*o)) out.push_back(o);
        return out;
    }

    // Share of the painted points of `o` that no sprite drawn above it paints over (only those in `over`
    // when given).
    float visibleShare(const GameObject& o, const std::vector<const GameObject*>* over = nullptr) const {
        const auto pts = paintedPoints(o);
        if (pts.empty()) return 0;
        const Key k = keyOf(o);
        std::vector<const GameObject*> above;
        for (const GameObject* c : over ? *over : sprites())
            if (c != &o && drawn(*c) && k < keyOf(*c)) above.push_back(c);
        int seen = 0;
        for (const Vec2& p : pts) {
            bool hidden = false;
            for (const GameObject* c : above)
                if (paints(*c, p)) {
                    hidden = true;
                    break;
                }
            seen += !hidden;
        }
        return static_cast<float>(seen) / static_cast<float>(pts.size());
    }

    // Screen rectangle (x0, y0, x1, y1) of a UI object.
    struct Rect {
        float x0, y0, x1, y1;
        bool contains(Vec2 s) const { return s.x >= x0 && s.x <= x1 && s.y >= y0 && s.y <= y1; }
    };
    Rect screenRect(const GameObject& o) const {
        const Vec2 mn = o.rectMin(), sz = o.rectSize();
        const Affine m = o.worldMatrix();
        Rect r{1e9f, 1e9f, -1e9f, -1e9f};
        for (const Vec2 c :
             {Vec2{mn.x, mn.y}, Vec2{mn.x + sz.x, mn.y}, Vec2{mn.x, mn.y + sz.y}, Vec2{mn.x + sz.x, mn.y + sz.y}}) {
            const Vec2 wpt = m.apply(c.x, c.y);
            const Vec2 s = w_.WorldToScreenPoint({wpt.x, wpt.y, 0});
            r = {std::min(r.x0, s.x), std::min(r.y0, s.y), std::max(r.x1, s.x), std::max(r.y1, s.y)};
        }
        return r;
    }

    // The interface over the room: the top bar's counter, clock and buttons (with the menu that opens from
    // them), the tool slots and the bin, each grown by a finger's margin.
    struct Zone {
        std::string name;
        Rect r;
    };
    std::vector<Zone> interfaceZones(float margin = 10) const {
        std::vector<Zone> out;
        for (const char* p : {"Canvas/TopBar/TaskCounter", "Canvas/TopBar/Clock", "Canvas/TopBar/BtnMenu",
                              "Canvas/TopBar/BtnPause", "Canvas/TopBar/BtnHint", "Canvas/TopBar/MoreOptions",
                              "Canvas/ToolBar/ToolSlot1", "Canvas/ToolBar/ToolSlot2", "Canvas/ToolBar/ToolSlot3", "Canvas/Bin"})
            if (GameObject* o = w_.FindAnywhere(p)) {
                Rect r = screenRect(*o);
                r = {r.x0 - margin, r.y0 - margin, r.x1 + margin, r.y1 + margin};
                std::string name = p;
                out.push_back({name.substr(name.rfind('/') + 1), r});
            }
        return out;
    }

    Vec2 toScreen(Vec2 p) const { return w_.WorldToScreenPoint({p.x, p.y, 0}); }

private:
    World& w_;
    std::unordered_map<const GameObject*, int> seq_;
};

}  // namespace tr::test
