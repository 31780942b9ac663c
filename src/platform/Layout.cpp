/*
 * Places children in a grid and scrolls a content object inside a view. The grid is computed
 * afresh from the active children on each layout call and written into their rectangles. Scrolling
 * is split in two: pointer events move the content directly and record a smoothed velocity, then
 * Update, idle during a drag, uses that velocity to coast and pulls the content back when it has
 * gone past an end.
 */
#include "platform/Layout.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/Resources.h"
#include "platform/World.h"

namespace tr {

void GridLayoutGroup::configure(const nlohmann::json& f, SceneLoader&) {
    cellSize = jsonVec2(f.value("cellSize", nlohmann::json()), {0, 0});
    spacing = jsonVec2(f.value("spacing", nlohmann::json()), {0, 0});
    startAxis = f.value("startAxis", "horizontal") == "vertical" ? Axis::Vertical : Axis::Horizontal;
    const std::string c = f.value("constraint", "flexible");
    constraint = c == "columns" ? Constraint::FixedColumnCount : c == "rows" ? Constraint::FixedRowCount : Constraint::Flexible;
    // At least 1, since layout divides by this count.
    constraintCount = std::max(1, f.value("count", 1));
}

void GridLayoutGroup::layout() {
    GameObject& o = gameObject();
    if (!o.hasRect()) return;
    std::vector<GameObject*> kids;
    // Inactive and destroyed children take no cell, so the ones after them close the gap.
    for (const auto& ch : o.children())
        if (ch->activeSelf() && ch->hasRect() && !ch->destroyed()) kids.push_back(ch.get());
    if (kids.empty()) return;
    const int n = static_cast<int>(kids.size());
    int cols = 1, rows = 1;
    const Vec2 size = o.rectSize();
    if (constraint == Constraint::FixedColumnCount) {
        cols = constraintCount;
        // Division rounded up: 7 children in 3 columns need 3 rows.
        rows = (n + cols - 1) / cols;
    } else if (constraint == Constraint::FixedRowCount) {
        rows = constraintCount;
        cols = (n + rows - 1) / rows;
    } else {
        // The last column needs no spacing after it, hence the one added to the width: 320 wide
        // with cells of 100 and spacing 10 gives 330 / 110 = 3 columns. The inner max keeps the
        // divisor above zero, the outer one keeps a column in a view that is too narrow.
        cols = std::max(1, static_cast<int>(std::floor((size.x + spacing.x) / std::max(1.0f, cellSize.x + spacing.x))));
        rows = (n + cols - 1) / cols;
    }
    for (int i = 0; i < n; ++i) {
        const int col = startAxis == Axis::Horizontal ? i % cols : i / rows;
        const int row = startAxis == Axis::Horizontal ? i / cols : i % rows;
        RectData r = kids[static_cast<std::size_t>(i)]->rect();
        // Anchored to the parent's top left corner, so x grows to the right and rows go down as
        // negative y.
        r.anchorMin = r.anchorMax = {0, 1};
        r.sizeDelta = cellSize;
        // The pivot, not the corner, is what gets placed: with pivot 0.5, cell 100 and spacing 10,
        // column 2 is at 50 + 220 = 270.
        r.anchoredPosition = {cellSize.x * (r.pivot.x) + static_cast<float>(col) * (cellSize.x + spacing.x),
                              -cellSize.y * (1 - r.pivot.y) - static_cast<float>(row) * (cellSize.y + spacing.y)};
        kids[static_cast<std::size_t>(i)]->setRect(r);
    }
}

void ScrollRect::configure(const nlohmann::json& f, SceneLoader& l) {
    if (f.contains("content")) l.refLater(f["content"], &content);
    horizontal = f.value("horizontal", true);
    vertical = f.value("vertical", true);
    decelerationRate = f.value("decelerationRate", 0.135f);
    elasticity = f.value("elasticity", 0.1f);
}

// Returns the shift that would bring the content back to the edge, zero on an axis that is in
// range or disabled. A view from 0 to 100 with content from 20 to 220 gives -20.
Vec2 ScrollRect::overshoot() const {
    GameObject* c = content.get();
    const GameObject& v = gameObject();
    if (!c || !c->hasRect() || !v.hasRect()) return {0, 0};
    const Vec3 lp = c->localPosition();
    const Vec2 cmin{lp.x + c->rectMin().x, lp.y + c->rectMin().y};
    const Vec2 csz = c->rectSize(), vmin = v.rectMin(), vsz = v.rectSize();
    auto axis = [](float cmn, float cs, float vmn, float vs) {
        if (cs <= vs) return 0.0f;  // smaller than the view: it may rest anywhere inside
        if (cmn > vmn) return vmn - cmn;
        if (cmn + cs < vmn + vs) return (vmn + vs) - (cmn + cs);
        return 0.0f;
    };
    return {horizontal ? axis(cmin.x, csz.x, vmin.x, vsz.x) : 0, vertical ? axis(cmin.y, csz.y, vmin.y, vsz.y) : 0};
}

// Measured in this object's own space, so a drag distance is in local units whatever the scale on
// screen.
Vec2 ScrollRect::localPointer(const PointerEvent& e) const {
    const Vec3 w = world().ScreenToWorldPoint(e.x, e.y, 0);
    return gameObject().worldMatrix().inverse().apply(w.x, w.y);
}

void ScrollRect::OnPointer(PointerKind k, const PointerEvent& e) {
    GameObject* c = content.get();
    if (!c) return;
    if (k == PointerKind::BeginDrag) {
        dragging_ = true;
        velocity = {0, 0};
        lastPointer_ = localPointer(e);
        lastTime_ = world().unscaledTime();
        return;
    }
    if (k == PointerKind::Drag && dragging_) {
        const Vec2 p = localPointer(e);
        // A disabled axis gets no movement here and so builds up no velocity either.
        Vec2 d{horizontal ? p.x - lastPointer_.x : 0, vertical ? p.y - lastPointer_.y : 0};
        Vec2 a = c->anchoredPosition();
        c->setAnchoredPosition({a.x + d.x, a.y + d.y});
        const double now = world().unscaledTime();
        // Two events can carry the same time; the floor of one millisecond avoids dividing by
        // zero.
        const float dt = static_cast<float>(std::max(1e-3, now - lastTime_));
        // Smoothed, as a finger's speed jitters from one event to the next.
        velocity = {velocity.x * 0.5f + d.x / dt * 0.5f, velocity.y * 0.5f + d.y / dt * 0.5f};
        lastPointer_ = p;
        lastTime_ = now;
        return;
    }
    // The velocity is left as it is, for Update to coast on.
    if (k == PointerKind::EndDrag) dragging_ = false;
}

void ScrollRect::Update() {
    GameObject* c = content.get();
    if (!c || dragging_) return;
    const float dt = world().deltaTime();
    if (dt <= 0) return;
    // Past an end the content springs back instead of coasting on.
    const Vec2 over = overshoot();
    if (over.x != 0 || over.y != 0) {
        // The share of the overshoot removed this frame: with elasticity 0.1 and dt 0.02 it is
        // 0.2, so 50 units past the end shrink to 40.
        const float k = std::min(1.0f, dt / std::max(0.01f, elasticity));
        Vec2 a = c->anchoredPosition();
        // Less than one unit is closed at once, as shares alone would never quite reach the edge.
        const Vec2 step{std::fabs(over.x) < 1 ? over.x : over.x * k, std::fabs(over.y) < 1 ? over.y : over.y * k};
        c->setAnchoredPosition({a.x + step.x, a.y + step.y});
        // Only the axis past its end stops; the other goes on coasting.
        velocity = {over.x != 0 ? 0 : velocity.x, over.y != 0 ? 0 : velocity.y};
    }
    if (velocity.x == 0 && velocity.y == 0) return;
    // decelerationRate is the share of velocity left after one second, and the power makes the
    // slowdown independent of frame rate: at 0.135, half a second keeps about 0.37.
    const float keep = std::pow(decelerationRate, dt);
    velocity = {velocity.x * keep, velocity.y * keep};
    // Decay never reaches zero by itself, so slow movement is cut off to let the content come to
    // rest.
    if (std::fabs(velocity.x) < 1) velocity.x = 0;
    if (std::fabs(velocity.y) < 1) velocity.y = 0;
    const Vec2 a = c->anchoredPosition();
    c->setAnchoredPosition({a.x + velocity.x * dt, a.y + velocity.y * dt});
}

}  // namespace tr
