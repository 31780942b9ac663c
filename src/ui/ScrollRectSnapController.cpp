/*
 * Pages a one-row or one-column grid by moving the content object until one element is centred.
 * Awake works out a snap position for each child; Update reads the current element off the
 * content's position, starts a glide once the list is let go and slow, rescales the elements
 * around the centre and greys the buttons at the ends. The buttons set the glide's target
 * themselves and lock themselves for a moment through buttonPressed. DynamicContentSize is
 * independent of this: on request it waits for the end of the frame, then sizes a container to its
 * children and places them in a line.
 */
#include "ui/ScrollRectSnapController.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Layout.h"
#include "platform/Resources.h"
#include "platform/World.h"

namespace tr {

void ScrollRectSnapController::configure(const nlohmann::json& f, SceneLoader& l) {
    // Cell size and spacing are starting values: Awake replaces them with the grid's own when the
    // grid has some set.
    cellSizeX = f.value("cellSizeX", 0.0f);
    cellSizeY = f.value("cellSizeY", 0.0f);
    spacing = f.value("spacing", 0.0f);
    lerpingSpeed = f.value("lerpingSpeed", 0.2f);
    focusedElementScale = f.value("focusedElementScale", 1.0f);
    unfocusedElementsScale = f.value("unfocusedElementsScale", 0.7f);
    horizontalList = f.value("horizontalList", true);
    if (f.contains("backwardButton")) l.refLater(f["backwardButton"], &backwardButton);
    if (f.contains("forwardButton")) l.refLater(f["forwardButton"], &forwardButton);
}

const MessageTable* ScrollRectSnapController::messages() const {
    static const MessageTable t = Messages<ScrollRectSnapController>()
                                      .on("BackwardButtonPressed", &ScrollRectSnapController::BackwardButtonPressed)
                                      .on("ForwardButtonPressed", &ScrollRectSnapController::ForwardButtonPressed)
                                      .table();
    return &t;
}

void ScrollRectSnapController::Awake() {
    lerping = false;
    currentCharacter = 0;
    buttonPressed = false;
    GameObject& content = gameObject();
    auto* grid = content.GetComponent<GridLayoutGroup>();
    if (grid) {
        if (grid->cellSize.x == 0 && grid->cellSize.y == 0)
            grid->cellSize = {cellSizeX, cellSizeY};
        else {
            cellSizeX = grid->cellSize.x;
            cellSizeY = grid->cellSize.y;
        }
    }
    GameObject* view = content.parent();
    if (view && view->hasRect()) view->rect().sizeDelta = {cellSizeX, cellSizeY};
    auto* scroll = view ? view->GetComponent<ScrollRect>() : nullptr;
    if (scroll) {
        scroll->horizontal = horizontalList;
        scroll->vertical = !horizontalList;
    }
    if (grid) {
        if (horizontalList) {
            if (grid->spacing.x == 0 && grid->spacing.y == 0)
                grid->spacing = {spacing, 0};
            else if (grid->spacing.x != 0)
                spacing = grid->spacing.x;
            grid->startAxis = GridLayoutGroup::Axis::Vertical;
            // Together with the constraintCount of 1 below, this keeps the children in a single
            // row, which the snap positions rely on.
            grid->constraint = GridLayoutGroup::Constraint::FixedRowCount;
        } else {
            if (grid->spacing.x == 0 && grid->spacing.y == 0)
                grid->spacing = {0, spacing};
            else if (grid->spacing.y != 0)
                spacing = grid->spacing.y;
            grid->startAxis = GridLayoutGroup::Axis::Horizontal;
            grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        }
        grid->constraintCount = 1;
    }
    const float c = horizontalList ? cellSizeX : cellSizeY;
    // Half the distance between two neighbouring centres: cells of 200 with a spacing of 20 give
    // 110. Update uses twice this value as the full step.
    currentCharCheckTemp = (c + spacing) * 0.5f;
    snapPositions.clear();
    for (const auto& ch : content.children()) listOfCharacters.emplace_back(ch.get());
    const float n = static_cast<float>(listOfCharacters.size());
    if (content.hasRect()) {
        if (horizontalList) {
            content.rect().sizeDelta = {cellSizeX * n + spacing * (n - 1), cellSizeY};
            content.setAnchoredPosition({content.rect().sizeDelta.x - 2 * spacing, content.anchoredPosition().y});
        } else {
            content.rect().sizeDelta = {cellSizeX, cellSizeY * n + spacing * (n - 1)};
            content.setAnchoredPosition({content.anchoredPosition().x, 2 * spacing - content.rect().sizeDelta.y});
        }
    }
    if (listOfCharacters.empty()) return;
    const float along = content.hasRect() ? (horizontalList ? content.rect().sizeDelta.x : content.rect().sizeDelta.y) : 0;
    // The offset of the content that centres an end element. Three cells of 200 with a spacing of
    // 20 make a length of 640, so the positions are 320 - 100 = 220, then 0 and -220. They fall
    // with the index and are symmetric about 0, which Update uses for columns.
    snapPositions.push_back(along * 0.5f - c * 0.5f);
    scale(0, focusedElementScale);
    for (std::size_t i = 1; i < listOfCharacters.size(); ++i) {
        snapPositions.push_back(snapPositions[i - 1] - (c + spacing));
        scale(static_cast<int>(i), unfocusedElementsScale);
    }
    // The grid is laid out last, when its cell size, spacing and constraint and the content's size
    // are settled.
    if (grid) grid->layout();
}

float ScrollRectSnapController::axisPos() const {
    const Vec3 p = gameObject().localPosition();
    return horizontalList ? p.x : p.y;
}

// Neighbouring windows overlap by one unit, so rounding cannot leave a gap between them, and the
// lower index wins in the overlap. With positions 220, 0 and -220 and a half step of 110, an
// offset of 110 gives index 0 and 109 gives index 1; 331 is past the end and gives -1.
int ScrollRectSnapController::find() const {
    const float p = axisPos(), T = currentCharCheckTemp;
    for (std::size_t i = 0; i < snapPositions.size(); ++i)
        if (snapPositions[i] - T - 1 < p && p <= snapPositions[i] + T) return static_cast<int>(i);
    return -1;
}

void ScrollRectSnapController::SetCurrentCharacter() {
    const int i = find();
    if (i < 0) return;
    const int n = static_cast<int>(snapPositions.size());
    // A row shows its first element at the highest offset, a column at the lowest, so a column
    // counts backwards: with three elements, snap index 0 is element 2. When no window matches,
    // the last known element stays current.
    currentCharacter = horizontalList ? i : n - 1 - i;
}

void ScrollRectSnapController::SetLerpPositionToClosestSnapPoint() {
    const int i = find();
    if (i < 0) return;
    const int n = static_cast<int>(snapPositions.size());
    currentCharacter = horizontalList ? i : n - 1 - i;
    const float s = snapPositions[static_cast<std::size_t>(i)];
    newLerpPosition = horizontalList ? Vec3{s, 0, 0} : Vec3{0, s, 0};
    lerping = true;
}

void ScrollRectSnapController::scale(int index, float s) {
    // An index out of range or a reference that resolves to nothing is skipped, so callers need
    // not check their neighbours.
    if (index < 0 || index >= static_cast<int>(listOfCharacters.size())) return;
    if (GameObject* o = listOfCharacters[static_cast<std::size_t>(index)].get()) o->setLocalScale({s, s, 1});
}

// Scale for an element x units from the centre: it falls evenly from focused to unfocused over one
// full step and is held there. With 1 and 0.7 and a step of 220, x = 0 gives 1, 110 gives 0.85 and
// 220 gives 0.7. A zero step would divide by zero, so it returns the focused scale.
float ScrollRectSnapController::g(float x) const {
    const float F = focusedElementScale, U = unfocusedElementsScale, T2 = std::fabs(2 * currentCharCheckTemp);
    if (T2 == 0) return F;
    return std::max(U, std::fabs(std::fabs(x) * (F - U) / T2 - F));
}

void ScrollRectSnapController::Update() {
    const int n = static_cast<int>(listOfCharacters.size());
    // The scaling below needs a neighbour and a snap position for each child; otherwise the frame
    // is skipped and the buttons stay as they are.
    if (n < 2 || snapPositions.size() != listOfCharacters.size()) return;
    World& w = world();
    if ((w.pointerDownThisFrame() || w.pointerHeld()) && !buttonPressed) {
        holdingRect = true;
        SetCurrentCharacter();
        // Moving the target to where the content is now stops a glide: the lerp step below finds
        // no distance left and ends it in this frame. A button's glide is exempt while
        // buttonPressed holds.
        newLerpPosition = gameObject().localPosition();
    }
    if (w.pointerUpThisFrame()) holdingRect = false;

    GameObject* view = gameObject().parent();
    auto* scroll = view ? view->GetComponent<ScrollRect>() : nullptr;
    const float speed = scroll ? (horizontalList ? scroll->velocity.x : scroll->velocity.y) : 0;
    // During a glide, a hold or a fast scroll the current element follows the position. After a
    // button press it therefore goes back to the old element until the content passes the halfway
    // point. At rest, a glide of no length starts and ends within the same frame.
    if (!lerping && !holdingRect && std::fabs(speed) < 100)
        SetLerpPositionToClosestSnapPoint();
    else
        SetCurrentCharacter();

    const float p = axisPos(), T2 = 2 * currentCharCheckTemp;
    const int cc = currentCharacter;
    const float snap = snapPositions[static_cast<std::size_t>(std::clamp(cc, 0, n - 1))];
    // Distance of the current element from the centre. In a column its offset is the negative of
    // snapPositions[cc], hence the plus sign. The next element is then at d - T2 and the previous
    // one at d + T2 in both directions.
    const float d = horizontalList ? snap - p : snap + p;
    if (cc == 0) {
        scale(0, g(d));
        scale(1, g(d - T2));
    } else if (cc == n - 1) {
        scale(n - 2, g(d + T2));
        scale(n - 1, g(d));
    } else {
        scale(cc - 1, g(d + T2));
        scale(cc, g(d));
        scale(cc + 1, g(d - T2));
    }

    if (lerping) {
        const Vec3 cur = gameObject().localPosition();
        // A fixed share of the remaining distance is covered per frame, whatever the frame time:
        // at 0.2, a gap of 220 shrinks to 176, then 140.8. It would never quite close, so below
        // one unit the target is set exactly.
        const Vec3 next = lerp(cur, newLerpPosition, lerpingSpeed);
        gameObject().setLocalPosition(next);
        if (distance(next, newLerpPosition) < 1.0f) {
            gameObject().setLocalPosition(newLerpPosition);
            if (scroll) scroll->velocity = {0, 0};
            lerping = false;
            // The scaling above reaches only the current element and its neighbours, so one passed
            // in a fast scroll can be left at an in-between size; this resets the rest.
            for (int i = 0; i < n; ++i)
                if (i != cc) scale(i, unfocusedElementsScale);
        }
    }

    // Half a spacing of tolerance stops a button from flickering near the ends. With an end at
    // -220 and a spacing of 20, the forward button of a row is live above -210. Columns swap the
    // two buttons because their first element is at the last snap position.
    const float last = snapPositions.back(), first = snapPositions.front(), half = spacing / 2;
    const float pos = axisPos();
    GameObject* fwd = forwardButton.get();
    GameObject* back = backwardButton.get();
    if (horizontalList) {
        (pos > last + half) ? SetButtonActive(fwd) : SetButtonInactive(fwd);
        (pos < first - half) ? SetButtonActive(back) : SetButtonInactive(back);
    } else {
        (pos > last + half) ? SetButtonActive(back) : SetButtonInactive(back);
        (pos < first - half) ? SetButtonActive(fwd) : SetButtonInactive(fwd);
    }
}

// A list may go without buttons, and a button may lack either component; whatever is absent is
// passed over.
void ScrollRectSnapController::SetButtonActive(GameObject* button) {
    if (!button) return;
    if (auto* img = button->GetComponent<Image>()) img->color = {1, 1, 1, 1};
    if (auto* b = button->GetComponent<Button>()) b->interactable = true;
}

void ScrollRectSnapController::SetButtonInactive(GameObject* button) {
    if (!button) return;
    if (auto* img = button->GetComponent<Image>()) img->color = {1, 1, 1, 0.3f};
    if (auto* b = button->GetComponent<Button>()) b->interactable = false;
}

void ScrollRectSnapController::BackwardButtonPressed() {
    if (currentCharacter < 1 || buttonPressed) return;
    currentCharacter -= 1;
    buttonPressed = true;
    const int n = static_cast<int>(snapPositions.size());
    const Vec3 cur = gameObject().localPosition();
    // The other axis keeps its present value. In a column of three, going back from element 1 to
    // element 0 aims at snapPositions[2].
    newLerpPosition = horizontalList ? Vec3{snapPositions[static_cast<std::size_t>(currentCharacter)], cur.y, 0}
                                     : Vec3{cur.x, snapPositions[static_cast<std::size_t>(n - 1 - currentCharacter)], 0};
    lerping = true;
    StartRoutine("ButtonPressed", ButtonPressed());
}

void ScrollRectSnapController::ForwardButtonPressed() {
    const int n = static_cast<int>(snapPositions.size());
    // With no elements n - 1 is -1, so the press returns here before anything is indexed.
    if (currentCharacter >= n - 1 || buttonPressed) return;
    buttonPressed = true;
    currentCharacter += 1;
    const Vec3 cur = gameObject().localPosition();
    newLerpPosition = horizontalList ? Vec3{snapPositions[static_cast<std::size_t>(currentCharacter)], cur.y, 0}
                                     : Vec3{cur.x, snapPositions[static_cast<std::size_t>(n - 1 - currentCharacter)], 0};
    lerping = true;
    StartRoutine("ButtonPressed", ButtonPressed());
}

Routine ScrollRectSnapController::ButtonPressed() {
    co_await WaitSeconds(0.4);
    buttonPressed = false;
}

// ---------------------------------------------------------------- DynamicContentSize

void DynamicContentSize::configure(const nlohmann::json& f, SceneLoader&) {
    isVertical = f.value("isVertical", true);
    itemSpacing = f.value("itemSpacing", 10.0f);
}

const MessageTable* DynamicContentSize::messages() const {
    static const MessageTable t =
        Messages<DynamicContentSize>().on("SetSizeAndChildern", &DynamicContentSize::SetSizeAndChildern).table();
    return &t;
}

void DynamicContentSize::SetSizeAndChildern() { StartRoutine("Layout", Layout()); }

Routine DynamicContentSize::Layout() {
    // Children added or removed earlier in the frame are counted, since measuring waits until its
    // end.
    co_await EndOfFrame();
    GameObject& c = gameObject();
    if (c.childCount() == 0 || !c.hasRect()) co_return;
    RectData& r = c.rect();
    r.sizeDelta = isVertical ? Vec2{r.sizeDelta.x, 1} : Vec2{1, r.sizeDelta.y};
    const float k = static_cast<float>(c.childCount());
    GameObject* first = c.child(0);
    first->setLocalScale({1, 1, 1});
    itemSize = first->hasRect() ? (isVertical ? first->rectSize().y : first->rectSize().x) : 0;
    // One gap before, between and after the items: three items of 100 with a spacing of 10 need 40
    // + 300 = 340. The first child's size is used for all of them.
    const float L = itemSpacing * (k + 1) + itemSize * k;
    r.sizeDelta = isVertical ? Vec2{r.sizeDelta.x, L} : Vec2{L, r.sizeDelta.y};
    // Positions are measured from the container's middle: for that length of 340, 170 - 10 - 50 =
    // 110, then 0 and -110. The first child is at the top of a column, or at the right of a row.
    float q = L * 0.5f - itemSpacing - itemSize * 0.5f;
    const Vec2 size = c.rectSize();
    for (const auto& ch : c.children()) {
        ch->setLocalScale({1, 1, 1});
        if (ch->hasRect()) ch->rect().sizeDelta = isVertical ? Vec2{size.x, itemSize} : Vec2{itemSize, size.y};
        ch->setLocalPosition(isVertical ? Vec3{0, q, 0} : Vec3{q, 0, 0});
        q -= itemSpacing + itemSize;
    }
}

}  // namespace tr
