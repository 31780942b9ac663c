#pragma once
#include <string>

#include "platform/Object.h"

namespace tr {

// App-wide flags; its object lives for the whole run.
class GlobalVariables : public Component {
public:
    static bool removeAdsOwned;
    static std::string applicationID;
    static bool firstTimeMainScene;

    const char* typeName() const override { return "GlobalVariables"; }
    void Awake() override;
    static void ResetStatics();
};

}  // namespace tr
