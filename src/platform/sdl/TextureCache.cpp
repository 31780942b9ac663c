/*
 * Turns art names and strings into pixel pictures, keeps them within byte budgets and hands out
 * pointers to them. A name goes through source(), which loads it once; an SVG is then drawn per
 * size by imageRaster(), or ahead of time on several threads by prepare(), while bitmaps and emoji
 * keep one fixed picture. Rasters hold a surface first and get an SDL texture only when
 * withTexture() is asked for one. From a raster, baked() makes a copy at the exact drawn size and
 * angle. The caches share the frame number frame_: art and baked copies used in the current frame
 * are not dropped, whereas text goes purely by order of use. Threads touch only the SVG text and
 * their own output; caches, log and renderer stay on the calling thread.
 */
#include "platform/sdl/TextureCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace tr {
namespace {

// Longest side of a whole raster; a bigger draw stretches it. A plan for a shown part may count on
// a full size four times this, as only the part is really drawn.
constexpr int kMaxRaster = 2048;
// Counts the SVG rasters in art_ only. Bitmaps and emoji live in their sources until clear() and
// are not part of this sum.
constexpr std::size_t kArtBudget = 96u << 20;    // bytes of art rasters before old art is dropped
constexpr std::size_t kBakedBudget = 64u << 20;  // bytes of exact-size rasters
constexpr std::size_t kTextBudget = 24u << 20;
constexpr std::size_t kTextMaxEntries = 400;
constexpr int kEmojiPt = 109;  // the only size the colour emoji bitmaps come in
// Budgets for one SVG picture, far above what our art uses (at most 35 KB, 3,200 numbers, 4 stops).
constexpr std::size_t kSvgBytes = 512u << 10;
constexpr std::size_t kSvgNumbers = 40000;
constexpr std::size_t kSvgStops = 256;
// The limit given to readPlainFile() for art files of either kind; SVG text must then also stay
// within the tighter kSvgBytes.
constexpr std::size_t kBitmapBytes = 16u << 20;

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Only `s` is lowered, so `suffix` must already be lower case: ".svg" matches "Chair.SVG", but
// ".SVG" would match nothing.
bool endsWithNoCase(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
    return true;
}

// Fonts ship with the game on phones; on the desktop the distribution's packages provide them.
std::string findFont(const std::string& file, const std::vector<std::string>& systemDirs, std::string* looked = nullptr) {
    // The first directory holding the file wins: the environment variable, then the game's own
    // assets, then the system. `looked` is filled only when nothing was found, for the warning.
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("TIDYROOMS_FONTS"); env && *env) dirs.emplace_back(env);
    dirs.push_back(assetPath("fonts"));
    dirs.insert(dirs.end(), systemDirs.begin(), systemDirs.end());
    std::error_code ec;
    for (const auto& d : dirs) {
        const auto p = std::filesystem::path(d) / file;
        // With an error code the check does not throw, so a directory that cannot be read just
        // counts as not having the font.
        if (std::filesystem::exists(p, ec)) return p.string();
    }
    if (looked)
        for (const auto& d : dirs) *looked += (looked->empty() ? "" : ", ") + d;
    return {};
}

// Authored size from the <svg> tag: width/height, else the viewBox. Used for the aspect before rasterising.
bool svgSize(const std::string& text, float& w, float& h) {
    // On false, `w` and `h` may already have been written, so callers must go by the result and
    // not by the values.
    const auto start = text.find("<svg");
    if (start == std::string::npos) return false;
    const auto end = text.find('>', start);
    const std::string tag = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    auto attr = [&](const char* name) -> std::string {
        const std::string key = std::string(name) + "=";
        for (std::size_t at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
            // White space must stand before the name; otherwise "stroke-width=" would be taken for
            // "width=".
            const bool boundary = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
            const std::size_t q = at + key.size();
            if (!boundary || q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) continue;
            const auto close = tag.find(tag[q], q + 1);
            if (close == std::string::npos) return {};
            return tag.substr(q + 1, close - q - 1);
        }
        return {};
    };
    auto number = [](const std::string& s, float& out) {
        // A percentage says nothing about the picture's own size, so it falls through to the
        // viewBox. Otherwise the leading number counts: "64px" gives 64.
        if (s.empty() || s.find('%') != std::string::npos) return false;
        char* e = nullptr;
        out = std::strtof(s.c_str(), &e);
        return e != s.c_str() && out > 0;
    };
    if (number(attr("width"), w) && number(attr("height"), h)) return true;
    std::istringstream vb(attr("viewBox"));
    float x = 0, y = 0;
    if (vb >> x >> y >> w >> h) {
        if (w > 0 && h > 0) return true;
    }
    return false;
}

// The same picture cut to the rows [r0, r0 + rows) of its raster at `scale` pixels per unit, as SVG text:
// the <svg> tag's size and viewBox are rewritten so that the strip's pixels sample exactly where the whole
// raster's would. Empty when the tag is not one this can rewrite.
std::string svgRegion(const std::string& text, float natW, float natH, float scale, double xUser, double wUser, int r0,
                      int rows) {
    const auto start = text.find("<svg");
    if (start == std::string::npos) return {};
    const auto end = text.find('>', start);
    if (end == std::string::npos) return {};
    // Holds the attributes only, without "<svg" and without the closing bracket, which comes back
    // with text.substr(end) at the end.
    std::string tag = text.substr(start + 4, end - start - 4);
    float vbx = 0, vby = 0, vbw = natW, vbh = natH;
    // Removes one attribute and gives its value.
    auto take = [&](const char* name) -> std::optional<std::string> {
        // Found by the same rules as in svgSize(), but also cut out of the tag: the new values are
        // written in front of what is left, and an attribute given twice is not valid XML.
        const std::string key = std::string(name) + "=";
        for (std::size_t at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
            const bool boundary = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
            const std::size_t q = at + key.size();
            if (!boundary || q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) continue;
            const auto close = tag.find(tag[q], q + 1);
            if (close == std::string::npos) return std::nullopt;
            std::string v = tag.substr(q + 1, close - q - 1);
            tag.erase(at, close + 1 - at);
            return v;
        }
        return std::nullopt;
    };
    // A missing size, a bare number or px keeps one user unit equal to one unit of natW and natH.
    // With another unit the arithmetic below would not hold, so the region is refused.
    auto plainLength = [](const std::optional<std::string>& v) {
        if (!v) return true;
        char* e = nullptr;
        std::strtof(v->c_str(), &e);
        const std::string unit(e ? e : "");
        return unit.empty() || unit == "px";
    };
    const auto w = take("width"), h = take("height");
    if (!plainLength(w) || !plainLength(h)) return {};
    // Without a viewBox the defaults above stand: origin 0, 0 and the natural size. A comma is
    // accepted only directly after a number; a box that cannot be read or has no area gives an
    // empty result.
    if (const auto vb = take("viewBox")) {
        std::istringstream in(*vb);
        char sep = 0;
        if (!(in >> vbx)) return {};
        if (in.peek() == ',') in >> sep;
        if (!(in >> vby)) return {};
        if (in.peek() == ',') in >> sep;
        if (!(in >> vbw)) return {};
        if (in.peek() == ',') in >> sep;
        if (!(in >> vbh) || vbw <= 0 || vbh <= 0) return {};
    }
    // Removed because the new head sets it to "none", so that both axes stretch independently and
    // the strip fills its pixels exactly.
    take("preserveAspectRatio");
    // Example: natH 100, viewBox "0 0 50 50", scale 2, r0 64, rows 32. unitsY is 0.5, so y0 is 64
    // / 2 * 0.5 = 16, hUser is 16 and the viewBox is 8 high. Doubles keep neighbouring strips from
    // drifting apart.
    const double unitsY = static_cast<double>(vbh) / natH;  // viewBox units per user unit, down
    const double unitsX = static_cast<double>(vbw) / natW;
    const double y0 = vby + r0 / static_cast<double>(scale) * unitsY;
    const double hUser = rows / static_cast<double>(scale);
    char head[320];
    std::snprintf(head, sizeof head,
                  " width=\"%.9g\" height=\"%.9g\" viewBox=\"%.9g %.9g %.9g %.9g\" preserveAspectRatio=\"none\"", wUser, hUser,
                  vbx + xUser * unitsX, y0, wUser * unitsX, hUser * unitsY);
    return text.substr(0, start) + "<svg" + head + tag + text.substr(end);
}

