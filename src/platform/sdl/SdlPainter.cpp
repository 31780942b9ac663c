/*
 * Paints a DrawList through an SDL renderer, item by item, later items over earlier ones.
 * drawList() clears, sets blending and clip, then hands each item to the method for its kind;
 * pictures and text come as textures from the cache. Geometry is worked out about the item's
 * centre and then placed in the window. The drawing methods lean on what drawList() sets: the
 * window size for partly shown pictures, the blend mode for rectangles.
 */
#include "platform/sdl/SdlPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sdl/TextureCache.h"

namespace tr {
namespace {

constexpr float kPi = 3.14159265358979f;

// Clamped first, so that a value outside 0..1 cannot wrap round in the byte; 0.5 gives 128.
Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Turns a point of the item's own frame (centre origin, y down) into window pixels. Positive degrees
// turn counter-clockwise on screen, which with y down is a negative angle in the maths sense.
struct Frame {
    float cx, cy, c, s;
    Frame(float x, float y, float deg) : cx(x), cy(y) {
        const float r = deg * kPi / 180.0f;
        c = std::cos(r);
        s = std::sin(r);
    }
    // At 90 degrees c is 0 and s is 1, so the point (10, 0) right of the centre lands 10 pixels
    // above it.
    SDL_FPoint at(float x, float y) const { return {cx + x * c + y * s, cy - x * s + y * c}; }
};

}  // namespace

SDL_Color SdlPainter::color(const Rgba& c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// Horizontal keeps the left share, vertical the bottom one. With w 200, fill 0.25 and a texture
// 400 wide, x runs from -100 to -50 and the source from 0 to 100; under flipX the source is 300 to
// 400, which the flip brings to the left.
SdlPainter::FillCrop SdlPainter::fillCrop(const DrawItem& d, float w, float h, float fill, const Texture& t) {
    float x0 = -w / 2, y0 = -h / 2, x1 = w / 2, y1 = h / 2;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (fill < 1 && d.fillMethod == FillMethod::Horizontal) {
        x1 = x0 + w * fill;
        if (d.flipX)
            u0 = 1 - fill;
        else
            u1 = fill;
    } else if (fill < 1 && d.fillMethod == FillMethod::Vertical) {
        y0 = y1 - h * fill;
        if (d.flipY)
            v1 = fill;
        else
            v0 = 1 - fill;
    }
    // A thin share can round to no texels at all, so the source's width and height are held at one
    // or more.
    const SDL_Rect src{static_cast<int>(std::lround(u0 * t.w)), static_cast<int>(std::lround(v0 * t.h)),
                       std::max(1, static_cast<int>(std::lround((u1 - u0) * t.w))),
                       std::max(1, static_cast<int>(std::lround((v1 - v0) * t.h)))};
    return {x0, y0, x1, y1, src};
}

// Turned, flipped or partly filled items get the default Share: partCrop() allows for neither fill
// nor flip, and a flip would mirror the part in its own place instead of the whole picture.
Share SdlPainter::shownPart(const DrawItem& d, float w, float h, int winW, int winH) {
    if (d.rotDeg != 0 || d.flipX || d.flipY || d.fill < 1 || winW <= 0 || winH <= 0) return {};
    return TextureCache::shownShare(d.cx, d.cy, w, h, winW, winH);
}

// The raster holds just the part, so all of it is the source. For w 200, u0 0.25 and u1 0.75 it
// goes from -50 to 50.
SdlPainter::FillCrop SdlPainter::partCrop(float w, float h, const Texture& t) {
    return {-w / 2 + t.u0 * w, -h / 2 + t.v0 * h, -w / 2 + t.u1 * w, -h / 2 + t.v1 * h, SDL_Rect{0, 0, t.w, t.h}};
}

SDL_Rect SdlPainter::turnedBox(float cx, float cy, float w, float h, float deg) {
    const float r = deg * kPi / 180.0f;
    const float c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
    // Half the extents of the upright box round the turned one: 100 x 20 turned by 90 degrees
    // gives 10 and 50.
    const float hw = (w * c + h * s) / 2, hh = (w * s + h * c) / 2;
    const int x0 = static_cast<int>(std::floor(cx - hw)) - 2, y0 = static_cast<int>(std::floor(cy - hh)) - 2;
    const int x1 = static_cast<int>(std::ceil(cx + hw)) + 2, y1 = static_cast<int>(std::ceil(cy + hh)) + 2;
    return {x0, y0, x1 - x0, y1 - y0};
}

// Rounds outwards, so partly covered pixels count: x 10.4 with w 5 covers 10 to 16, six pixels.
// floor also holds left of zero, where a plain cast would round inwards.
SDL_Rect SdlPainter::pixels(const ClipRect& c) {
    const int x0 = static_cast<int>(std::floor(c.x)), y0 = static_cast<int>(std::floor(c.y));
    const int x1 = static_cast<int>(std::ceil(c.x + c.w)), y1 = static_cast<int>(std::ceil(c.y + c.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

// The result may refer to `scratch`, which must then live and stay unchanged as long as the result
// is used. For a viewport of 1280 x 720 at y 40 in a 1280 x 800 window, a veil over the viewport
// becomes 1280 x 800.
const DrawList& SdlPainter::widenVeils(const DrawList& list, DrawList& scratch) {
    const ClipRect& v = list.viewport;
    const bool bands = v.x > 0.5f || v.y > 0.5f || v.x + v.w < static_cast<float>(list.width) - 0.5f ||
                       v.y + v.h < static_cast<float>(list.height) - 0.5f;
    // Clipped, turned or practically opaque rectangles are left alone. One pixel of slack on each
    // side allows for rounding in the layout.
    auto veil = [&](const DrawItem& d) {
        return d.kind == DrawItem::Kind::Rect && !d.clip && std::fabs(d.rotDeg) < 0.01f && d.color.a < 0.99f &&
               d.cx - d.w / 2 <= v.x + 1 && d.cy - d.h / 2 <= v.y + 1 && d.cx + d.w / 2 >= v.x + v.w - 1 &&
               d.cy + d.h / 2 >= v.y + v.h - 1;
    };
    if (!bands || std::none_of(list.items.begin(), list.items.end(), veil)) return list;
    scratch = list;
    for (DrawItem& d : scratch.items)
        if (veil(d)) {
            d.cx = static_cast<float>(list.width) / 2;
            d.cy = static_cast<float>(list.height) / 2;
            d.w = static_cast<float>(list.width);
            d.h = static_cast<float>(list.height);
        }
    return scratch;
}

void SdlPainter::drawList(const DrawList& list) {
    cache_.beginFrame();
    winW_ = list.width;
    winH_ = list.height;
    // A clip left from earlier drawing would cut the viewport's fill.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Color c = color(list.clear);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    const SDL_FRect vp{list.viewport.x, list.viewport.y, list.viewport.w, list.viewport.h};
    SDL_RenderFillRectF(renderer_, &vp);
    // drawRect() sets no blend mode of its own, so see-through rectangles depend on this one.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (const DrawItem& d : list.items) {
        // Alpha this low comes to at most 1 of 255, so the item is not worth a texture lookup.
        if (d.color.a <= 0.002f) continue;
        if (d.clip) {
            const SDL_Rect r = pixels(*d.clip);
            if (r.w <= 0 || r.h <= 0) continue;
            SDL_RenderSetClipRect(renderer_, &r);
        }
        switch (d.kind) {
            case DrawItem::Kind::Image: drawImage(d); break;
            case DrawItem::Kind::Rect: drawRect(d); break;
            case DrawItem::Kind::Text: drawText(d); break;
        }
        // Lifted after each clipped item, or it would cut the next one too.
        if (d.clip) SDL_RenderSetClipRect(renderer_, nullptr);
    }
}

// SDL turns clockwise for positive degrees and items turn the other way, hence the minus. `centre`
// is counted from the corner of dst, not from the window's.
void SdlPainter::copy(const Texture& t, const SDL_Rect& src, const SDL_FRect& dst, float rotDeg, SDL_FPoint centre, int flip) {
    if (rotDeg == 0 && flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(renderer_, t.tex, &src, &dst);
    else
        SDL_RenderCopyExF(renderer_, t.tex, &src, &dst, -rotDeg, &centre, static_cast<SDL_RendererFlip>(flip));
}

// Fits the picture inside the item's box: 200 x 100 with an aspect of 1.5 becomes 150 x 100. An
// aspect of zero or less leaves the box as it is.
bool SdlPainter::drawnSize(TextureCache& cache, const DrawItem& d, float& w, float& h) {
    w = std::fabs(d.w);
    h = std::fabs(d.h);
    if (w < 0.5f || h < 0.5f || d.fill <= 0) return false;
    if (d.preserveAspect) {
        if (const float a = cache.aspect(d.art); a > 0) {
            if (w / h > a)
                w = h * a;
            else
                h = w / a;
        }
    }
    return true;
}

void SdlPainter::drawImage(const DrawItem& d) {
    float w = 0, h = 0;
    if (!drawnSize(cache_, d, w, h)) return;
    const Texture* t = cache_.image(d.art, w, h, shownPart(d, w, h, winW_, winH_));
    if (!t) t = cache_.placeholder();
    if (!t || !t->tex) return;
    const SDL_Color c = color(d.color);
    const int flip = (d.flipX ? SDL_FLIP_HORIZONTAL : 0) | (d.flipY ? SDL_FLIP_VERTICAL : 0);
    const float fill = std::min(d.fill, 1.0f);
    // The pie carries its colour in its vertices, so it leaves before the texture's own colour and
    // alpha are set.
    if (fill < 1 && d.fillMethod == FillMethod::Radial) return radial(*t, d, w, h, fill, c);

    // These settings stay on the texture, which other items may share, so each draw sets them
    // again.
    SDL_SetTextureColorMod(t->tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t->tex, c.a);
    // Turned pictures get transparent corners, so only unturned opaque ones skip blending.
    const bool solid = t->opaque && c.a == 255 && d.rotDeg == 0;
    SDL_SetTextureBlendMode(t->tex, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Cropping happens in the item's own frame after the flip: the shown share is the one that would be
    // on screen there if the whole image were drawn.
    const FillCrop f = t->part() ? partCrop(w, h, *t) : fillCrop(d, w, h, fill, *t);
    const float x0 = f.x0, y0 = f.y0, x1 = f.x1, y1 = f.y1;
    const SDL_Rect src = f.src;
    const SDL_FRect dst{d.cx + x0, d.cy + y0, x1 - x0, y1 - y0};
    // (-x0, -y0) is the item's centre seen from the corner of dst, so a cropped picture still
    // turns about the whole item's centre.
    copy(*t, src, dst, d.rotDeg, SDL_FPoint{-x0, -y0}, flip);
}

// Builds the pie from triangles that run from the centre to the rectangle's edge. Fill 0.5 gives
// the angles 0, 45, 135 and 180, so three triangles.
void SdlPainter::radial(const Texture& t, const DrawItem& d, float w, float h, float fill, SDL_Color c) {
    std::vector<float> angles{0};
    // A corner inside the pie needs a point of its own, or a triangle's straight side would cut it
    // off. The angles are taken in a square that is stretched to w x h later, so corners lie at 45
    // degrees whatever the shape.
    for (float corner : {45.0f, 135.0f, 225.0f, 315.0f})
        if (corner < fill * 360) angles.push_back(corner);
    angles.push_back(fill * 360);
    const Frame f(d.cx, d.cy, d.rotDeg);
    std::vector<SDL_Vertex> v;
    auto vertex = [&](float nx, float ny) {  // nx, ny in -1..1 of the unflipped picture
        SDL_Vertex out;
        out.position = f.at(nx * w / 2, ny * h / 2);
        out.color = c;
        const float u = (nx + 1) / 2, vv = (ny + 1) / 2;
        // A flip mirrors the texture and not the positions, so the pie still runs clockwise from
        // the top.
        out.tex_coord = {d.flipX ? 1 - u : u, d.flipY ? 1 - vv : vv};
        return out;
    };
    const SDL_Vertex centre = vertex(0, 0);
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        const float a0 = angles[i] * kPi / 180, a1 = angles[i + 1] * kPi / 180;
        auto edge = [](float a, float& x, float& y) {
            x = std::sin(a);
            y = -std::cos(a);  // clockwise on screen from the top
            // Dividing by the larger part moves the point from the circle out to the square: 30
            // degrees gives (0.5, -0.87), then (0.58, -1). The larger part is at least 0.7, so
            // this never divides by zero.
            const float m = std::max(std::fabs(x), std::fabs(y));
            x /= m;
            y /= m;
        };
        float ax, ay, bx, by;
        edge(a0, ax, ay);
        edge(a1, bx, by);
        v.push_back(centre);
        v.push_back(vertex(ax, ay));
        v.push_back(vertex(bx, by));
    }
    // Without an index list every three vertices make one triangle, which is why the centre is
    // repeated.
    if (!v.empty()) SDL_RenderGeometry(renderer_, t.tex, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

void SdlPainter::drawRect(const DrawItem& d) {
    const SDL_Color c = color(d.color);
    if (d.rotDeg == 0) {
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        const SDL_FRect r{d.cx - d.w / 2, d.cy - d.h / 2, d.w, d.h};
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }
    // SDL's rectangle fill cannot turn, so a turned one is drawn as two triangles that share the
    // diagonal from corner 0 to corner 2.
    const Frame f(d.cx, d.cy, d.rotDeg);
    const SDL_FPoint p[4] = {f.at(-d.w / 2, -d.h / 2), f.at(d.w / 2, -d.h / 2), f.at(d.w / 2, d.h / 2), f.at(-d.w / 2, d.h / 2)};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {p[i], c, {0, 0}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
}

void SdlPainter::drawText(const DrawItem& d) {
    const Texture* t = cache_.text(d.text, d.bold, d.fontPx);
    if (!t || !t->tex) return;
    // The texture may have been made at another font size: asked for 24 with one of 32, k is 0.75
    // and 200 pixels of width become 150.
    const float k = d.fontPx / t->px;
    const float tw = static_cast<float>(t->w) * k, th = static_cast<float>(t->h) * k;
    // With d.w 300 and tw 150 the text starts at -150 when aligned left, -75 when centred and 0
    // when aligned right. Text wider than the box is not shrunk and runs over.
    const float left = d.align < 0 ? -d.w / 2 : d.align > 0 ? d.w / 2 - tw : -tw / 2;
    const SDL_Color c = color(d.color);
    // The cache is asked by text, weight and size alone, so the colour is put on here.
    SDL_SetTextureColorMod(t->tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t->tex, c.a);
    const SDL_FRect dst{d.cx + left, d.cy - th / 2, tw, th};
    copy(*t, SDL_Rect{0, 0, t->w, t->h}, dst, d.rotDeg, SDL_FPoint{-left, th / 2}, SDL_FLIP_NONE);
}

}  // namespace tr
