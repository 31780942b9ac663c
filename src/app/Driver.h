#pragma once
// The automation driver: one command per line in, one JSON object per line out.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/Game.h"
#include "app/Host.h"

namespace tr {

struct DriverOptions {
    GameOptions game;
    float fps = 60;
    bool window = false;  // drive the real window
    int width = 1920, height = 1080;
    // Back ends the host already has (the browser page's); used instead of opening SDL ones, not owned.
    Window* hostWindow = nullptr;
    AudioDevice* hostAudio = nullptr;
};

class Driver {
public:
    explicit Driver(const DriverOptions& o);
    ~Driver();
    // Handles one command line; the answer is one JSON object. `quit` is set by "quit".
    nlohmann::json handle(const std::string& line);
    bool quit() const { return quit_; }
    Game& game() { return *game_; }
    Host& host() { return *host_; }
    // Runs frames for `seconds` of simulated time (at least one frame when seconds > 0).
    void advance(double seconds);
    nlohmann::json snapshot();
    nlohmann::json describe(GameObject& o);

private:
    nlohmann::json pointerCommand(const std::vector<std::string>& a);
    nlohmann::json prefCommand(const std::vector<std::string>& a, const std::string& line);
    bool target(const std::string& t, float& x, float& y, std::string& error);
    void frame();
    void pointer(PlatformEvent::Kind k, float x, float y);
    bool screenshot(const std::string& path, std::string& error);
    DriverOptions opts_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<Window> window_;  // its own: the SDL window, or one that shows nothing
    std::unique_ptr<Window> offscreen_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<Host> host_;  // after the back ends it hooks up, so that it goes first
    bool quit_ = false;
};

// Every class-level field of the game by class, for snapshots and tests.
nlohmann::json classState(World& w);

// A command's words: what white space separates.
std::vector<std::string> commandWords(const std::string& line);

}  // namespace tr