// The rows [r0, r0 + rows) of the whole width.
std::string svgStrip(const std::string& text, float natW, float natH, float scale, int r0, int rows) {
    return svgRegion(text, natW, natH, scale, 0, natW, r0, rows);
}

// Drops the variation selectors: without shaping they would come out as empty boxes.
std::string plainEmoji(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        // The selectors U+FE0F and U+FE0E are the bytes EF B8 8F and EF B8 8E in UTF-8. A heart
        // stored as E2 9D A4 EF B8 8F comes out as E2 9D A4.
        if (i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xEF && static_cast<unsigned char>(s[i + 1]) == 0xB8 &&
            (static_cast<unsigned char>(s[i + 2]) == 0x8F || static_cast<unsigned char>(s[i + 2]) == 0x8E)) {
            i += 3;
            continue;
        }
        out += s[i++];
    }
    return out;
}

// Room pictures cover the screen; copying them without blending is much cheaper on the software renderer.
bool fullyOpaque(SDL_Surface* s) {
    // A format without an alpha channel cannot be see-through, so no pixel needs reading.
    if (!s->format->Amask) return true;
    // Pixels that cannot be read directly as 32-bit words are reported as not opaque. That answer
    // costs only speed, while a wrong true would draw clear pixels solid.
    if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
    const Uint32 mask = s->format->Amask;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & mask) != mask) return false;
    }
    return true;
}

// Colour lanes back from "times alpha" to plain, as pictures are stored (a turn is drawn onto transparency).
void unpremultiply(Uint32* px, std::size_t n, int ash) {
    for (std::size_t i = 0; i < n; ++i) {
        const Uint32 v = px[i];
        const Uint32 a = (v >> ash) & 0xff;
        // Alpha 0 has no colour to recover and would divide by zero; at 255 both forms are equal.
        if (a == 0 || a == 255) continue;
        Uint32 out = a << ash;
        for (int shift = 0; shift < 32; shift += 8) {
            if (shift == ash) continue;
            const Uint32 c = (v >> shift) & 0xff;
            // Rounded division: alpha 128 with a stored 64 gives (64 * 255 + 64) / 128 = 128. The
            // cap catches a lane that rounding left above its alpha, which would otherwise spill
            // into the next lane.
            out |= std::min<Uint32>(255, (c * 255 + a / 2) / a) << shift;
        }
        px[i] = out;
    }
}

}  // namespace

// The renderer is borrowed and must outlive the cache, since clear() destroys textures that belong
// to it. Surfaces are converted to `format` on the way in.
TextureCache::TextureCache(SDL_Renderer* renderer, Uint32 format)
    : renderer_(renderer), format_(format), bakedCap_(kBakedBudget) {}

// Fonts are closed here and not in clear(), so they survive a clearing. The font library must
// still be running at this point.
TextureCache::~TextureCache() {
    clear();
    for (auto*& f : fonts_)
        if (f) TTF_CloseFont(f);
    if (emoji_) TTF_CloseFont(emoji_);
}

// The two flips share one number. Going through unsigned keeps a negative pivot from being
// sign-extended over the upper half of the hash.
std::size_t TextureCache::BakeHash::operator()(const BakeKey& k) const {
    std::size_t h = std::hash<std::uint64_t>()(k.serial);
    for (int v : {k.sx, k.sy, k.sw, k.sh, k.w, k.h, k.angle, k.pivotX, k.pivotY, (k.flipX ? 1 : 0) | (k.flipY ? 2 : 0)})
        h = h * 1000003u ^ static_cast<std::size_t>(static_cast<unsigned>(v));
    return h;
}

// Nulling the pointers makes a second release harmless. Size, share and serial are left as they
// were.
void TextureCache::release(Texture& t) {
    if (t.tex) SDL_DestroyTexture(t.tex);
    if (t.surf) SDL_FreeSurface(t.surf);
    t.tex = nullptr;
    t.surf = nullptr;
}

// Takes over `surface` whatever the result: it ends up in `out` or is freed. What `out` held
// before is not released, so callers pass an empty Texture.
bool TextureCache::adopt(SDL_Surface* surface, Texture& out, bool checkOpaque) {
    if (!surface) return false;
    if (surface->format->format != format_) {
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(surface, format_, 0);
        SDL_FreeSurface(surface);
        if (!conv) return false;
        surface = conv;
    }
    out.surf = surface;
    out.w = surface->w;
    out.h = surface->h;
    out.opaque = checkOpaque && fullyOpaque(surface);
    // A fresh number for each adopted picture. Baked copies are keyed by it, so a raster made
    // again after being dropped cannot match copies of its predecessor.
    out.serial = ++serials_;
    return true;
}

// Uploads on first use, which lets rasters be stored without touching the renderer. If the upload
// fails, the texture stays null and the next call tries again.
const Texture* TextureCache::withTexture(const Texture* t) {
    if (!t || t->tex) return t;
    if (!t->surf) return nullptr;
    auto* m = const_cast<Texture*>(t);
    m->tex = SDL_CreateTextureFromSurface(renderer_, m->surf);
    if (!m->tex) return nullptr;
    SDL_SetTextureBlendMode(m->tex, SDL_BLENDMODE_BLEND);
    return t;
}

