#pragma once
// A one-row (or one-column) scroll view that pages: it glides to the nearest element when let go, scales the
// centred one up, and steps with forward and backward buttons. DynamicContentSize sizes a list to its items.

#include <vector>

#include "platform/Object.h"

namespace tr {

class ScrollRectSnapController : public Component {
public:
    std::vector<float> snapPositions;
    float cellSizeX = 0, cellSizeY = 0, spacing = 0;
    float currentCharCheckTemp = 0;
    Vec3 newLerpPosition;
    bool lerping = false;
    float lerpingSpeed = 0.2f;
    bool holdingRect = false;
    float focusedElementScale = 1, unfocusedElementsScale = 0.7f;
    std::vector<ObjRef> listOfCharacters;
    bool horizontalList = true;
    ObjRef backwardButton, forwardButton;
    bool buttonPressed = false;
    std::int32_t currentCharacter = 0;

    const char* typeName() const override { return "ScrollRectSnapController"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Awake() override;
    void Update() override;
    const MessageTable* messages() const override;

    void BackwardButtonPressed();
    void ForwardButtonPressed();
    void SetButtonActive(GameObject* button);
    void SetButtonInactive(GameObject* button);
    void SetCurrentCharacter();
    void SetLerpPositionToClosestSnapPoint();
    Routine ButtonPressed();

private:
    float axisPos() const;
    int find() const;  // index i of the matching snap window, -1 when none
    void scale(int index, float s);
    float g(float x) const;
};

class DynamicContentSize : public Component {
public:
    bool isVertical = true;
    float itemSpacing = 10;
    float itemSize = 0;

    const char* typeName() const override { return "DynamicContentSize"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    const MessageTable* messages() const override;
    void SetSizeAndChildern();
    Routine Layout();
};

}  // namespace tr
