#include "platform/web/WebWindow.h"

#include <cstdlib>

#include "platform/web/WebPage.h"

namespace tr {
namespace {
// Texts are interned for the page; counters and timers make new ones all the time, so the table starts
// over when it grows large.
constexpr std::size_t kMaxTexts = 4000;
constexpr int kHeader = 9, kRecord = 20;
}  // namespace

WebWindow::WebWindow(int fixedW, int fixedH) { tr_web_window_open(fixedW, fixedH); }

void WebWindow::size(int& w, int& h) const {
    w = tr_web_canvas_width();
    h = tr_web_canvas_height();
}

void WebWindow::poll(std::vector<PlatformEvent>& out) {
    constexpr int kMax = 64, kFields = 9;
    float ev[kMax * kFields];
    for (;;) {
        const int n = tr_web_poll(ev, kMax);
        for (int i = 0; i < n; ++i) {
            const float* e = ev + i * kFields;
            PlatformEvent p{static_cast<PlatformEvent::Kind>(static_cast<int>(e[0]))};
            p.x = e[1];
            p.y = e[2];
            p.w = static_cast<int>(e[3]);
            p.h = static_cast<int>(e[4]);
            p.touch = e[5] != 0;
            p.finger = static_cast<long long>(e[6]);
            p.contactMm = e[7];
            p.primary = e[8] != 0;
            out.push_back(p);
        }
        if (n < kMax) break;
    }
}

void WebWindow::present(const DrawList& list) {
    last_ = list;
    hasLast_ = true;
}

float WebWindow::artId(const std::string& art) {
    if (art.empty()) return -1;
    auto [it, added] = art_.try_emplace(art, static_cast<int>(art_.size()));
    if (added) tr_web_name_art(it->second, art.c_str());
    return static_cast<float>(it->second);
}

float WebWindow::textId(const std::string& text) {
    if (text_.size() >= kMaxTexts && !text_.count(text)) {
        text_.clear();
        tr_web_forget_texts();
    }
    auto [it, added] = text_.try_emplace(text, static_cast<int>(text_.size()));
    if (added) tr_web_name_text(it->second, text.c_str());
    return static_cast<float>(it->second);
}

void WebWindow::draw(const DrawList& list) {
    buf_.assign(kHeader + kRecord * list.items.size(), 0.0f);
    float* h = buf_.data();
    h[0] = static_cast<float>(list.width);
    h[1] = static_cast<float>(list.height);
    h[2] = list.viewport.x;
    h[3] = list.viewport.y;
    h[4] = list.viewport.w;
    h[5] = list.viewport.h;
    h[6] = list.clear.r;
    h[7] = list.clear.g;
    h[8] = list.clear.b;
    float* r = h + kHeader;
    for (const DrawItem& d : list.items) {
        r[0] = static_cast<float>(static_cast<int>(d.kind));
        r[1] = d.kind == DrawItem::Kind::Text ? textId(d.text) : artId(d.art);
        r[2] = d.cx;
        r[3] = d.cy;
        r[4] = d.w;
        r[5] = d.h;
        r[6] = d.rotDeg;
        r[7] = static_cast<float>((d.flipX ? 1 : 0) | (d.flipY ? 2 : 0) | (d.preserveAspect ? 4 : 0) | (d.bold ? 8 : 0) |
                                  (d.clip ? 16 : 0));
        r[8] = d.color.r;
        r[9] = d.color.g;
        r[10] = d.color.b;
        r[11] = d.color.a;
        r[12] = d.fill;
        r[13] = static_cast<float>(static_cast<int>(d.fillMethod));
        if (d.clip) {
            r[14] = d.clip->x;
            r[15] = d.clip->y;
            r[16] = d.clip->w;
            r[17] = d.clip->h;
        }
        r[18] = d.fontPx;
        r[19] = static_cast<float>(d.align);
        r += kRecord;
    }
    tr_web_draw(buf_.data(), static_cast<int>(list.items.size()));
}

bool WebWindow::screenshot(const std::string&, std::string& error) {
    if (hasLast_) drawLast();
    char* url = tr_web_png();
    if (!url) {
        error = "the canvas cannot be read back";
        return false;
    }
    png_ = url;
    std::free(url);
    return true;
}

}  // namespace tr
