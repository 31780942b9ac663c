#pragma once
// A button that acts only when held down for a while (the parents' corner: three seconds), so that a child's
// taps do nothing. A radial fill shows how long is left; letting go or sliding off starts again from empty.
// Let go too soon, it shows a wordless hint (a hand holding the button while its ring fills) for a moment.

#include <string>

#include "platform/Object.h"

namespace tr {

class HoldButton : public Component {
public:
    float holdSeconds = 3.0f;
    std::string target;  // object name or path; empty: the button's own object
    std::string call;
    ObjRef fill;      // an image whose fill amount shows the hold, hidden while not held
    ObjRef hint;      // shown after a press too short to count; none: no hint
    ObjRef hintFill;  // an image in the hint whose fill shows the hold to do
    float hintSeconds = 2.5f;

    const char* typeName() const override { return "HoldButton"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Start() override;
    void Update() override;
    bool handlesPointer(PointerKind k) const override {
        return k == PointerKind::Down || k == PointerKind::Up || k == PointerKind::Exit;
    }
    void OnPointer(PointerKind k, const PointerEvent& e) override;

    bool held() const { return held_; }
    bool hintShown() const;

private:
    void showFill(float amount);
    void showHint(bool on);
    Routine HintRoutine();
    bool held_ = false;
    double since_ = 0;
};

}  // namespace tr
