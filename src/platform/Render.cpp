// Walks the scene for drawing and for pointer hit tests; both use the same order so that what is drawn on
// top is what receives the touch.
#include <algorithm>
#include <cmath>

#include "platform/World.h"

namespace tr {
namespace {

// Sort key for what lies on top: the layer decides first, then the order within it, then the place
// in the walk. So {1, 0, 9} lies below {1, 2, 3}, because order 0 comes before 2 and the walk
// numbers are never compared. At equal layer and order a child lies above its parent, since the
// walk numbers parents first.
struct Key {
    int layer = 0, order = 0, seq = 0;
    bool operator<(const Key& o) const {
        if (layer != o.layer) return layer < o.layer;
        if (order != o.order) return order < o.order;
        return seq < o.seq;
    }
};

// What an object inherits from those above it. It is passed by value, so a change made for one
// object reaches its subtree but neither its siblings nor its parent.
struct Ctx {
    float alpha = 1;
    bool rayBlocked = false;
    std::optional<ClipRect> clip;
    bool inCanvas = false;
    int canvasLayer = 0, canvasOrder = 0;
    bool buttonOff = false;
    // The parent's placement, handed down so that no object walks up its parents again.
    bool hasParent = false;
    Affine parent;
    float parentRot = 0;
};

ClipRect intersect(const ClipRect& a, const ClipRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// No clip lets every point through; the edges count as inside.
bool inClip(const std::optional<ClipRect>& c, float x, float y) {
    return !c || (x >= c->x && x <= c->x + c->w && y >= c->y && y <= c->y + c->h);
}

// One Walker serves one pass over the scene. The walk numbers run on from root to root, so every
// root must go through the same Walker, in order, for keys to be comparable.
class Walker {
public:
    explicit Walker(const World& w) {
        view_ = w.viewport();
        worldH_ = w.worldHeight();
        // Pixels per world unit: a viewport 1080 pixels high showing 10 units gives 108.
        ppu_ = view_.h / worldH_;
        const GameObject* cam = w.mainCamera();
        cam_ = cam ? cam->position() : Vec3{};
    }

    struct Entry {
        Key key;
        DrawItem item;
    };
    std::vector<Entry> draws;
    bool wantDraws = true;

    // Hit test state.
    bool wantHit = false;
    float hx = 0, hy = 0;
    Vec3 hitWorld;
    GameObject* hit = nullptr;
    // Below every key whose layer is zero or more, so the first such object under the pointer is
    // taken and later ones must beat it.
    Key hitKey{-1, 0, 0};

    // Visits an object, then its children. An inactive or destroyed object ends the visit for its
    // whole subtree. Drawing and hit testing build their keys from the same steps here, so a new
    // drawable kind needs its key used in both.
    void walk(GameObject& o, Ctx ctx) {
        if (!o.activeSelf() || o.destroyed()) return;
        const int seq = seq_++;
        // Group opacities multiply down the tree: 0.5 inside 0.5 leaves 0.25. Blocking is only
        // ever switched on, so a group further down cannot make its images and texts touchable
        // again.
        if (auto* g = o.GetComponent<CanvasGroup>(); g && g->enabled()) {
            ctx.alpha *= g->alpha;
            if (!g->blocksRaycasts) ctx.rayBlocked = true;
        }
        // Only a canvas on a root object sets the layer and order; its whole subtree inherits
        // them.
        if (auto* cv = o.GetComponent<Canvas>(); cv && !o.parent()) {
            ctx.inCanvas = true;
            ctx.canvasLayer = sortingLayerIndex(cv->sortingLayer);
            ctx.canvasOrder = cv->sortingOrder;
        }
        // A root asks for its own world placement; below it each placement is the parent's times
        // the local one, one multiplication per object however deep the tree is.
        const Affine m = ctx.hasParent ? ctx.parent * o.localMatrix() : o.worldMatrix();
        const float rot = ctx.hasParent ? ctx.parentRot + o.localRotation() : o.rotation();

        if (o.hasRect() && ctx.inCanvas) {
            const Vec2 mn = o.rectMin(), sz = o.rectSize();
            auto* img = o.GetComponent<Image>();
            auto* btn = o.GetComponent<Button>();
            if (btn && btn->enabled() && !btn->interactable) ctx.buttonOff = true;
            if (img && img->enabled()) {
                // The image and the text of one object get equal keys. The image is pushed first
                // and the later sort is stable, so a label stays on top of its own background.
                const Key k{ctx.canvasLayer, ctx.canvasOrder, seq};
                if (wantDraws) {
                    DrawItem d = rectItem(m, mn, sz, rot);
                    d.kind = img->sprite.empty() ? DrawItem::Kind::Rect : DrawItem::Kind::Image;
                    d.art = img->sprite;
                    d.color = tint(img->color, ctx.alpha, btn && !btn->interactable);
                    d.fill = std::clamp(img->fillAmount, 0.0f, 1.0f);
                    d.fillMethod = img->fillMethod;
                    d.preserveAspect = img->preserveAspect;
                    d.clip = ctx.clip;
                    // Almost transparent items are not drawn, but the hit test below does not look
                    // at opacity, so an invisible image can still serve as a touch area.
                    if (d.color.a > 0.001f) draws.push_back({k, d});
                }
                if (wantHit && img->raycastTarget && !ctx.rayBlocked) testRect(o, m, mn, sz, ctx, k);
            }
            if (auto* t = o.GetComponent<Text>(); t && t->enabled()) {
                const Key k{ctx.canvasLayer, ctx.canvasOrder, seq};
                if (wantDraws && !t->text.empty()) {
                    DrawItem d = rectItem(m, mn, sz, rot);
                    d.kind = DrawItem::Kind::Text;
                    d.text = t->text;
                    // Font size is in world units before scaling: 0.5 at scale 1 and 108 pixels
                    // per unit becomes 54 pixels.
                    d.fontPx = t->fontSize * m.scaleY() * ppu_;
                    d.align = t->align;
                    d.bold = t->bold;
                    d.color = tint(t->color, ctx.alpha, false);
                    d.clip = ctx.clip;
                    if (d.color.a > 0.001f) draws.push_back({k, d});
                }
                if (wantHit && t->raycastTarget && !ctx.rayBlocked) testRect(o, m, mn, sz, ctx, k);
            }
            // Set after the object's own image and text were handled, so a mask clips its children
            // and not itself. Nested masks narrow each other down to their common area.
            if (auto* mask = o.GetComponent<Mask>(); mask && mask->enabled()) {
                const ClipRect r = boundsOf(m, mn, sz);
                ctx.clip = ctx.clip ? intersect(*ctx.clip, r) : r;
            }
        }

        // A collider without a sprite still needs a rank for the hit test and gets the default
        // layer. With a sprite it takes the sprite's rank, even while the renderer is disabled.
        Key spriteKey{sortingLayerIndex("Default"), 0, seq};
        if (auto* s = o.GetComponent<SpriteRenderer>(); s) {
            spriteKey = {sortingLayerIndex(s->sortingLayerName), s->sortingOrder, seq};
            if (s->enabled() && wantDraws && !s->sprite.empty()) {
                const Vec2 c = toScreen({m.tx, m.ty, 0});
                DrawItem d;
                d.kind = DrawItem::Kind::Image;
                d.art = s->sprite;
                d.cx = c.x;
                d.cy = c.y;
                d.w = s->size.x * m.scaleX() * ppu_;
                d.h = s->size.y * m.scaleY() * ppu_;
                d.rotDeg = rot;
                d.flipX = s->flipX;
                d.color = tint(s->color, ctx.alpha, false);
                if (d.color.a > 0.001f) draws.push_back({spriteKey, d});
            }
        }
        // Radius 0 makes this a test of a single point. Colliders compete with canvas elements
        // through the same keys, so a button on a higher layer wins over a collider behind it.
        if (wantHit)
            if (auto* col = o.GetComponent<Collider2D>(); col && col->enabled())
                if (col->overlapsCircle(m, {hitWorld.x, hitWorld.y}, 0) && hitKey < spriteKey) {  // m is at hand
                    hit = &o;
                    hitKey = spriteKey;
                }
        if (auto* ps = o.GetComponent<ParticleSystem>(); ps && wantDraws) {
            const Key k{sortingLayerIndex(ps->sortingLayerName), ps->sortingOrder, seq};
            // Particle positions are already in world space and are not multiplied by the object's
            // placement. At half its life a particle has 1 - 0.25 = 0.75 of its size and 1 - 0.25
            // = 0.75 of its opacity; at the end, half the size and no opacity. A lifetime of zero
            // counts as ended.
            for (const auto& p : ps->particles()) {
                const Vec2 c = toScreen(p.pos);
                const float life = p.life > 0 ? p.age / p.life : 1;
                DrawItem d;
                d.kind = DrawItem::Kind::Image;
                d.art = ps->sprite;
                d.cx = c.x;
                d.cy = c.y;
                d.w = d.h = p.size * ppu_ * (1.0f - 0.5f * life);
                d.rotDeg = p.rot;
                d.color = tint(ps->color, ctx.alpha * (1.0f - life * life), false);
                draws.push_back({k, d});
            }
        }
        ctx.hasParent = true;
        ctx.parent = m;
        ctx.parentRot = rot;
        for (std::size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i), ctx);
    }

private:
    // Dimming keeps slightly more blue than red and green, so white turns into a cool grey of 0.6,
    // 0.6, 0.65. Opacity is not touched by it.
    static Rgba tint(const Color& c, float alpha, bool dim) {
        Rgba r{c.r, c.g, c.b, c.a * alpha};
        if (dim) {
            r.r *= 0.6f;
            r.g *= 0.6f;
            r.b *= 0.65f;
        }
        return r;
    }

    // The middle of the rectangle is transformed, not its corner, because a draw item is placed by
    // its centre and turned about it. The absolute values keep the drawn size positive for a
    // negative rectangle size.
    DrawItem rectItem(const Affine& m, Vec2 mn, Vec2 sz, float rot) const {
        const Vec2 cw = m.apply(mn.x + sz.x / 2, mn.y + sz.y / 2);
        const Vec2 c = toScreen({cw.x, cw.y, 0});
        DrawItem d;
        d.cx = c.x;
        d.cy = c.y;
        d.w = std::fabs(sz.x) * m.scaleX() * ppu_;
        d.h = std::fabs(sz.y) * m.scaleY() * ppu_;
        d.rotDeg = rot;
        return d;
    }

    // Upright screen box around a possibly rotated rectangle. All four corners are needed: a 2 by
    // 2 square turned by 45 degrees spans about 2.83 units each way, which two opposite corners
    // alone would not show.
    ClipRect boundsOf(const Affine& m, Vec2 mn, Vec2 sz) const {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        const Vec2 corners[4] = {{mn.x, mn.y}, {mn.x + sz.x, mn.y}, {mn.x, mn.y + sz.y}, {mn.x + sz.x, mn.y + sz.y}};
        for (const Vec2& c : corners) {
            const Vec2 w = m.apply(c.x, c.y);
            const Vec2 s = toScreen({w.x, w.y, 0});
            x0 = std::min(x0, s.x);
            y0 = std::min(y0, s.y);
            x1 = std::max(x1, s.x);
            y1 = std::max(y1, s.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // The clip is compared in screen pixels, the rectangle in the object's own space, where the
    // inverse placement turns a rotated rectangle upright again. Hence hx, hy and hitWorld must
    // describe the same point.
    void testRect(GameObject& o, const Affine& m, Vec2 mn, Vec2 sz, const Ctx& ctx, const Key& k) {
        if (!inClip(ctx.clip, hx, hy)) return;
        const Vec2 l = m.inverse().apply(hitWorld.x, hitWorld.y);
        if (l.x >= mn.x && l.x <= mn.x + sz.x && l.y >= mn.y && l.y <= mn.y + sz.y && hitKey < k) {
            hit = &o;
            hitKey = k;
        }
    }

    // World::WorldToScreenPoint with the camera looked up once per walk.
    Vec2 toScreen(const Vec3& p) const {
        // The view is 16:9 in world units, so a height of 10 shows a width of about 17.78. The
        // camera's position lands in the middle of the viewport, and y is flipped because world y
        // grows upwards and screen y downwards.
        const float ww = worldH_ * 16.0f / 9.0f;
        return {view_.x + ((p.x - cam_.x) / ww + 0.5f) * view_.w, view_.y + (0.5f - (p.y - cam_.y) / worldH_) * view_.h};
    }

    ClipRect view_;
    float worldH_ = 10;
    Vec3 cam_;
    float ppu_ = 108;
    int seq_ = 0;
};

// What is drawn stays within a few screens, whatever the scene says (a huge scale, a far-away anchor):
// a bigger picture is shrunk about its centre to that size, and one that cannot be on the screen, or whose
// numbers are not finite, is left out. Back ends can then turn every number into whole pixels safely.
bool withinScreens(DrawItem& d, int screenW, int screenH) {
    // Three times the longer screen side: 5760 pixels on a 1920 by 1080 screen.
    const float cap = 3.0f * static_cast<float>(std::max(screenW, screenH));
    const float W = static_cast<float>(screenW), H = static_cast<float>(screenH);
    if (!std::isfinite(d.cx) || !std::isfinite(d.cy) || !std::isfinite(d.w) || !std::isfinite(d.h) || !std::isfinite(d.rotDeg) ||
        !std::isfinite(d.fontPx))
        return false;
    // One factor for width, height and font keeps the proportions: with a cap of 5760, an item of
    // 11520 by 100 becomes 5760 by 50.
    if (const float side = std::max(std::fabs(d.w), std::fabs(d.h)); side > cap) {
        const float k = cap / side;
        d.w *= k;
        d.h *= k;
        d.fontPx *= k;
    }
    // After the shrinking no side exceeds the cap, so from the centre to a corner is at most about
    // 0.71 of it. A centre more than a full cap beyond an edge therefore cannot reach the screen
    // at any angle.
    if (std::fabs(d.cx - W / 2) > W / 2 + cap || std::fabs(d.cy - H / 2) > H / 2 + cap) return false;
    if (d.clip) {
        ClipRect& c = *d.clip;
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.w) || !std::isfinite(c.h)) return false;
        // The far edges are worked out before x and y move; otherwise raising x would push the
        // right edge outwards. With a cap of 5760, x = -10000 and w = 10500 end at 500, and the
        // result is x = -5760, w = 6260, still ending at 500.
        const float x1 = std::min(c.x + c.w, W + cap), y1 = std::min(c.y + c.h, H + cap);
        c.x = std::max(c.x, -cap);
        c.y = std::max(c.y, -cap);
        c.w = std::max(0.0f, x1 - c.x);
        c.h = std::max(0.0f, y1 - c.y);
    }
    return true;
}

}  // namespace

// Collects in walk order, then sorts back to front. The sort must be stable, because an object's
// image and text, and the particles of one system, share a key.
DrawList World::buildDrawList() const {
    Walker w(*this);
    for (std::size_t i = 0; i < roots_.size(); ++i) w.walk(*roots_[i], Ctx{});
    std::stable_sort(w.draws.begin(), w.draws.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    DrawList list;
    list.width = screenW_;
    list.height = screenH_;
    list.viewport = shownArea();
    list.items.reserve(w.draws.size());
    for (auto& e : w.draws)
        if (withinScreens(e.item, screenW_, screenH_)) list.items.push_back(std::move(e.item));
    return list;
}

// Returns the topmost object under a screen point, or null when nothing is there. It needs no
// sorting, as the walk keeps just the highest key found so far.
GameObject* World::hitTest(float sx, float sy) const {
    Walker w(*this);
    w.wantDraws = false;
    w.wantHit = true;
    w.hx = sx;
    w.hy = sy;
    w.hitWorld = ScreenToWorldPoint(sx, sy);
    for (std::size_t i = 0; i < roots_.size(); ++i) w.walk(*roots_[i], Ctx{});
    return w.hit;
}

}  // namespace tr
