#include "ui/HoldButton.h"

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"

namespace tr {

void HoldButton::configure(const nlohmann::json& f, SceneLoader& l) {
    holdSeconds = f.value("holdSeconds", 3.0f);
    target = f.value("target", "");
    call = f.value("call", "");
    if (f.contains("fill")) l.refLater(f["fill"], &fill);
    if (f.contains("hint")) l.refLater(f["hint"], &hint);
    if (f.contains("hintFill")) l.refLater(f["hintFill"], &hintFill);
    hintSeconds = f.value("hintSeconds", 2.5f);
}

void HoldButton::Start() {
    showFill(0);
    showHint(false);
}

bool HoldButton::hintShown() const {
    const GameObject* o = hint.get();
    return o && o->activeSelf();
}

void HoldButton::showHint(bool on) {
    if (GameObject* o = hint.get()) o->SetActive(on);
}

Routine HoldButton::HintRoutine() {
    showHint(true);
    // The ring fills over most of the hint's time, as it does under a finger held long enough.
    const double start = world().time();
    const float fillSeconds = hintSeconds * 0.8f;
    while (world().time() - start < hintSeconds) {
        const float t = fillSeconds > 0 ? static_cast<float>((world().time() - start) / fillSeconds) : 1.0f;
        if (GameObject* o = hintFill.get())
            if (auto* img = o->GetComponent<Image>()) img->fillAmount = t < 1.0f ? t : 1.0f;
        co_await NextFrame();
    }
    showHint(false);
}

void HoldButton::showFill(float amount) {
    GameObject* o = fill.get();
    if (!o) return;
    o->SetActive(amount > 0);
    if (auto* img = o->GetComponent<Image>()) img->fillAmount = amount;
}

void HoldButton::OnPointer(PointerKind k, const PointerEvent&) {
    if (k == PointerKind::Down) {
        held_ = true;
        since_ = world().time();
        StopRoutine("HintRoutine");
        showHint(false);
        return;
    }
    // Up, or the finger slid off: start again next time, and show how it is done.
    const bool tooShort = held_;
    held_ = false;
    showFill(0);
    if (tooShort && hint.get()) StartRoutine("HintRoutine", HintRoutine());
}

void HoldButton::Update() {
    if (!held_) return;
    // The game's own clock: it stands still under a full-screen ad, and so does the hold.
    const float t = holdSeconds > 0 ? static_cast<float>((world().time() - since_) / holdSeconds) : 1.0f;
    if (t < 1.0f) {
        showFill(t);
        return;
    }
    held_ = false;
    showFill(0);
    if (call.empty()) return;
    GameObject* t2 = target.empty() ? &gameObject() : world().Find(target);
    if (!t2) {
        Log::write("hold button " + gameObject().name() + ": no object " + target);
        return;
    }
    t2->SendMessage(call);
}

}  // namespace tr
