/*
 * Each update first turns every item of the new list into its final pixel box, then compares the
 * list with the one shown to find which boxes changed. Those boxes are repainted into a target
 * texture, from the background up and in list order, and the texture is copied to the window. The
 * shown list and its boxes are stored at the end of a successful update and are what the next one
 * compares against, so the two must stay index for index in step. When there is no valid earlier
 * frame, or too much changed, the same drawing loop runs with the whole window as its one box.
 */
#include "platform/sdl/KeptFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/sdl/SdlPainter.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/TextureCache.h"

namespace tr {
namespace {

bool same(const Rgba& a, const Rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool same(const ClipRect& a, const ClipRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool same(const std::optional<ClipRect>& a, const std::optional<ClipRect>& b) {
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}
// Floats are compared exactly, so the smallest change counts as a change. A field that affects the
// drawing has to be compared here, otherwise a change in it alone would leave the old pixels on
// screen.
bool same(const DrawItem& a, const DrawItem& b) {
    return a.kind == b.kind && a.cx == b.cx && a.cy == b.cy && a.w == b.w && a.h == b.h && a.rotDeg == b.rotDeg &&
           a.flipX == b.flipX && a.flipY == b.flipY && same(a.color, b.color) && a.fill == b.fill &&
           a.fillMethod == b.fillMethod && a.preserveAspect == b.preserveAspect && same(a.clip, b.clip) && a.fontPx == b.fontPx &&
           a.align == b.align && a.bold == b.bold && a.art == b.art && a.text == b.text;
}
// These values decide the background under all items, so a difference in any of them forces a full
// redraw instead of a diff.
bool sameFrame(const DrawList& a, const DrawList& b) {
    return a.width == b.width && a.height == b.height && same(a.viewport, b.viewport) && same(a.clear, b.clear);
}

SDL_Rect meet(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r{0, 0, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &r)) return {0, 0, 0, 0};
    return r;
}
bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }
long area(const SDL_Rect& r) { return empty(r) ? 0 : static_cast<long>(r.w) * r.h; }

// The renderer turns a float rectangle into whole pixels by dropping the fractions; so does this.
SDL_Rect truncRect(float x, float y, float w, float h) {
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
}

// Items of `a` and `b` left out of a longest common run (same items in the same order).
bool unmatched(const std::vector<DrawItem>& a, const std::vector<DrawItem>& b, std::vector<char>& aOut, std::vector<char>& bOut) {
    // Every item starts as unmatched (1) and is cleared to 0 once it is paired. Order matters
    // because items overlap: two equal items that swapped places cannot both be paired, so at
    // least one is redrawn.
    aOut.assign(a.size(), 1);
    bOut.assign(b.size(), 1);
    std::size_t p = 0;
    while (p < a.size() && p < b.size() && same(a[p], b[p])) aOut[p] = bOut[p] = 0, ++p;
    std::size_t s = 0;
    // The bounds leave out the p items already paired from the front, so none is paired twice. For
    // a = [X] and b = [X, X] the front takes the first X, this loop does nothing, and b's second X
    // stays unmatched.
    while (s < a.size() - p && s < b.size() - p && same(a[a.size() - 1 - s], b[b.size() - 1 - s])) {
        aOut[a.size() - 1 - s] = bOut[b.size() - 1 - s] = 0;
        ++s;
    }
    const std::size_t n = a.size() - p - s, m = b.size() - p - s;
    // One side has nothing left, so whatever remains on the other was purely added or removed and
    // is already flagged.
    if (n == 0 || m == 0) return true;
    // Besides bounding the work, this keeps the smaller of n and m at 200 or less, so the run
    // lengths fit in 16 bits. The flags are incomplete on this return and must not be used.
    if (n * m > 200 * 200) return false;  // too much moved: the caller redraws everything
    // at(i, j) is the longest common run of the middle parts from i and j onwards. The extra row
    // and column stay 0 and stand for an exhausted side, which is why the table is filled from the
    // end.
    std::vector<std::uint16_t> len((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return len[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            at(i, j) = same(a[p + i], b[p + j]) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    // Walks forward along one longest run. With middles [A, B] and [B, D], at(1, 0) = 1 beats
    // at(0, 1) = 0, so A is skipped, B is paired, and A and D stay flagged.
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (same(a[p + i], b[p + j])) {
            aOut[p + i] = bOut[p + j] = 0;
            ++i, ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    return true;
}

}  // namespace

// An item resolved to pixels. It is worked out once per update, so that the damage boxes and the
// drawing rest on the same numbers. Mode None means the item draws nothing; the raster is borrowed
// from the cache.
struct KeptFrame::Placed {
    enum class Mode { None, Baked, Radial, Rect, TurnedRect };
    Mode mode = Mode::None;
    SDL_Rect box{0, 0, 0, 0};  // pixels it may touch
    std::optional<SDL_Rect> clip;
    const Texture* raster = nullptr;
    SDL_Rect src{0, 0, 0, 0};
    int x = 0, y = 0, w = 0, h = 0;  // top-left and size before turning
    float drawW = 0, drawH = 0;      // radial: the float size
    float pivotX = 0, pivotY = 0;    // what it turns about, from its top-left
    float deg = 0;
    bool flipX = false, flipY = false;
    bool opaque = false;  // covers its whole box with opaque pixels
    SDL_Color color{255, 255, 255, 255};
};

KeptFrame::~KeptFrame() {
    if (tex_) SDL_DestroyTexture(tex_);
}

KeptFrame::Placed KeptFrame::place(const DrawItem& d) {
    Placed p;
    // Leaves mode None for an item too faint to show. prefetch uses the same limit, so it does not
    // rasterise art that would be skipped here.
    if (d.color.a <= 0.002f) return p;
    p.color = SdlPainter::color(d.color);
    if (d.clip) {
        p.clip = SdlPainter::pixels(*d.clip);
        if (empty(*p.clip)) return p;
    }
    p.deg = d.rotDeg;
    p.flipX = d.flipX;
    p.flipY = d.flipY;
    switch (d.kind) {
        case DrawItem::Kind::Image: placeImage(d, p); break;
        case DrawItem::Kind::Text: placeText(d, p); break;
        case DrawItem::Kind::Rect:
            if (d.rotDeg == 0) {
                p.mode = Placed::Mode::Rect;
                p.box = truncRect(d.cx - d.w / 2, d.cy - d.h / 2, d.w, d.h);
            } else {
                p.mode = Placed::Mode::TurnedRect;
                p.box = SdlPainter::turnedBox(d.cx, d.cy, d.w, d.h, d.rotDeg);
            }
            break;
    }
    const SDL_Rect screen{0, 0, width_, height_};
    // The box is cut to the window and the item's clip, so damage stays within what can change. An
    // item that falls wholly outside becomes None and costs nothing later.
    p.box = meet(p.box, screen);
    if (p.clip) p.box = meet(p.box, *p.clip);
    if (empty(p.box)) p.mode = Placed::Mode::None;
    return p;
}

// Art that a frame needs and the cache lacks is rasterised together, on several threads.
void KeptFrame::prefetch(const DrawList& list) {
    // Size and shown part are computed exactly as in placeImage, so the rasters prepared here are
    // the ones it asks for afterwards.
    std::vector<TextureCache::ArtRequest> wanted;
    for (const DrawItem& d : list.items) {
        float w = 0, h = 0;
        if (d.kind == DrawItem::Kind::Image && d.color.a > 0.002f && SdlPainter::drawnSize(cache_, d, w, h))
            wanted.push_back({d.art, w, h, SdlPainter::shownPart(d, w, h, width_, height_)});
    }
    cache_.prepare(wanted);
}

void KeptFrame::placeImage(const DrawItem& d, Placed& p) {
    float w = 0, h = 0;
    // Each early return in this method leaves the mode at None, so an item without a usable size
    // or raster is left out of the frame.
    if (!SdlPainter::drawnSize(cache_, d, w, h)) return;
    const Texture* t = cache_.imageRaster(d.art, w, h, SdlPainter::shownPart(d, w, h, width_, height_));
    if (!t) t = cache_.placeholderRaster();
    if (!t || !t->surf) return;
    p.raster = t;
    const float fill = std::min(d.fill, 1.0f);
    // A radial fill is drawn by the painter rather than from a baked copy. Its box is that of the
    // full turned picture, whatever share of it is filled.
    if (fill < 1 && d.fillMethod == FillMethod::Radial) {
        p.mode = Placed::Mode::Radial;
        p.drawW = w;
        p.drawH = h;
        p.box = SdlPainter::turnedBox(d.cx, d.cy, w, h, d.rotDeg);
        return;
    }
    const SdlPainter::FillCrop f = t->part() ? SdlPainter::partCrop(w, h, *t) : SdlPainter::fillCrop(d, w, h, fill, *t);
    const float x0 = f.x0, y0 = f.y0, x1 = f.x1, y1 = f.y1;
    p.src = f.src;
    // The crop is given relative to the item's centre. With cx = 200, x0 = -50 and x1 = 50 the
    // picture starts at 150 and pivotX is 50, which is 200 again. Cropped to x0 = 0 it starts at
    // 200 with pivotX 0, so it still turns about the same point.
    const SDL_Rect r = truncRect(d.cx + x0, d.cy + y0, x1 - x0, y1 - y0);
    if (r.w <= 0 || r.h <= 0) return;
    p.x = r.x;
    p.y = r.y;
    p.w = r.w;
    p.h = r.h;
    p.pivotX = -x0;  // the item's centre, also for a cropped picture
    p.pivotY = -y0;
    finishBaked(p, t->opaque);
}

void KeptFrame::placeText(const DrawItem& d, Placed& p) {
    const Texture* t = cache_.textRaster(d.text, d.bold, d.fontPx);
    if (!t || !t->surf) return;
    p.raster = t;
    // The raster may have been made at another font size, so its size is scaled: 100 pixels wide
    // at px 32 becomes 50 at fontPx 16. In a box 200 wide, left is then -100, -25 or 50 for left,
    // centred and right alignment.
    const float k = d.fontPx / t->px;
    const float tw = static_cast<float>(t->w) * k, th = static_cast<float>(t->h) * k;
    const float left = d.align < 0 ? -d.w / 2 : d.align > 0 ? d.w / 2 - tw : -tw / 2;
    p.src = {0, 0, t->w, t->h};
    const SDL_Rect r = truncRect(d.cx + left, d.cy - th / 2, tw, th);
    if (r.w <= 0 || r.h <= 0) return;
    p.x = r.x;
    p.y = r.y;
    p.w = r.w;
    p.h = r.h;
    // Text is not mirrored, even when its item asks for a flip.
    p.flipX = p.flipY = false;
    p.pivotX = -left;
    p.pivotY = th / 2;
    // Text lets the background show between its letters, so it is not marked as opaque.
    finishBaked(p, false);
}

void KeptFrame::finishBaked(Placed& p, bool opaqueRaster) {
    p.mode = Placed::Mode::Baked;
    // The stepped angle decides, so a tiny rotation that rounds to 0 counts as upright. Only this
    // branch may set opaque, because a turned picture leaves the corners of its box uncovered.
    if (TextureCache::stepAngle(p.deg) == 0 && !p.flipX && !p.flipY) {
        p.box = {p.x, p.y, p.w, p.h};
        p.opaque = opaqueRaster && p.color.a == 255;
        return;
    }
    TextureCache::turnedLayout(p.w, p.h, TextureCache::stepAngle(p.deg), p.pivotX, p.pivotY, p.box);
    // turnedLayout gives the box relative to the unturned top-left, so it is moved to window
    // coordinates here.
    p.box.x += p.x;
    p.box.y += p.y;
}

void KeptFrame::drawPlaced(const DrawItem& d, const Placed& p, const SDL_Rect& region) {
    SDL_Rect clip = region;
    if (p.clip) clip = meet(clip, *p.clip);
    if (empty(clip)) return;
    // Pixels outside the region belong to parts of the kept frame that are not being repainted,
    // and drawing over them again would blend translucent items twice.
    SDL_RenderSetClipRect(renderer_, &clip);
    const SDL_Color c = p.color;
    switch (p.mode) {
        case Placed::Mode::None: break;
        case Placed::Mode::Baked: {
            const Baked* b = cache_.baked(*p.raster, p.src, p.w, p.h, p.deg, p.flipX, p.flipY, p.pivotX, p.pivotY);
            if (!b || !b->tex) break;
            // Colour, alpha and blend mode stay set on a texture between copies, so all three are
            // set before each draw.
            SDL_SetTextureColorMod(b->tex, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(b->tex, c.a);
            SDL_SetTextureBlendMode(b->tex, b->opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            const SDL_Rect at{p.x + b->offX, p.y + b->offY, b->w, b->h};
            SDL_RenderCopy(renderer_, b->tex, nullptr, &at);
            break;
        }
        case Placed::Mode::Radial: {
            const Texture* t = cache_.image(d.art, p.drawW, p.drawH);
            if (!t) t = cache_.placeholder();
            if (t && t->tex) painter_.radial(*t, d, p.drawW, p.drawH, std::min(d.fill, 1.0f), c);
            break;
        }
        case Placed::Mode::Rect:
        case Placed::Mode::TurnedRect: painter_.drawRect(d); break;
    }
}

// Clears `region` to what lies under every item: black bars round the viewport's colour. Where an opaque
// picture covering the viewport comes first, only the bars are cleared.
void KeptFrame::background(const DrawList& list, const SDL_Rect& region, bool covered) {
    SDL_RenderSetClipRect(renderer_, &region);
    // Fills must replace the old pixels, not mix with them. Blending is switched back on at the
    // end for the items drawn next.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const SDL_Rect vp = SdlPainter::pixels(list.viewport);
    if (covered) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // Top, bottom, left and right. For a region of 100 x 80 at the origin and a viewport 80 x
        // 80 at x = 10, the first two have height 0 and the others are 10 wide, at x = 0 and x =
        // 90. Bars of zero or negative size drop out through meet.
        const SDL_Rect bars[4] = {{region.x, region.y, region.w, vp.y - region.y},
                                  {region.x, vp.y + vp.h, region.w, region.y + region.h - (vp.y + vp.h)},
                                  {region.x, vp.y, vp.x - region.x, vp.h},
                                  {vp.x + vp.w, vp.y, region.x + region.w - (vp.x + vp.w), vp.h}};
        for (const SDL_Rect& b : bars) {
            const SDL_Rect r = meet(b, region);
            if (!empty(r)) SDL_RenderFillRect(renderer_, &r);
        }
    } else {
        // Both fills below may exceed the region, since the clip set above confines them to it.
        const SDL_Rect whole{0, 0, list.width, list.height};
        if (!(vp.x <= 0 && vp.y <= 0 && vp.x + vp.w >= list.width && vp.y + vp.h >= list.height)) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderFillRect(renderer_, &whole);
        }
        const SDL_Color c = SdlPainter::color(list.clear);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
        const SDL_FRect fvp{list.viewport.x, list.viewport.y, list.viewport.w, list.viewport.h};
        SDL_RenderFillRectF(renderer_, &fvp);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

bool KeptFrame::coversViewport(const DrawList& list, const std::vector<Placed>& placed) {
    if (placed.empty() || list.items.empty()) return false;
    // Only the first item can stand in for the viewport's colour, because it lies beneath all the
    // others.
    const Placed& p = placed[0];
    if (p.mode != Placed::Mode::Baked || !p.opaque || p.clip) return false;
    const SDL_Rect vp = SdlPainter::pixels(list.viewport);
    // Item boxes are already cut to the window, so the viewport is cut as well. Otherwise one
    // reaching past the edge could not be matched even by a picture that fills the window.
    const SDL_Rect screenVp = meet(vp, SDL_Rect{0, 0, list.width, list.height});
    SDL_Rect inter{};
    return SDL_IntersectRect(&p.box, &screenVp, &inter) && inter.x == screenVp.x && inter.y == screenVp.y &&
           inter.w == screenVp.w && inter.h == screenVp.h;
}

// Merges overlapping boxes; false when they cover so much that one full redraw is cheaper.
bool KeptFrame::mergeDamage(std::vector<SDL_Rect>& rects) const {
    // Starts over after each merge, because the grown box may now reach one that was checked
    // before. At the end no two boxes overlap, so the sum of areas below counts no pixel twice.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                SDL_Rect grown = rects[i];
                // Boxes less than 8 pixels apart are merged too: one covering x = 0 to 9 joins a
                // neighbour starting at 17, but not one starting at 18.
                grown.x -= 8, grown.y -= 8, grown.w += 16, grown.h += 16;
                if (SDL_HasIntersection(&grown, &rects[j])) {
                    SDL_UnionRect(&rects[i], &rects[j], &rects[i]);
                    rects.erase(rects.begin() + static_cast<long>(j));
                    merged = true;
                    break;
                }
            }
    }
    // Each box costs a pass over all items, so many small ones are replaced by a single box around
    // them.
    if (rects.size() > 12) {
        SDL_Rect all = rects[0];
        for (const SDL_Rect& r : rects) SDL_UnionRect(&all, &r, &all);
        rects = {all};
    }
    long total = 0;
    for (const SDL_Rect& r : rects) total += area(r);
    // True below 60% of the window: at 1000 x 600 the boxes must total fewer than 360000 pixels.
    return total * 10 < static_cast<long>(width_) * height_ * 6;
}

bool KeptFrame::ensureTexture(int w, int h) {
    if (tex_ && texW_ == w && texH_ == h) return true;
    if (tex_) SDL_DestroyTexture(tex_);
    tex_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, w, h);
    texW_ = w;
    texH_ = h;
    // A new texture has no defined content, so the next drawing must cover all of it.
    valid_ = false;
    if (!tex_) return false;
    SDL_SetTextureBlendMode(tex_, SDL_BLENDMODE_NONE);
    return true;
}

void KeptFrame::showFrame() {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, tex_, nullptr, nullptr);
}

KeptFrame::Update KeptFrame::failed() {
    // The target may still be the texture, so drawing is handed back to the window before the
    // caller goes on.
    SDL_SetRenderTarget(renderer_, nullptr);
    valid_ = false;
    return Update::Failed;
}

KeptFrame::Update KeptFrame::update(const DrawList& list, int w, int h, RenderFigures& figures) {
    // Runs before the cache or renderer is touched, so an idle frame costs only the comparison.
    // The sizes are compared first because std::equal assumes the second list is at least as long
    // as the first.
    if (valid_ && !showAgain_ && w == texW_ && h == texH_ && sameFrame(list, shown_) &&
        list.items.size() == shown_.items.size() &&
        std::equal(list.items.begin(), list.items.end(), shown_.items.begin(),
                   [](const DrawItem& a, const DrawItem& b) { return same(a, b); })) {
        ++figures.skipped;
        return Update::Unchanged;
    }
    if (!ensureTexture(w, h)) return failed();
    // place and prefetch cut items to this size, so it has to be set before either runs.
    width_ = w;
    height_ = h;
    cache_.beginFrame();
    prefetch(list);
    std::vector<Placed> placed;
    placed.reserve(list.items.size());
    for (const DrawItem& d : list.items) placed.push_back(place(d));

    const SDL_Rect whole{0, 0, w, h};
    std::vector<SDL_Rect> damage;
    bool full = !valid_ || !sameFrame(list, shown_);
    if (!full) {
        std::vector<char> goneOld, goneNew;
        // A paired item keeps its pixels. An unpaired one damages its old box, to erase it, and
        // its new box, to draw it, so a moved item adds both.
        full = !unmatched(shown_.items, list.items, goneOld, goneNew);
        for (std::size_t i = 0; !full && i < goneOld.size(); ++i)
            if (goneOld[i] && !empty(shownBoxes_[i])) damage.push_back(shownBoxes_[i]);
        for (std::size_t i = 0; !full && i < goneNew.size(); ++i)
            if (goneNew[i] && placed[i].mode != Placed::Mode::None) damage.push_back(placed[i].box);
        if (!full && !mergeDamage(damage)) full = true;
    }
    if (full) damage = {whole};

    if (!damage.empty()) {
        if (SDL_SetRenderTarget(renderer_, tex_) != 0) return failed();
        const bool covered = coversViewport(list, placed);
        long pixels = 0;
        for (const SDL_Rect& r0 : damage) {
            // Every item touching the box is drawn again, changed or not, since the background has
            // just wiped its pixels there.
            const SDL_Rect r = meet(r0, whole);
            if (empty(r)) continue;
            pixels += area(r);
            background(list, r, covered);
            for (std::size_t i = 0; i < list.items.size(); ++i)
                if (placed[i].mode != Placed::Mode::None && SDL_HasIntersection(&placed[i].box, &r))
                    drawPlaced(list.items[i], placed[i], r);
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
        ++figures.drawn;
        ++(full ? figures.fullRedraws : figures.partialRedraws);
        figures.lastDamage = static_cast<double>(pixels) / (static_cast<double>(w) * h);
    } else {
        ++figures.skipped;  // changes that draw nothing (an invisible item moved)
    }
    showFrame();
    valid_ = true;
    showAgain_ = false;
    shown_ = list;
    shownBoxes_.resize(placed.size());
    // Items that drew nothing store an empty box, so their later removal causes no damage.
    for (std::size_t i = 0; i < placed.size(); ++i)
        shownBoxes_[i] = placed[i].mode == Placed::Mode::None ? SDL_Rect{0, 0, 0, 0} : placed[i].box;
    return Update::Ready;
}

}  // namespace tr
