#pragma once
// What a back end (headless or SDL) has to supply to the engine. The engine turns the scene into a flat
// DrawList each frame and into audio commands; the back end draws, plays, and reports raw input. Game code
// never sees this file.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tr {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

struct ClipRect {
    float x = 0, y = 0, w = 0, h = 0;  // screen pixels, top-left origin
};

enum class FillMethod { Horizontal, Vertical, Radial };

// One thing to draw, already in window pixels (top-left origin, y down), back to front.
struct DrawItem {
    enum class Kind { Image, Text, Rect };
    Kind kind = Kind::Image;
    std::string art;       // "items/room1/drawer.svg" (under assets/art) or "emoji:🧸"; empty for Rect
    float cx = 0, cy = 0;  // centre
    float w = 0, h = 0;    // size before rotation
    float rotDeg = 0;      // counter-clockwise on screen
    bool flipX = false, flipY = false;
    Rgba color;      // tint and alpha (alpha already includes group opacity)
    float fill = 1;  // 0..1 share shown (images)
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;
    std::optional<ClipRect> clip;
    // Text only.
    std::string text;
    float fontPx = 32;  // glyph height in window pixels
    int align = 0;      // -1 left, 0 centre, 1 right (inside w)
    bool bold = false;
};

struct DrawList {
    int width = 1920, height = 1080;      // window size in pixels
    ClipRect viewport{0, 0, 1920, 1080};  // what the scene draws on (the 16:9 core and its bleed); bars outside
    Rgba clear{0.16f, 0.13f, 0.22f, 1};
    std::vector<DrawItem> items;
};

// Raw input and window events, in window pixels.
struct PlatformEvent {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        Back,
        Paused,
        Resumed,
        Quit,
        Resized,
        ToggleFullscreen,
        PointerCancel
    };
    Kind kind = Kind::PointerMove;
    float x = 0, y = 0;
    int w = 0, h = 0;  // Resized
    // A touch contact (pointer kinds; false for the mouse): the device's id for it, its size in millimetres
    // where the device reports one (0: unknown), and whether it began a new set of contacts.
    bool touch = false;
    long long finger = 0;
    float contactMm = 0;
    bool primary = false;
};

class Window {
public:
    virtual ~Window() = default;
    virtual void size(int& w, int& h) const = 0;
    virtual void poll(std::vector<PlatformEvent>& out) = 0;
    virtual void present(const DrawList& list) = 0;
    // Writes the last presented frame as PNG; false with a reason in `error` on failure.
    virtual bool screenshot(const std::string& path, std::string& error) = 0;
    virtual bool realTime() const = 0;  // true: frame times come from the wall clock
    // False for a window nobody sees (NullWindow): the world then builds no frames for it.
    virtual bool showsFrames() const { return true; }
    // The parts of the window a notch or a rounded corner may hide, in window pixels.
    virtual void safeInsets(float& left, float& top, float& right, float& bottom) const { left = top = right = bottom = 0; }
};

// Audio: a voice per engine audio source, addressed by a stable id.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void start(int voice, const std::string& clip, bool loop, float volume) = 0;  // clip under assets/
    virtual void stop(int voice) = 0;
    virtual void setVolume(int voice, float volume) = 0;  // 0 when muted
    virtual bool playing(int voice) const = 0;
};

// Length in seconds of a WAV clip under assets/ (0 when unreadable). Used by the headless audio model.
double clipSeconds(const std::string& clip);

}  // namespace tr
