#pragma once
// The grown-ups' gate in front of every way out of the game (store and web links, more games, the parents'
// corner). It asks a small product in digits, answered on a keypad; a new question each time. A right answer
// runs what was asked for; a wrong digit, the close button or the back key close the gate and the child
// stays where they were.
//
// Every answer has two digits, so a child tapping at random gets through about once in ninety tries; each try
// starts again from the button that opened the gate, and after a wrong answer the keypad stays greyed for a
// few seconds the next time, so that tapping on and on does not add up to a way through.

#include <functional>
#include <string>

#include "platform/Object.h"
#include "state/EscapeButtonManagerFields.h"

namespace tr {

class ParentalGate : public Component {
public:
    // Object names inside the panel.
    static constexpr const char* QuestionPath = "AnimationHolder/Body/Question";
    static constexpr const char* AnswerPath = "AnimationHolder/Body/Answer";

    float wrongAnswerRestSeconds = 8.0f;

    const char* typeName() const override { return "ParentalGate"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Update() override;
    const MessageTable* messages() const override;

    // The scene's gate, also while it is hidden; null when the scene has none.
    static ParentalGate* In(World& w);
    // Opens the gate. `passed` runs after a right answer, `refused` after any other way of closing it. Asking
    // while a question is open replaces nothing: the second request is refused at once.
    void Ask(std::function<void()> passed, std::function<void()> refused = {});
    bool asking() const { return asking_; }
    // The keypad takes digits (false while it rests after a wrong answer).
    bool keysOpen() const;
    int answer() const { return a_ * b_; }

    // Keypad and close button.
    void btnDigitClick(int digit);
    void btnCloseGateClick();
    // Sent by the menu manager when the back key closes the panel.
    void CloseByBack();

private:
    void newQuestion();
    void showTyped();
    void finish(bool passed);
    void showKeys(bool on);

    bool asking_ = false;
    int a_ = 0, b_ = 0;
    std::string typed_;
    std::function<void()> passed_, refused_;
    BackKeyToken ownEscEntry_;  // in the room, where pop-ups leave the back key to their owners
    double restUntil_ = -1;     // game time until which the keypad rests
    bool keysShownOpen_ = true;
};

// Asks the scene's gate; a scene without one never lets the way out through.
void AskParentalGate(World& w, std::function<void()> passed, std::function<void()> refused = {});
// A question of the scene's gate is open (play stays held under it).
bool ParentalGateAsking(World& w);

}  // namespace tr
