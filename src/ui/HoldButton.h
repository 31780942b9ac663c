#pragma once
// A button that acts only when held down for a while (the parents' corner: three seconds), so that a child's
// taps do nothing. A radial fill shows how long is left; letting go or sliding off starts again from empty.

#include <string>

#include "platform/Object.h"

namespace tr {

class HoldButton : public Component {
public:
    float holdSeconds = 3.0f;
    std::string target;  // object name or path; empty: the button's own object
    std::string call;
    ObjRef fill;  // an image whose fill amount shows the hold, hidden while not held

    const char* typeName() const override { return "HoldButton"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Start() override;
    void Update() override;
    bool handlesPointer(PointerKind k) const override {
        return k == PointerKind::Down || k == PointerKind::Up || k == PointerKind::Exit;
    }
    void OnPointer(PointerKind k, const PointerEvent& e) override;

    bool held() const { return held_; }

private:
    void showFill(float amount);
    bool held_ = false;
    double since_ = 0;
};

}  // namespace tr