// Finds the box around a w×h picture turned counter-clockwise about the pivot, relative to its
// unturned top left corner. Example: 100×40 turned by 90 about (50, 20) spans roughly x 30 to 70
// and y -30 to 70, which with the margin makes a box of about 44×104 at (28, -32).
void TextureCache::turnedLayout(int w, int h, float deg, float pivotX, float pivotY, SDL_Rect& box) {
    const float r = deg * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {float(w), 0.0f}, {0.0f, float(h)}, {float(w), float(h)}}) {
        const float dx = x - pivotX, dy = y - pivotY;
        const float sx = pivotX + dx * c + dy * s, sy = pivotY - dx * s + dy * c;
        x0 = std::min(x0, sx);
        y0 = std::min(y0, sy);
        x1 = std::max(x1, sx);
        y1 = std::max(y1, sy);
    }
    // Two spare pixels on each side leave room for edge pixels that land just past the exact
    // corners.
    box.x = static_cast<int>(std::floor(x0)) - 2;
    box.y = static_cast<int>(std::floor(y0)) - 2;
    box.w = static_cast<int>(std::ceil(x1)) + 2 - box.x;
    box.h = static_cast<int>(std::ceil(y1)) + 2 - box.y;
}

// Must round the way baked() rounds for its key; otherwise a stored picture would show a different
// angle than the one it is found under.
float TextureCache::stepAngle(float deg) { return static_cast<float>(std::lround(deg / kAngleStep)) * kAngleStep; }

// Returns a stored copy of the `src` part of the raster, scaled to w×h, then flipped and turned.
// Null means empty sizes or a failed step; failures are not remembered. The copy stays in the
// cache at least as long as frame_ does not move on, unless clear() is called.
const Baked* TextureCache::baked(const Texture& raster, const SDL_Rect& src, int w, int h, float deg, bool flipX, bool flipY,
                                 float pivotX, float pivotY) {
    if (!raster.surf || w <= 0 || h <= 0 || src.w <= 0 || src.h <= 0) return nullptr;
    const int steps = static_cast<int>(std::lround(360.0f / kAngleStep));
    // The angle becomes a step number from 0 to steps - 1, so a full turn equals none and -3 steps
    // equals steps - 3.
    int angle = static_cast<int>(std::lround(deg / kAngleStep)) % steps;
    if (angle < 0) angle += steps;
    const bool turned = angle != 0 || flipX || flipY;
    // The pivot has no effect on a picture that is not turned; zeroing it lets such draws share
    // one entry wherever their pivot lies.
    if (!turned) pivotX = pivotY = 0;
    // Pivots are compared in 64ths of a pixel: 10.5 becomes 672. Closer pivots share a picture.
    const BakeKey key{raster.serial,
                      src.x,
                      src.y,
                      src.w,
                      src.h,
                      w,
                      h,
                      angle,
                      static_cast<int>(std::lround(pivotX * 64)),
                      static_cast<int>(std::lround(pivotY * 64)),
                      flipX,
                      flipY};
    if (auto it = baked_.find(key); it != baked_.end()) {
        it->second.lastFrame = frame_;
        // Splicing moves the list node to the front without copying it, so the stored `pos` stays
        // valid.
        bakedOrder_.splice(bakedOrder_.begin(), bakedOrder_, it->second.pos);
        ++bakedHits_;
        return &it->second.b;
    }
    SDL_Surface* out =
        turned ? turnWithRenderer(raster, src, w, h, stepAngle(deg), flipX, flipY, pivotX, pivotY) : stretch(raster, src, w, h);
    if (!out) return nullptr;
    BakeEntry e;
    if (turned) {
        SDL_Rect box;
        // The same arguments as inside turnWithRenderer(), which makes its surface the size of
        // this box. The offsets say where that surface's corner lies relative to the unturned
        // rectangle, so the two calls must be changed together.
        turnedLayout(w, h, stepAngle(deg), pivotX, pivotY, box);
        e.b.offX = box.x;
        e.b.offY = box.y;
    }
    e.b.w = out->w;
    e.b.h = out->h;
    // A turned or flipped copy has the clear margin of turnedLayout() around it, so it has to be
    // blended even if the raster is solid.
    e.b.opaque = raster.opaque && !turned;
    e.b.tex = SDL_CreateTextureFromSurface(renderer_, out);
    e.bytes = static_cast<std::size_t>(out->w) * static_cast<std::size_t>(out->h) * 4;
    SDL_FreeSurface(out);
    if (!e.b.tex) return nullptr;
    SDL_SetTextureBlendMode(e.b.tex, SDL_BLENDMODE_BLEND);
    e.lastFrame = frame_;
    // The front of the list is the most recently used key; the entry keeps its position so that a
    // later hit can move it.
    bakedOrder_.push_front(key);
    e.pos = bakedOrder_.begin();
    bakedBytes_ += e.bytes;
    ++bakedMade_;
    auto& stored = baked_.emplace(key, e).first->second;
    // Cannot drop the entry just added, as its lastFrame is the current frame, so `stored` is
    // still good afterwards.
    trimBaked();
    return &stored.b;
}

// The caller owns the returned surface.
SDL_Surface* TextureCache::stretch(const Texture& raster, const SDL_Rect& src, int w, int h) {
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format_);
    if (!scaled) return nullptr;
    SDL_Rect from = src;
    int rc = 0;
    // Copies alpha as it is instead of blending onto the empty target, which would alter the
    // half-clear edges. The raster's surface keeps this mode afterwards.
    SDL_SetSurfaceBlendMode(raster.surf, SDL_BLENDMODE_NONE);
    if (from.w == w && from.h == h) {
        rc = SDL_BlitSurface(raster.surf, &from, scaled, nullptr);
    } else {
        // The same linear stretch the software renderer uses for a scaled copy.
        rc = SDL_SoftStretchLinear(raster.surf, &from, scaled, nullptr);
        // The linear stretch refuses some pixel formats; the general scaled copy then takes over.
        if (rc != 0) rc = SDL_BlitScaled(raster.surf, &from, scaled, nullptr);
    }
    if (rc != 0) {
        SDL_FreeSurface(scaled);
        return nullptr;
    }
    return scaled;
}

