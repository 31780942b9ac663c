#pragma once
// The rate prompt: five stars; four or five open the store page. Answered once, never asked again.

#include <cstdint>
#include <string>

#include "platform/Object.h"
#include "state/RateFields.h"

namespace tr {

class Rate : public Component, public RateFields {
public:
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

private:
    void markAnswered();
    void light(int upTo);
    bool gateDone_ = false;
};

}  // namespace tr
