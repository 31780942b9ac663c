#pragma once
// The back ends of a game that has no window or no sound device (headless runs, the driver on its own,
// tests): a window that shows nothing and reports no input, a sound device that stays silent. The world
// starts with them and falls back to them, so it never asks whether it has a window or a sound device.

#include <string>
#include <vector>

#include "platform/Backend.h"

namespace tr {

class NullWindow final : public Window {
public:
    explicit NullWindow(int w = 1920, int h = 1080) : w_(w), h_(h) {}
    void size(int& w, int& h) const override {
        w = w_;
        h = h_;
    }
    void poll(std::vector<PlatformEvent>&) override {}
    void present(const DrawList&) override {}
    bool screenshot(const std::string&, std::string& error) override {
        error = "there is no window to take a picture of";
        return false;
    }
    bool realTime() const override { return false; }
    bool showsFrames() const override { return false; }

private:
    int w_, h_;
};

class NullAudio final : public AudioDevice {
public:
    void start(int, const std::string&, bool, float) override {}
    void stop(int) override {}
    void setVolume(int, float) override {}
    bool playing(int) const override { return false; }
};

}  // namespace tr
