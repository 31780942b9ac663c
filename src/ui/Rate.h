#pragma once
// The rate prompt: five stars; four or five open the store page. Answered once, never asked again.

#include <cstdint>
#include <string>

#include "platform/Object.h"

namespace tr {

class Rate : public Component {
public:
    static std::int32_t appStartedNumber;
    static std::int32_t alreadyRated;

    std::string rateURL;
    std::string rateUrlAndroid;
    std::string rateUrlIOS;
    bool rateClicked = false;

    const char* typeName() const override { return "Rate"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Start() override;
    const MessageTable* messages() const override;

    void ShowRateMenu();
    void RateClicked(int number);
    void NoThanks();
    void HideRateMenu(GameObject* menu);
    Routine ActivateStars(int number);

    static void ResetStatics() {
        appStartedNumber = 0;
        alreadyRated = 0;
    }

private:
    void markAnswered();
    void light(int upTo);
    bool gateDone_ = false;
};

}  // namespace tr
