#pragma once
// The back key: one process-wide stack of actions, the top one runs.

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

    static void AddEscapeButonFunction(const std::string& functionName, const std::string& functionParam = "");
    static std::string DefaultEntry(const std::string& scene);
    Routine DisableEsc();
};

}  // namespace tr