SDL_Surface* TextureCache::turnWithRenderer(const Texture& raster, const SDL_Rect& src, int w, int h, float deg, bool flipX,
                                            bool flipY, float pivotX, float pivotY) {
    // The renderer's own turn, drawn onto transparency and read back: the same pixels a turned copy gives.
    const Texture* t = withTexture(&raster);
    if (!t || !t->tex) return nullptr;
    SDL_Rect box;
    turnedLayout(w, h, deg, pivotX, pivotY, box);
    // The scratch texture grows in each direction and shrinks only through clear(): a 200×50 box
    // followed by 100×120 leaves 200×120. If creating it fails, the pointer is null and the next
    // call tries again.
    if (!scratch_ || scratchW_ < box.w || scratchH_ < box.h) {
        if (scratch_) SDL_DestroyTexture(scratch_);
        scratchW_ = std::max(scratchW_, box.w);
        scratchH_ = std::max(scratchH_, box.h);
        scratch_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, scratchW_, scratchH_);
        if (!scratch_) return nullptr;
    }
    // This can run in the middle of a frame, so target and clip are remembered and put back. The
    // draw colour and its blend mode stay as set below.
    SDL_Texture* oldTarget = SDL_GetRenderTarget(renderer_);
    SDL_Rect oldClip{0, 0, 0, 0};
    const bool hadClip = SDL_RenderIsClipEnabled(renderer_);
    if (hadClip) SDL_RenderGetClipRect(renderer_, &oldClip);
    SDL_Surface* out = nullptr;
    if (SDL_SetRenderTarget(renderer_, scratch_) == 0) {
        const SDL_Rect area{0, 0, box.w, box.h};
        SDL_RenderSetClipRect(renderer_, &area);
        // With blending on, a fill of alpha 0 would change nothing and an earlier picture would
        // show through. Only the box is cleared, as the scratch texture may be larger.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderFillRect(renderer_, &area);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureBlendMode(t->tex, SDL_BLENDMODE_BLEND);
        // Tint and alpha stay on a texture between draws; left from an earlier one, they would be
        // baked into the copy for good.
        SDL_SetTextureColorMod(t->tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(t->tex, 255);
        // Shifts the drawing so that the box's corner falls on (0, 0). A flip without a turn has
        // its box at (-2, -2), so the picture starts at (2, 2).
        const SDL_FRect dst{static_cast<float>(-box.x), static_cast<float>(-box.y), static_cast<float>(w), static_cast<float>(h)};
        const SDL_FPoint pivot{pivotX, pivotY};
        const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        // SDL turns clockwise while the angles here run counter-clockwise, hence the minus sign.
        SDL_RenderCopyExF(renderer_, t->tex, &src, &dst, -deg, &pivot, static_cast<SDL_RendererFlip>(flip));
        out = SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, format_);
        // Has to happen while the scratch texture is still the target, because SDL reads from the
        // current one.
        if (out && SDL_RenderReadPixels(renderer_, &area, format_, out->pixels, out->pitch) != 0) {
            SDL_FreeSurface(out);
            out = nullptr;
        }
        // Blending onto transparency leaves the colours multiplied by alpha. Rows are converted
        // one at a time, since the pitch may be more than the visible width.
        if (out)
            for (int y = 0; y < out->h; ++y)
                unpremultiply(reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch),
                              static_cast<std::size_t>(out->w), out->format->Ashift);
    }
    SDL_SetRenderTarget(renderer_, oldTarget);
    SDL_RenderSetClipRect(renderer_, hadClip ? &oldClip : nullptr);
    return out;
}

void TextureCache::trimBaked() {
    // Least recently used first, never what this frame already drew.
    while (bakedBytes_ > bakedCap_ && !bakedOrder_.empty()) {
        auto it = baked_.find(bakedOrder_.back());
        // A key without an entry has nothing to free, so only the list is shortened.
        if (it == baked_.end()) {
            bakedOrder_.pop_back();
            continue;
        }
        // The list is in order of use, so once the last entry belongs to this frame, those before
        // it do too. The cap may thus be exceeded until the frame number moves on.
        if (it->second.lastFrame >= frame_) return;
        bakedOrder_.pop_back();
        SDL_DestroyTexture(it->second.b.tex);
        bakedBytes_ -= it->second.bytes;
        baked_.erase(it);
        ++bakedEvicted_;
    }
}

// Entries and bytes describe the present content and fall to zero with clear(); the counts of
// rasterising, baking, hits and evictions keep running through it.
CacheFigures TextureCache::figures() const {
    CacheFigures f;
    f.rasterised = rasterised_;
    f.baked = bakedMade_;
    f.bakedHits = bakedHits_;
    f.bakedEvicted = bakedEvicted_;
    f.bakedEntries = baked_.size();
    f.bakedBytes = bakedBytes_;
    f.bakedCap = bakedCap_;
    f.artEntries = art_.size();
    f.artBytes = artBytes_;
    f.textEntries = text_.size();
    f.textBytes = textBytes_;
    return f;
}

// Makes pointers handed out earlier invalid. Sources go as well, so art that had failed is read
// and tried again on its next use.
void TextureCache::clear() {
    for (auto& [k, e] : art_) release(e.t);
    art_.clear();
    artBytes_ = 0;
    for (auto& [k, s] : sources_) release(s.fixed);
    sources_.clear();
    for (auto& [k, e] : text_) release(e.t);
    text_.clear();
    textOrder_.clear();
    textBytes_ = 0;
    for (auto& [k, e] : baked_) SDL_DestroyTexture(e.b.tex);
    baked_.clear();
    if (scratch_) SDL_DestroyTexture(scratch_);
    scratch_ = nullptr;
    scratchW_ = scratchH_ = 0;
    bakedOrder_.clear();
    bakedBytes_ = 0;
    release(placeholder_);
    placeholder_ = {};
}

// Returns an empty string when the text is within bounds, else the end of a sentence that fail()
// begins with "it". The size is tested first, which also bounds the loop.
std::string TextureCache::svgOverBudget(const std::string& text) {
    if (text.size() > kSvgBytes) return "is larger than " + std::to_string(kSvgBytes >> 10) + " KiB";
    std::size_t numbers = 0, stops = 0;
    bool inNumber = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        if (digit && !inNumber) ++numbers;
        // A digit run with its decimal points counts once: "M10.5,20" holds two numbers. It is a
        // rough measure, as "1e5" counts as two and digits in colours count too.
        inNumber = digit || (inNumber && c == '.');
        if (c == '<' && text.compare(i, 5, "<stop") == 0) ++stops;
    }
    if (numbers > kSvgNumbers) return "holds more than " + std::to_string(kSvgNumbers) + " numbers";
    if (stops > kSvgStops) return "has more than " + std::to_string(kSvgStops) + " gradient stops";
    return "";
}

// Rounds up so that nearby sizes share one raster and a slowly growing picture is not redrawn each
// frame: 33 gives 64, 600 gives 640, 1100 gives 1152, and beyond 2048 it stays there.
int TextureCache::bucket(float px) {
    const int n = static_cast<int>(std::ceil(std::max(px, 1.0f)));
    const int step = n <= 512 ? 32 : n <= 1024 ? 64 : 128;
    return std::min(kMaxRaster, (n + step - 1) / step * step);
}

// Finer steps than for art, because small letters blur visibly when scaled: 30.2 gives 31, 50
// gives 52, 130 gives 136, and 512 is the most.
int TextureCache::textBucket(float px) {
    const int n = static_cast<int>(std::ceil(std::max(px, 1.0f)));
    const int step = n <= 48 ? 1 : n <= 128 ? 4 : 8;
    return std::min(512, (n + step - 1) / step * step);
}

// The mark lasts until clear(). Callers test it before working on the art, so a broken file is not
// read and reported anew in each frame.
void TextureCache::fail(const std::string& art, Source& s, const std::string& why, const std::string& detail) {
    s.failed = true;
    Log::warn("tidyrooms: " + why + " " + art + (detail.empty() ? "" : " (it " + detail + "); shown as missing"));
}

