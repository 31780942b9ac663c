#pragma once
// The browser window: one canvas drawn through its 2D context, Pointer Events, the back key (Escape and the
// browser's Back), page visibility. The page side lives in tidyrooms.js beside this file.

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Backend.h"

namespace tr {

class WebWindow final : public Window {
public:
    // fixedW/fixedH > 0: the canvas keeps that many pixels whatever the page size (the driver's runs).
    WebWindow(int fixedW = 0, int fixedH = 0);
    void size(int& w, int& h) const override;
    void poll(std::vector<PlatformEvent>& out) override;
    // Remembers the frame; draw() puts it on the canvas, so that several fixed steps in one animation frame
    // draw once.
    void present(const DrawList& list) override;
    // Draws the last frame and keeps it as a PNG data URL (see lastPng); the path names nothing here.
    bool screenshot(const std::string& path, std::string& error) override;
    bool realTime() const override { return true; }
    void safeInsets(float& left, float& top, float& right, float& bottom) const override;

    void draw(const DrawList& list);
    void drawLast() { draw(last_); }
    bool hasFrame() const { return hasLast_; }
    const std::string& lastPng() const { return png_; }

private:
    float artId(const std::string& art);
    float textId(const std::string& text);

    std::vector<float> buf_;
    std::unordered_map<std::string, int> art_, text_;
    DrawList last_;
    bool hasLast_ = false;
    std::string png_;
};

}  // namespace tr
