/*
 * Holds app-wide values as static members, so they can be read without an instance; the
 * component's Awake sets two of them, and describe writes all three into a snapshot.
 */
#pragma once
#include <string>

#include "platform/Object.h"
#include "state/ClassFields.h"

namespace tr {

// App-wide flags; its object lives for the whole run.
class GlobalVariables : public Component {
public:
    static inline bool removeAdsOwned = false;
    static inline std::string applicationID;
    static inline bool firstTimeMainScene = false;

    const char* typeName() const override { return "GlobalVariables"; }
    void Awake() override;
    // Does not run Awake again, so applicationID stays empty until another Awake.
    static void ResetStatics() {
        removeAdsOwned = false;
        applicationID.clear();
        firstTimeMainScene = false;
    }
    template <class Json>
    static void describe(Json& s, World&) {
        s["GlobalVariables"] = {
            {"removeAdsOwned", removeAdsOwned}, {"applicationID", applicationID}, {"firstTimeMainScene", firstTimeMainScene}};
    }
};

}  // namespace tr