TTF_Font* TextureCache::font(bool bold) {
    const int i = bold ? 1 : 0;
    if (!fontTried_[i]) {
        // Set before trying, so a missing font is searched for and reported once and not for each
        // text.
        fontTried_[i] = true;
        const char* file = bold ? "Andika-Bold.ttf" : "Andika-Regular.ttf";
        std::string looked;
        const std::string path = findFont(file, {"/usr/share/fonts/truetype/andika"}, &looked);
        if (path.empty())
            Log::warn(std::string("tidyrooms: error: font ") + file + " not found (looked in " + looked +
                      "; install the fonts-sil-andika package or set TIDYROOMS_FONTS): texts are not drawn");
        else if (const std::string why = plainFileProblem(path); !why.empty())
            Log::warn("tidyrooms: error: font " + path + " " + why + ": texts are not drawn");
        else if (!(fonts_[i] = TTF_OpenFont(path.c_str(), 32)))
            Log::warn("tidyrooms: error: cannot open font " + path + " (" + TTF_GetError() + "): texts are not drawn");
    }
    return fonts_[i];
}

TTF_Font* TextureCache::emojiFont() {
    if (!emojiTried_) {
        // One try only, as with the text fonts. Without this font, emoji names end up as failed
        // sources.
        emojiTried_ = true;
        const std::string path = findFont("NotoColorEmoji.ttf", {"/usr/share/fonts/truetype/noto"});
        if (!path.empty() && plainFileProblem(path).empty()) emoji_ = TTF_OpenFont(path.c_str(), kEmojiPt);
        if (!emoji_) Log::warn("tidyrooms: cannot open the emoji font: emoji art shows placeholders");
    }
    return emoji_;
}

// Fills one source by kind. Emoji and bitmaps are drawn now into `fixed`; an SVG only has its text
// and natural size read, and its pixels follow in imageRaster() or prepare().
void TextureCache::loadSource(const std::string& art, Source& s) {
    if (startsWith(art, "emoji:")) {
        TTF_Font* f = emojiFont();
        if (!f) {
            // Marked directly and not through fail(), since emojiFont() has already logged the
            // cause.
            s.failed = true;
            return;
        }
        const std::string glyph = plainEmoji(art.substr(6));
        SDL_Surface* surf = glyph.empty() ? nullptr : TTF_RenderUTF8_Blended(f, glyph.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surf) return fail(art, s, "cannot draw emoji");
        ++rasterised_;
        if (!adopt(surf, s.fixed, false)) return fail(art, s, "cannot convert art");
        s.natW = static_cast<float>(s.fixed.w);
        s.natH = static_cast<float>(s.fixed.h);
        return;
    }
    const std::string path = assetPath("art/" + art);
    std::string why;
    // The exact words "is missing" from readPlainFile() choose the message, so changing them there
    // changes what is logged here.
    if (!readPlainFile(path, kBitmapBytes, s.bytes, why))
        return why == "is missing" ? fail(art, s, "missing art") : fail(art, s, "broken art", why);
    if (endsWithNoCase(art, ".svg")) {
        // The text stays in s.bytes for the life of the source, because each new size or part is
        // drawn from it again.
        s.svg = true;
        if (const std::string over = svgOverBudget(s.bytes); !over.empty()) {
            s.bytes.clear();
            return fail(art, s, "broken art", over);
        }
        // Our art declares its size on the <svg> tag. Without one the rasteriser is not asked: on such a file
        // it gives up and keeps a little memory each time.
        if (!svgSize(s.bytes, s.natW, s.natH)) {
            s.bytes.clear();
            return fail(art, s, "broken art");
        }
        return;
    }
    // Bitmap art: one texture at its own size.
    SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), static_cast<int>(s.bytes.size()));
    SDL_Surface* surf = rw ? IMG_Load_RW(rw, 1) : nullptr;
    // Only now may the bytes go: the stream read straight from them without a copy. The loader has
    // closed the stream itself.
    s.bytes.clear();
    if (!surf) return fail(art, s, "broken art");
    ++rasterised_;
    s.natW = static_cast<float>(surf->w);
    s.natH = static_cast<float>(surf->h);
    if (!adopt(surf, s.fixed, true)) fail(art, s, "cannot convert art");
}

// The entry is made before loading, so a failure is remembered like a success. prepare() holds
// pointers to sources while adding others, so the container must not move its elements.
TextureCache::Source& TextureCache::source(const std::string& art) {
    auto it = sources_.find(art);
    if (it != sources_.end()) return it->second;
    Source& s = sources_[art];
    // An empty name fails without a log line and without touching the disk.
    if (art.empty()) {
        s.failed = true;
        return s;
    }
    loadSource(art, s);
    return s;
}

// Width over height; 0 means the art has no usable size. The first call for a name loads it.
float TextureCache::aspect(const std::string& art) {
    const Source& s = source(art);
    if (s.failed || s.natW <= 0 || s.natH <= 0) return 0;
    return s.natW / s.natH;
}

std::string TextureCache::artKey(const std::string& art, const Source& s, float drawW, float drawH, Share part,
                                 RasterPlan& plan) {
    // Raster big enough to cover the drawn rect in both directions, bucketed on the long side.
    const float want = std::max(std::fabs(drawW) / s.natW, std::fabs(drawH) / s.natH);
    plan = RasterPlan{};
    plan.wide = s.natW >= s.natH;
    const float longSide = want * (plan.wide ? s.natW : s.natH);
    auto full = [&] {
        const float scale = static_cast<float>(plan.side) / (plan.wide ? s.natW : s.natH);
        plan.fullW = plan.wide ? plan.side : static_cast<int>(std::ceil(s.natW * scale));
        plan.fullH = plan.wide ? static_cast<int>(std::ceil(s.natH * scale)) : plan.side;
    };
    std::string key = art;
    key += '\n';
    if (!part.whole()) {
        // Only the shown part, at the drawn size: the whole could be bigger than a raster may be. Its edges
        // are on a grid, so a part that moves a little keeps its raster.
        constexpr int kGrid = 64, kMaxPart = 4096;
        // (A hair over a step from float rounding is still that step.)
        const int n = static_cast<int>(std::ceil(std::max(longSide - 0.05f, 1.0f)));
        // A long side of 2560.03 counts as 2560 and stays there; without the allowance it would be
        // 2561 and jump to 2688. The upper limit is 8192.
        plan.side = std::min(4 * kMaxRaster, (n + 127) / 128 * 128);
        full();
        // Left and top edges move outward to the grid below, right and bottom ones to the grid
        // above, so the part covers at least what was asked. In a width of 2560, shares 0.26 to
        // 0.61 become columns 640 to 1600.
        auto lo = [](float u, int size) { return std::clamp(static_cast<int>(std::floor(u * size / kGrid)) * kGrid, 0, size); };
        auto hi = [](float u, int size) { return std::clamp(static_cast<int>(std::ceil(u * size / kGrid)) * kGrid, 0, size); };
        plan.c0 = lo(part.u0, plan.fullW);
        plan.c1 = hi(part.u1, plan.fullW);
        plan.r0 = lo(part.v0, plan.fullH);
        plan.r1 = hi(part.v1, plan.fullH);
        // A part that is empty, too large in one direction or equal to the whole is dropped, and
        // the code below plans a whole raster instead.
        plan.part = plan.c1 - plan.c0 > 0 && plan.r1 - plan.r0 > 0 && plan.c1 - plan.c0 <= kMaxPart &&
                    plan.r1 - plan.r0 <= kMaxPart &&
                    !(plan.c0 == 0 && plan.r0 == 0 && plan.c1 == plan.fullW && plan.r1 == plan.fullH);
        if (plan.part) {
            // The edges belong in the key, since parts of the same full size differ only by them.
            // Whole rasters have just the side here and so do not match.
            key += std::to_string(plan.side) + '\n' + std::to_string(plan.c0) + ',' + std::to_string(plan.r0) + ',' +
                   std::to_string(plan.c1) + ',' + std::to_string(plan.r1);
            return key;
        }
    }
    plan.side = bucket(longSide);
    full();
    plan.c0 = plan.r0 = 0;
    plan.c1 = plan.fullW;
    plan.r1 = plan.fullH;
    plan.part = false;
    key += std::to_string(plan.side);
    return key;
}

