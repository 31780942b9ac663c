#pragma once
// Small helpers for scenes and developers: a pressed look for buttons, a frame-rate text, log markup.

#include <string>

#include "platform/Object.h"

namespace tr {

// Gives a button a pressed look; with changeInteractable, a press that slides off does not click.
class ButtonControll : public Component {
public:
    bool changeInteractable = true;
    bool bPointerIn = false;
    bool bPointerUp = true;

    const char* typeName() const override { return "ButtonControll"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    bool handlesPointer(PointerKind k) const override {
        return k == PointerKind::Down || k == PointerKind::Up || k == PointerKind::Exit;
    }
    void OnPointer(PointerKind k, const PointerEvent& e) override;

private:
    void setFlag(bool on);
};

// Shows the frame rate in its text, coloured by how smooth it is.
class FPS_Counter : public Component {
public:
    float updateInterval = 0.5f;
    float accum = 0;
    std::int32_t frames = 0;
    float timeleft = 0;

    const char* typeName() const override { return "FPS_Counter"; }
    void configure(const nlohmann::json& f, SceneLoader& l) override;
    void Start() override;
    void Update() override;
    static std::string Format(float fps);
};

enum class Colors {
    aqua,
    black,
    blue,
    brown,
    cyan,
    darkblue,
    fuchsia,
    green,
    grey,
    lightblue,
    lime,
    magenta,
    maroon,
    navy,
    olive,
    purple,
    red,
    silver,
    teal,
    white,
    yellow
};

// Rich-text markup for debug log lines.
namespace StringLoggingExtensions {
std::string Bold(const std::string& message);
std::string Italics(const std::string& message);
std::string Sized(const std::string& message, int size);
std::string Colored(const std::string& message, const std::string& colorCode);
std::string Colored(const std::string& message, Colors color);
const char* ColorName(Colors c);
}  // namespace StringLoggingExtensions

}  // namespace tr
