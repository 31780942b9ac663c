#pragma once
// The back key: one process-wide stack of actions, the top one runs. The screens and pop-ups above push
// their own actions and hold the tokens that take them off again.

#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "state/EscapeButtonManagerFields.h"

namespace tr {

class EscapeButtonManager : public Component, public EscapeButtonManagerFields {
public:
    bool bDisableEsc = false;

    const char* typeName() const override { return "EscapeButtonManager"; }
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnSceneLoaded(const std::string& scene) override;
    const MessageTable* messages() const override;

    // Pushes `action`, shown as functionName (+ "*" + functionParam when that is not empty); the entry
    // lasts as long as the returned token holds it. A scene's own entry is pushed in its controller's
    // OnSceneLoaded, after this manager has cleared the stack for the new scene.
    [[nodiscard]] static BackKeyToken AddEscapeButonFunction(const std::string& functionName, const std::string& functionParam,
                                                             std::function<void()> action, BackRule rule = BackRule::pop);
    Routine DisableEsc();
};

}  // namespace tr