Share TextureCache::shownShare(float cx, float cy, float drawW, float drawH, int winW, int winH) {
    const float w = std::fabs(drawW), h = std::fabs(drawH);
    const float W = static_cast<float>(winW), H = static_cast<float>(winH);
    if (w <= W && h <= H) return {};  // no bigger than the window: the whole picture, as it moves about
    const float x0 = cx - w / 2, y0 = cy - h / 2;
    // Example: a 2000×1000 picture centred at (1000, 500) in a 1000×500 window has its corner at
    // (0, 0), so the share is 0 to 0.5 both ways.
    Share p{std::clamp(-x0 / w, 0.0f, 1.0f), std::clamp(-y0 / h, 0.0f, 1.0f), std::clamp((W - x0) / w, 0.0f, 1.0f),
            std::clamp((H - y0) / h, 0.0f, 1.0f)};
    // Nothing of the picture is in the window, so there is no part to name.
    if (p.u1 <= p.u0 || p.v1 <= p.v0) return {};
    // Mostly shown: not worth a raster of its own.
    if ((p.u1 - p.u0) * (p.v1 - p.v0) > 0.85f) return {};
    return p;
}

// Records the share the raster really covers, grid margin included, which is wider than the one
// asked for. With natW 256 and side 2560 the scale is 10, so column 640 is 640 / 10 / 256 = 0.25.
// The natural size is used because fullW and fullH are rounded up.
void TextureCache::markShare(Texture& t, const Source& s, const RasterPlan& plan) {
    if (!plan.part) return;
    const float scale = static_cast<float>(plan.side) / (plan.wide ? s.natW : s.natH);
    t.u0 = static_cast<float>(plan.c0) / scale / s.natW;
    t.u1 = static_cast<float>(plan.c1) / scale / s.natW;
    t.v0 = static_cast<float>(plan.r0) / scale / s.natH;
    t.v1 = static_cast<float>(plan.r1) / scale / s.natH;
}

