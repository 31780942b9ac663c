/*
 * Holds small helpers that work separately: a component that follows pointer events to give a
 * button its pressed look, one that averages the frame rate into a text, and functions that wrap
 * log text in rich-text tags. The two components act on the Animator, Button or Text of their own
 * object and do without whichever is missing.
 */
#include "services/ButtonControll.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/World.h"

namespace tr {

void ButtonControll::configure(const nlohmann::json& f, SceneLoader&) {
    changeInteractable = f.value("changeInteractable", true);
}

void ButtonControll::setFlag(bool on) {
    if (auto* a = gameObject().GetComponent<Animator>()) a->SetBool("bPointerIn", on);
}

void ButtonControll::OnPointer(PointerKind k, const PointerEvent&) {
    auto* btn = gameObject().GetComponent<Button>();
    if (k == PointerKind::Down) {
        // With changeInteractable off, a disabled button stays disabled and ignores the press.
        // With it on, the press goes through and line by line switches the button back on, which
        // undoes the disabling done when an earlier press slid off.
        if (!changeInteractable && btn && !btn->interactable) return;
        // A second press before the first is released is ignored; only Up sets bPointerUp again.
        if (!bPointerUp) return;
        if (btn) btn->interactable = true;
        bPointerIn = true;
        bPointerUp = false;
        setFlag(true);
    } else if (k == PointerKind::Up) {
        bPointerIn = false;
        bPointerUp = true;
        setFlag(false);
    } else if (k == PointerKind::Exit) {
        bPointerIn = false;
        setFlag(false);
        if (changeInteractable) {
            // Switching the button off as the pointer leaves is what keeps the release from
            // counting as a click. It stays off until the next Down.
            if (btn) btn->interactable = false;
            if (auto* a = gameObject().GetComponent<Animator>()) a->SetTrigger("Highlighted");
        }
    }
}

void FPS_Counter::configure(const nlohmann::json& f, SceneLoader&) { updateInterval = f.value("updateInterval", 0.5f); }

void FPS_Counter::Start() { timeleft = updateInterval; }

std::string FPS_Counter::Format(float fps) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f FPS", static_cast<double>(fps));
    return buf;
}

void FPS_Counter::Update() {
    const float dt = world().deltaTime();
    // A frame without elapsed time would divide by zero below, so it is left out of the average.
    if (dt <= 0) return;
    timeleft -= dt;
    accum += world().timeScale / dt;
    ++frames;
    if (timeleft <= 0) {
        // This averages the rates of single frames: at normal time scale, frames of 0.02 and 0.04
        // seconds give 50 and 25, shown as 37.50. frames is at least 1 here because it was just
        // raised.
        const float fps = accum / static_cast<float>(frames);
        if (auto* t = gameObject().GetComponent<Text>()) {
            t->text = Format(fps);
            t->color = fps < 15 ? Color{1, 0, 0, 1} : fps < 25 ? Color{1, 0.92f, 0.016f, 1} : Color{0, 1, 0, 1};
        }
        accum = 0;
        frames = 0;
        timeleft = updateInterval;
    }
}

namespace StringLoggingExtensions {
std::string Bold(const std::string& m) { return "<b>" + m + "</b>"; }
std::string Italics(const std::string& m) { return "<i>" + m + "</i>"; }
std::string Sized(const std::string& m, int size) { return "<size=" + std::to_string(size) + ">" + m + "</size>"; }
std::string Colored(const std::string& m, const std::string& c) { return "<color=" + c + ">" + m + "</color>"; }
const char* ColorName(Colors c) {
    // The names are picked by the enum's number, so they must stand in the same order as Colors;
    // black, for example, is 1 in both.
    static const char* names[] = {"aqua",  "black",  "blue",      "brown",  "cyan",    "darkblue", "fuchsia",
                                  "green", "grey",   "lightblue", "lime",   "magenta", "maroon",   "navy",
                                  "olive", "purple", "red",       "silver", "teal",    "white",    "yellow"};
    return names[static_cast<int>(c)];
}
std::string Colored(const std::string& m, Colors c) { return Colored(m, std::string(ColorName(c))); }
}  // namespace StringLoggingExtensions

}  // namespace tr
