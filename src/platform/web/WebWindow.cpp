/*
 * Passes frames and input between the game and the page's canvas as flat arrays of floats. poll()
 * decodes the page's event records; present() stores a frame, and draw() later packs one into buf_
 * and hands it over in a single call. Strings stay out of the records: artId() and textId() give
 * each string a number and tell the page what it means before the record using it is sent.
 * screenshot() redraws the stored frame, then reads the canvas back into png_.
 */
#include "platform/web/WebWindow.h"

#include <cstdlib>

#include "platform/PageRecords.h"
#include "platform/web/WebPage.h"

namespace tr {
namespace {
// Texts are interned for the page; counters and timers make new ones all the time, so the table starts
// over when it grows large.
constexpr std::size_t kMaxTexts = 4000;
}  // namespace

WebWindow::WebWindow(int fixedW, int fixedH) { tr_web_window_open(fixedW, fixedH); }

void WebWindow::size(int& w, int& h) const {
    w = tr_web_canvas_width();
    h = tr_web_canvas_height();
}

void WebWindow::poll(std::vector<PlatformEvent>& out) {
    using namespace page;
    constexpr int kMax = 64;
    float ev[kMax * kEventFields];
    for (;;) {
        // A full batch may mean that more events wait, so 130 events take three calls returning
        // 64, 64 and 2. Exactly 64 take a second call that returns 0.
        const int n = tr_web_poll(ev, kMax);
        for (int i = 0; i < n; ++i) {
            const float* e = ev + i * kEventFields;
            // The kind travels as a plain number, so the page's numbering has to match
            // PlatformEvent::Kind.
            PlatformEvent p{static_cast<PlatformEvent::Kind>(static_cast<int>(e[kEventKind]))};
            p.x = e[kEventX];
            p.y = e[kEventY];
            p.w = static_cast<int>(e[kEventW]);
            p.h = static_cast<int>(e[kEventH]);
            p.touch = e[kEventTouch] != 0;
            p.finger = static_cast<long long>(e[kEventFinger]);
            p.contactMm = e[kEventContactMm];
            p.primary = e[kEventPrimary] != 0;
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
    // The table's size before the insertion becomes the new id: the third new name gets 2. Ids
    // start at 0, which leaves -1 free for "no art".
    auto [it, added] = art_.try_emplace(art, static_cast<int>(art_.size()));
    if (added) tr_web_name_art(it->second, art.c_str());
    return static_cast<float>(it->second);
}

void WebWindow::safeInsets(float& left, float& top, float& right, float& bottom) const {
    float v[4] = {0, 0, 0, 0};
    tr_web_safe_insets(v);
    left = v[0];
    top = v[1];
    right = v[2];
    bottom = v[3];
}

float WebWindow::textId(const std::string& text) {
    // A known text keeps its id even when the table is full. After a clear the ids start at 0
    // again, so the page has to drop its own table in the same step.
    if (text_.size() >= kMaxTexts && !text_.count(text)) {
        text_.clear();
        tr_web_forget_texts();
    }
    auto [it, added] = text_.try_emplace(text, static_cast<int>(text_.size()));
    if (added) tr_web_name_text(it->second, text.c_str());
    return static_cast<float>(it->second);
}

void WebWindow::draw(const DrawList& list) {
    using namespace page;
    // The zero fill wipes the previous frame's values; an item without a clip then has zeros in
    // its clip fields and no kClipped flag.
    buf_.assign(kListFields + kItemFields * list.items.size(), 0.0f);
    float* h = buf_.data();
    h[kListWidth] = static_cast<float>(list.width);
    h[kListHeight] = static_cast<float>(list.height);
    h[kViewX] = list.viewport.x;
    h[kViewY] = list.viewport.y;
    h[kViewW] = list.viewport.w;
    h[kViewH] = list.viewport.h;
    h[kClearR] = list.clear.r;
    h[kClearG] = list.clear.g;
    h[kClearB] = list.clear.b;
    float* r = h + kListFields;
    for (const DrawItem& d : list.items) {
        r[kItemKind] = static_cast<float>(static_cast<int>(d.kind));
        r[kItemName] = d.kind == DrawItem::Kind::Text ? textId(d.text) : artId(d.art);
        r[kItemX] = d.cx;
        r[kItemY] = d.cy;
        r[kItemW] = d.w;
        r[kItemH] = d.h;
        r[kItemTurn] = d.rotDeg;
        r[kItemFlags] = static_cast<float>((d.flipX ? kFlipX : 0) | (d.flipY ? kFlipY : 0) |
                                           (d.preserveAspect ? kKeepAspect : 0) | (d.bold ? kBold : 0) | (d.clip ? kClipped : 0));
        r[kItemR] = d.color.r;
        r[kItemG] = d.color.g;
        r[kItemB] = d.color.b;
        r[kItemA] = d.color.a;
        r[kItemFill] = d.fill;
        r[kItemFillMethod] = static_cast<float>(static_cast<int>(d.fillMethod));
        if (d.clip) {
            r[kItemClipX] = d.clip->x;
            r[kItemClipY] = d.clip->y;
            r[kItemClipW] = d.clip->w;
            r[kItemClipH] = d.clip->h;
        }
        r[kItemFontPx] = d.fontPx;
        r[kItemAlign] = static_cast<float>(d.align);
        r += kItemFields;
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
    // The page's string is owned here and must be freed, so its text is copied first. When reading
    // fails, png_ keeps the earlier picture.
    png_ = url;
    std::free(url);
    return true;
}

}  // namespace tr