// `r0` counts from the top of the full raster, not of the part, so prepare() can ask for single
// bands. It changes nothing shared and may run on several threads; the caller owns the result.
SDL_Surface* TextureCache::rasteriseSvgRegion(const Source& s, const RasterPlan& plan, int r0, int rows) {
    const float scale = static_cast<float>(plan.side) / (plan.wide ? s.natW : s.natH);
    const int cols = plan.c1 - plan.c0;
    const std::string region = svgRegion(s.bytes, s.natW, s.natH, scale, plan.c0 / static_cast<double>(scale),
                                         cols / static_cast<double>(scale), r0, rows);
    if (region.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(region.data(), static_cast<int>(region.size()));
    SDL_Surface* surf = rw ? IMG_LoadSizedSVG_RW(rw, cols, rows) : nullptr;
    // The sized SVG loader leaves the stream open. The stream has no copy of `region`, which must
    // therefore live until here.
    if (rw) SDL_RWclose(rw);
    if (surf && (surf->w != cols || surf->h != rows)) {
        // The loader's own rounding can land a pixel off: the region is copied into the size asked for.
        SDL_Surface* exact = std::abs(surf->w - cols) <= 1 && std::abs(surf->h - rows) <= 1
                                 ? SDL_CreateRGBSurfaceWithFormat(0, cols, rows, 32, surf->format->format)
                                 : nullptr;
        if (exact) {
            // Plain copying keeps the alpha as drawn. If the loader came out a pixel short, the
            // last row or column stays clear; a larger difference counts as a failure.
            SDL_SetSurfaceBlendMode(surf, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(surf, nullptr, exact, nullptr);
        }
        SDL_FreeSurface(surf);
        surf = exact;
    }
    return surf;
}

// A side of 0 tells the loader to work it out from the picture's proportions, so only the long
// side is fixed.
SDL_Surface* TextureCache::rasteriseSvg(const std::string& bytes, int side, bool wide) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surf = rw ? IMG_LoadSizedSVG_RW(rw, wide ? side : 0, wide ? 0 : side) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (surf && (surf->w <= 0 || surf->h <= 0)) {
        SDL_FreeSurface(surf);
        surf = nullptr;
    }
    return surf;
}

// Takes over `surf`, and a null one marks the art as broken for all sizes. The key must not be in
// the cache yet: emplace would keep the old entry and the new surface would be lost.
Texture* TextureCache::storeArt(const std::string& art, Source& s, std::string key, SDL_Surface* surf) {
    if (!surf) {
        fail(art, s, "broken art");
        return nullptr;
    }
    ++rasterised_;
    ArtEntry e;
    e.bytes = static_cast<std::size_t>(surf->w) * static_cast<std::size_t>(surf->h) * 4;
    e.lastFrame = frame_;
    if (!adopt(surf, e.t, true)) {
        fail(art, s, "cannot convert art");
        return nullptr;
    }
    artBytes_ += e.bytes;
    auto& stored = art_.emplace(std::move(key), e).first->second;
    // Spares the new entry, which carries the current frame, so the pointer returned below still
    // stands.
    if (artBytes_ > kArtBudget) trimArt();
    return &stored.t;
}

const Texture* TextureCache::imageRaster(const std::string& art, float drawW, float drawH, Share part) {
    Source& s = source(art);
    if (s.failed) return nullptr;
    // Bitmaps and emoji have one raster, whatever size or part is asked for.
    if (!s.svg) return &s.fixed;
    RasterPlan plan;
    std::string key = artKey(art, s, drawW, drawH, part, plan);
    if (auto it = art_.find(key); it != art_.end()) {
        it->second.lastFrame = frame_;
        return &it->second.t;
    }
    const auto started = std::chrono::steady_clock::now();
    SDL_Surface* surf =
        plan.part ? rasteriseSvgRegion(s, plan, plan.r0, plan.r1 - plan.r0) : rasteriseSvg(s.bytes, plan.side, plan.wide);
    Texture* t = storeArt(art, s, std::move(key), surf);
    if (t) {
        markShare(*t, s, plan);
        overTime(art, s, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    // Art over its time budget is refused at once, though its raster was stored and goes later by
    // the usual trimming.
    return s.failed ? nullptr : t;
}

SDL_Surface* TextureCache::rasteriseSvgStrip(const Source& s, int side, bool wide, int r0, int rows, int fullW) {
    const float scale = static_cast<float>(side) / (wide ? s.natW : s.natH);
    const std::string strip = svgStrip(s.bytes, s.natW, s.natH, scale, r0, rows);
    if (strip.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(strip.data(), static_cast<int>(strip.size()));
    SDL_Surface* surf = rw ? IMG_LoadSizedSVG_RW(rw, fullW, rows) : nullptr;
    if (rw) SDL_RWclose(rw);
    // A band of another size would not line up with its neighbours, so it counts as failed and
    // prepare() draws the picture whole.
    if (surf && (surf->w != fullW || surf->h != rows)) {
        SDL_FreeSurface(surf);
        surf = nullptr;
    }
    return surf;
}

// Draws the SVG rasters that are missing, so that later imageRaster() calls with the same sizes
// find them by key. Jobs point at the names in `wanted`, which must stay unchanged until the
// return.
void TextureCache::prepare(const std::vector<ArtRequest>& wanted) {
    struct Job {
        const std::string* art;
        Source* source;
        std::string key;
        RasterPlan plan;
        SDL_Surface* out = nullptr;
    };
    std::vector<Job> jobs;
    for (const ArtRequest& r : wanted) {
        Source& s = source(r.art);
        if (s.failed || !s.svg) continue;
        Job j{&r.art, &s, {}, {}};
        j.key = artKey(r.art, s, r.w, r.h, r.part, j.plan);
        if (art_.count(j.key)) continue;
        // Two requests can round to the same key; a second surface for it would be drawn for
        // nothing and lost in storeArt().
        if (std::any_of(jobs.begin(), jobs.end(), [&](const Job& o) { return o.key == j.key; })) continue;
        jobs.push_back(std::move(j));
    }
    if (jobs.empty()) return;
    // The system may report 0 when it does not know the number of cores, hence the lower limit.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // A big picture (a room's background) is cut into bands rasterised side by side, so it is not the one
    // thing the frame waits for.
    struct Task {
        std::size_t job;
        int r0 = 0, rows = 0;  // rows == 0: the whole picture
        SDL_Surface* out = nullptr;
        double seconds = 0;
    };
    std::vector<Task> tasks;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const RasterPlan& sp = jobs[i].plan;
        const int cols = sp.c1 - sp.c0, height = sp.r1 - sp.r0;
        // Bands have about 128 rows at least and there are no more of them than threads. With 8
        // threads, 1024×600 pixels is above the threshold and gives 5 bands of 120 rows.
        const int bands = threads > 1 && cols * height >= 512 * 512 ? std::min<int>(threads, (height + 127) / 128) : 1;
        // A part always gets explicit rows, even as a single band, because rows == 0 stands for
        // the whole picture.
        if (bands <= 1 && !sp.part) {
            tasks.push_back({i});
            continue;
        }
        for (int b = 0; b < std::max(bands, 1); ++b) {
            // A band ends where the next begins, so no row is missed or drawn twice: 1000 rows in
            // 6 bands break at 166, 333, 500, 666 and 833.
            const int r0 = sp.r0 + height * b / std::max(bands, 1), r1 = sp.r0 + height * (b + 1) / std::max(bands, 1);
            tasks.push_back({i, r0, r1 - r0});
        }
    }
    // Each piece is rasterised on its own; what is stored, and in which order, does not depend on which
    // thread finished first.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The counter gives out each index once, so a task is written by one thread only. Jobs are
        // just read, and the vectors must not change while the threads run.
        for (std::size_t i; (i = next.fetch_add(1)) < tasks.size();) {
            Task& t = tasks[i];
            const Job& j = jobs[t.job];
            const auto started = std::chrono::steady_clock::now();
            t.out = t.rows == 0   ? rasteriseSvg(j.source->bytes, j.plan.side, j.plan.wide)
                    : j.plan.part ? rasteriseSvgRegion(*j.source, j.plan, t.r0, t.rows)
                                  : rasteriseSvgStrip(*j.source, j.plan.side, j.plan.wide, t.r0, t.rows, j.plan.fullW);
            t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        }
    };
    const unsigned used = std::min<unsigned>(static_cast<unsigned>(tasks.size()), threads);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does its share through work() below.
    for (unsigned t = 1; t < used; ++t) pool.emplace_back(work);
    work();
    // The results may be read only after the joins, which also make the threads' writes visible
    // here.
    for (auto& t : pool) t.join();
    for (std::size_t ti = 0; ti < tasks.size();) {
        Job& j = jobs[tasks[ti].job];
        if (tasks[ti].rows == 0) {
            j.out = tasks[ti++].out;
            continue;
        }
        // Bands back into one picture; if any band failed, the picture is rasterised whole instead.
        const std::size_t job = tasks[ti].job;
        const RasterPlan& sp = j.plan;
        bool ok = true;
        std::size_t end = ti;
        // Relies on a job's bands standing next to each other in order, as they were pushed above.
        for (; end < tasks.size() && tasks[end].job == job; ++end) ok = ok && tasks[end].out != nullptr;
        SDL_Surface* whole =
            ok ? SDL_CreateRGBSurfaceWithFormat(0, sp.c1 - sp.c0, sp.r1 - sp.r0, 32, tasks[ti].out->format->format) : nullptr;
        for (std::size_t k = ti; k < end; ++k) {
            if (whole) {
                const SDL_Surface* band = tasks[k].out;
                // Copied by rows because the two pitches can differ. Band rows count from the full
                // raster, so the part's first row is taken off. Four bytes per pixel are assumed.
                for (int y = 0; y < band->h; ++y)
                    std::memcpy(static_cast<Uint8*>(whole->pixels) + (tasks[k].r0 - sp.r0 + y) * whole->pitch,
                                static_cast<const Uint8*>(band->pixels) + y * band->pitch, static_cast<std::size_t>(band->w) * 4);
            }
            // Bands are freed whether or not they were joined; after a failure the good ones are
            // of no more use.
            if (tasks[k].out) SDL_FreeSurface(tasks[k].out);
        }
        if (!whole)
            whole = sp.part ? rasteriseSvgRegion(*j.source, sp, sp.r0, sp.r1 - sp.r0)
                            : rasteriseSvg(j.source->bytes, sp.side, sp.wide);
        j.out = whole;
        ti = end;
    }
    // Adds up work and not waiting time: five bands of 0.3 s side by side count as 1.5 s, so the
    // verdict depends less on the number of threads.
    std::vector<double> spent(jobs.size(), 0.0);
    for (const Task& t : tasks) spent[t.job] += t.seconds;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        Job& j = jobs[i];
        // Stored in the order of the requests. A null picture is passed on too, so that storeArt()
        // marks the art as broken.
        if (Texture* t = storeArt(*j.art, *j.source, std::move(j.key), j.out)) {
            markShare(*t, *j.source, j.plan);
            overTime(*j.art, *j.source, spent[i]);
        }
    }
}

void TextureCache::overTime(const std::string& art, Source& s, double seconds) {
    // Exactly the budget still passes.
    if (seconds <= slowSeconds_) return;
    char took[64];
    std::snprintf(took, sizeof took, "took %.1f s to draw, over the budget of %.1f s", seconds, slowSeconds_);
    fail(art, s, "broken art", took);
}

void TextureCache::trimArt() {
    // Oldest first, never what this frame already drew.
    while (artBytes_ > kArtBudget) {
        auto oldest = art_.end();
        // Art has no list in order of use, so each round searches the whole map for the smallest
        // frame number. If only this frame's art is left, the budget stays exceeded for now.
        for (auto it = art_.begin(); it != art_.end(); ++it)
            if (it->second.lastFrame < frame_ && (oldest == art_.end() || it->second.lastFrame < oldest->second.lastFrame))
                oldest = it;
        if (oldest == art_.end()) return;
        release(oldest->second.t);
        artBytes_ -= oldest->second.bytes;
        art_.erase(oldest);
    }
}

// The result is white, so a colour can be multiplied in when drawing and one raster can serve
// several colours. The pointer is good only until the next call, which may trim it.
const Texture* TextureCache::textRaster(const std::string& utf8, bool bold, float fontPx) {
    if (utf8.empty() || fontPx < 1) return nullptr;
    const int px = textBucket(fontPx);
    // Size and weight come first and the text last, as in "31b", a line break and then the text,
    // so line breaks inside the text cannot blur the key.
    std::string key = std::to_string(px);
    key += bold ? 'b' : 'r';
    key += '\n';
    key += utf8;
    if (auto it = text_.find(key); it != text_.end()) {
        textOrder_.splice(textOrder_.begin(), textOrder_, it->second.pos);
        return &it->second.t;
    }
    TTF_Font* f = font(bold);
    // One font object serves all sizes of a weight, so the size has to be set before each
    // rendering.
    if (!f || TTF_SetFontSize(f, px) != 0) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surf = nullptr;
    // The plain renderer does not break lines. A wrap width of 0 breaks only at the line breaks in
    // the text.
    if (utf8.find('\n') != std::string::npos) {
        TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
        surf = TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), white, 0);
    } else {
        surf = TTF_RenderUTF8_Blended(f, utf8.c_str(), white);
    }
    if (!surf) return nullptr;
    ++rasterised_;
    TextEntry e;
    e.bytes = static_cast<std::size_t>(surf->w) * static_cast<std::size_t>(surf->h) * 4;
    if (!adopt(surf, e.t, false)) return nullptr;
    // The size really rendered, which can be above the one asked for: 50 gives 52, and the drawing
    // has to scale by the ratio.
    e.t.px = static_cast<float>(px);
    textOrder_.push_front(key);
    e.pos = textOrder_.begin();
    textBytes_ += e.bytes;
    auto& stored = text_.emplace(std::move(key), e).first->second;
    trimText();
    return &stored.t;
}

