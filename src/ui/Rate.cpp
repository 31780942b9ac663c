/*
 * Shows a rating prompt and records that it was answered. A tapped star goes through RateClicked,
 * which writes the answer to the preferences first and then starts the ActivateStars routine; the
 * routine lights the stars, for four or five waits on the parental gate, and closes the pop-up
 * through the canvas's MenuManager. NoThanks records the same answer and closes the pop-up
 * directly.
 */
#include "ui/Rate.h"

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/World.h"
#include "state/PrefKeys.h"
#include "ui/MenuManager.h"
#include "ui/ParentalGate.h"

namespace tr {

void Rate::configure(const nlohmann::json& f, SceneLoader&) {
    rateUrlAndroid = f.value("rateUrlAndroid", "");
    rateUrlIOS = f.value("rateUrlIOS", "");
}

const MessageTable* Rate::messages() const {
    static const MessageTable t = Messages<Rate>()
                                      .on("ShowRateMenu", &Rate::ShowRateMenu)
                                      .on("RateClicked", &Rate::RateClicked)
                                      .on("NoThanks", &Rate::NoThanks)
                                      .table();
    return &t;
}

void Rate::Start() { rateURL = rateUrlAndroid; }

void Rate::ShowRateMenu() {
    if (auto* a = gameObject().GetComponent<Animator>()) a->Play("Open");
}

void Rate::markAnswered() {
    alreadyRated = 1;
    world().prefs().SetInt(keys::AlreadyRated, 1);
    world().prefs().Save();
}

void Rate::RateClicked(int number) {
    // rateClicked stays true after the first tap, so tapping again while the stars are lit or the
    // gate is open cannot start a second routine.
    if (rateClicked) return;
    markAnswered();
    rateClicked = true;
    StartRoutine("ActivateStars", ActivateStars(number));
}

void Rate::light(int upTo) {
    for (int n = 1; n <= upTo; ++n) {
        const std::string path =
            "PopUpRate/AnimationHolder/Body/ContentHolder/StarsHolder/StarBG" + std::to_string(n) + "/Star" + std::to_string(n);
        if (GameObject* star = world().Find(path))
            if (auto* img = star->GetComponent<Image>()) img->setEnabled(true);
    }
}

Routine Rate::ActivateStars(int number) {
    const bool good = number == 4 || number == 5;
    if (good || (number >= 1 && number <= 3)) light(number);
    if (good) {
        // The store is outside the game: only a grown-up sends the rating there.
        gateDone_ = false;
        // gateDone_ has to be false before this call, because the gate can refuse at once from
        // inside it; cleared afterwards, the flag would lose that answer and the loop below would
        // wait for ever.
        AskParentalGate(
            world(),
            [this] {
                world().device().OpenURL(rateURL);
                gateDone_ = true;
            },
            [this] { gateDone_ = true; });
        while (!gateDone_) co_await NextFrame();
    }
    if (good || (number >= 1 && number <= 3)) {
        co_await WaitSeconds(0.5);
        HideRateMenu(world().Find("PopUpRate"));
        if (good) co_await WaitSeconds(0.5);
    }
    co_await NextFrame();
    markAnswered();
}

void Rate::NoThanks() {
    markAnswered();
    HideRateMenu(world().Find("PopUpRate"));
}

void Rate::HideRateMenu(GameObject* menu) {
    if (GameObject* c = world().Find("Canvas"))
        if (auto* mm = c->GetComponent<MenuManager>()) mm->ClosePopUpMenu(menu);
}

}  // namespace tr
