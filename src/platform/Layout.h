#pragma once
// UI layout helpers the scenes place: a grid that arranges its children, and a scroll view that lets the
// player drag its content, with inertia.

#include "platform/Object.h"

namespace tr {

// Arranges the children of its object in cells, row by row or column by column, from the top-left corner.
class GridLayoutGroup : public Component {
public:
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    Vec2 cellSize{0, 0};
    Vec2 spacing{0, 0};
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 1;

    const char* typeName() const override { return "GridLayoutGroup"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void LateUpdate() override { layout(); }
    void layout();
};

// Drags its content along one or both axes; after a release the content keeps moving and slows down.
class ScrollRect : public Component {
public:
    ObjRef content;
    bool horizontal = true, vertical = true;
    float decelerationRate = 0.135f;  // share of the speed left after one second
    float elasticity = 0.1f;          // seconds to spring back when dragged past an end
    Vec2 velocity{0, 0};              // content units per second
    bool dragging() const { return dragging_; }

    const char* typeName() const override { return "ScrollRect"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    bool handlesPointer(PointerKind k) const override {
        return k == PointerKind::BeginDrag || k == PointerKind::Drag || k == PointerKind::EndDrag;
    }
    void OnPointer(PointerKind k, const PointerEvent& e) override;
    void Update() override;

    // How far the content must move to be back inside the view (0 when it is).
    Vec2 overshoot() const;

private:
    Vec2 localPointer(const PointerEvent& e) const;
    bool dragging_ = false;
    Vec2 lastPointer_;
    double lastTime_ = 0;
};

}  // namespace tr