void TextureCache::trimText() {
    // One entry always stays: the front one is the text just added, whose pointer textRaster() is
    // about to return, even if it is over the budget alone.
    while ((textBytes_ > kTextBudget || text_.size() > kTextMaxEntries) && textOrder_.size() > 1) {
        auto it = text_.find(textOrder_.back());
        textOrder_.pop_back();
        if (it == text_.end()) continue;
        release(it->second.t);
        textBytes_ -= it->second.bytes;
        text_.erase(it);
    }
}

const Texture* TextureCache::placeholderRaster() {
    if (placeholder_.surf) return &placeholder_;
    constexpr int n = 64;
    constexpr float radius = 14, inset = 2;
    // In this format the bytes lie as red, green, blue, alpha on any machine, so they can be
    // written singly; adopt() then converts.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Signed distance to a rounded square, for a soft edge.
            const float qx = std::fabs(x + 0.5f - n / 2.0f) - (n / 2.0f - inset - radius);
            const float qy = std::fabs(y + 0.5f - n / 2.0f) - (n / 2.0f - inset - radius);
            // The straight part ends 32 - 2 - 14 = 16 from the centre. Pixel (32, 32) has qx = qy
            // = -15.5 and lies 29.5 inside; pixel (0, 0) has 15.5 each and lies about 7.9 outside.
            const float out = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
            // Fades over one pixel across the edge: full from half a pixel inside, half on the
            // edge, nothing from half a pixel outside.
            const float cover = std::clamp(0.5f - out, 0.0f, 1.0f);
            Uint8* p = px + y * s->pitch + x * 4;
            p[0] = 236;
            p[1] = 232;
            p[2] = 240;
            p[3] = static_cast<Uint8>(std::lround(150 * cover));
        }
    return adopt(s, placeholder_, false) ? &placeholder_ : nullptr;
}

// Measures without a window or a cache. On failure it returns false with `w` and `h` at 0; an
// empty text is a success with the same zeros.
bool measureText(const std::string& utf8, bool bold, float fontPx, float& w, float& h) {
    w = h = 0;
    if (utf8.empty()) return true;
    // Its own font each time, inside its own start and stop of the font renderer: a window's stopping it
    // never leaves this one with a dead font.
    if (TTF_Init() != 0) return false;
    const std::string path = findFont(bold ? "Andika-Bold.ttf" : "Andika-Regular.ttf", {"/usr/share/fonts/truetype/andika"});
    // Measures at the size textRaster() would render and scales back below, so the result fits the
    // drawn raster.
    const int px = TextureCache::textBucket(fontPx);
    TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), px);
    bool ok = f != nullptr;
    int lines = 0, widest = 0;
    // Empty lines add height but no width, and a closing line break counts as one more line: "a"
    // with a break after it has two.
    for (std::size_t at = 0; ok && at <= utf8.size();) {
        const std::size_t end = std::min(utf8.find('\n', at), utf8.size());
        int lw = 0, lh = 0;
        if (end > at && TTF_SizeUTF8(f, utf8.substr(at, end - at).c_str(), &lw, &lh) != 0) ok = false;
        widest = std::max(widest, lw);
        ++lines;
        at = end + 1;
    }
    if (ok) {
        const float k = fontPx / static_cast<float>(px);
        w = static_cast<float>(widest) * k;
        // The spacing applies between lines and the last one adds its full height, so a single
        // line is just the font's height.
        h = static_cast<float>(TTF_FontLineSkip(f) * (lines - 1) + TTF_FontHeight(f)) * k;
    }
    // The font must be closed before its library is stopped.
    if (f) TTF_CloseFont(f);
    TTF_Quit();
    return ok;
}

}  // namespace tr
