#pragma once
// Gives a button that is shown as not pressable an answer to a tap: it sends `call` (with `arg`) to `target`
// instead of doing nothing. A pressable button is left to its own Button.

#include <string>

#include "platform/Object.h"

namespace tr {

class LockedTap : public Component {
public:
    std::string target;  // object name or path; empty: the button's own object
    std::string call;
    Arg arg;

    const char* typeName() const override { return "LockedTap"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    bool handlesPointer(PointerKind k) const override { return k == PointerKind::Click; }
    void OnPointer(PointerKind k, const PointerEvent& e) override;
};

}  // namespace tr
