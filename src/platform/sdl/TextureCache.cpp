#include "platform/sdl/TextureCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace tr {
namespace {

constexpr int kMaxRaster = 2048;
constexpr std::size_t kArtBudget = 256u << 20;   // bytes of art texels before old art is dropped
constexpr std::size_t kTextBudget = 24u << 20;
constexpr std::size_t kTextMaxEntries = 400;
constexpr int kEmojiPt = 109;  // the only size the colour emoji bitmaps come in

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

bool endsWithNoCase(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
    return true;
}

// Fonts ship with the game on phones; on the desktop the distribution's packages provide them.
std::string findFont(const std::string& file, const std::vector<std::string>& systemDirs,
                     std::string* looked = nullptr) {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("TIDYROOMS_FONTS"); env && *env) dirs.emplace_back(env);
    dirs.push_back(assetPath("fonts"));
    dirs.insert(dirs.end(), systemDirs.begin(), systemDirs.end());
    std::error_code ec;
    for (const auto& d : dirs) {
        const auto p = std::filesystem::path(d) / file;
        if (std::filesystem::exists(p, ec)) return p.string();
    }
    if (looked)
        for (const auto& d : dirs) *looked += (looked->empty() ? "" : ", ") + d;
    return {};
}

// Authored size from the <svg> tag: width/height, else the viewBox. Used for the aspect before rasterising.
bool svgSize(const std::string& text, float& w, float& h) {
    const auto start = text.find("<svg");
    if (start == std::string::npos) return false;
    const auto end = text.find('>', start);
    const std::string tag = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    auto attr = [&](const char* name) -> std::string {
        const std::string key = std::string(name) + "=";
        for (std::size_t at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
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

// Drops the variation selectors: without shaping they would come out as empty boxes.
std::string plainEmoji(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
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
    if (!s->format->Amask) return true;
    if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
    const Uint32 mask = s->format->Amask;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & mask) != mask) return false;
    }
    return true;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

TextureCache::~TextureCache() {
    clear();
    for (auto*& f : fonts_)
        if (f) TTF_CloseFont(f);
    if (emoji_) TTF_CloseFont(emoji_);
}

void TextureCache::clear() {
    for (auto& [k, e] : art_) SDL_DestroyTexture(e.t.tex);
    art_.clear();
    artBytes_ = 0;
    for (auto& [k, s] : sources_)
        if (s.fixed.tex) SDL_DestroyTexture(s.fixed.tex);
    sources_.clear();
    for (auto& [k, e] : text_) SDL_DestroyTexture(e.t.tex);
    text_.clear();
    textOrder_.clear();
    textBytes_ = 0;
    if (placeholder_.tex) SDL_DestroyTexture(placeholder_.tex);
    placeholder_ = {};
}

int TextureCache::bucket(float px) {
    const int n = static_cast<int>(std::ceil(std::max(px, 1.0f)));
    const int step = n <= 512 ? 32 : n <= 1024 ? 64 : 128;
    return std::min(kMaxRaster, (n + step - 1) / step * step);
}

int TextureCache::textBucket(float px) {
    const int n = static_cast<int>(std::ceil(std::max(px, 1.0f)));
    const int step = n <= 48 ? 1 : n <= 128 ? 4 : 8;
    return std::min(512, (n + step - 1) / step * step);
}

SDL_Texture* TextureCache::upload(SDL_Surface* surface, bool* opaque) {
    if (opaque) *opaque = fullyOpaque(surface);
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

void TextureCache::fail(const std::string& art, Source& s, const std::string& why) {
    s.failed = true;
    Log::warn("tidyrooms: " + why + " " + art);
}

TTF_Font* TextureCache::font(bool bold) {
    const int i = bold ? 1 : 0;
    if (!fontTried_[i]) {
        fontTried_[i] = true;
        const char* file = bold ? "Andika-Bold.ttf" : "Andika-Regular.ttf";
        std::string looked;
        const std::string path = findFont(file, {"/usr/share/fonts/truetype/andika"}, &looked);
        if (path.empty())
            Log::warn(std::string("tidyrooms: error: font ") + file + " not found (looked in " + looked +
                      "; install the fonts-sil-andika package or set TIDYROOMS_FONTS): texts are not drawn");
        else if (!(fonts_[i] = TTF_OpenFont(path.c_str(), 32)))
            Log::warn("tidyrooms: error: cannot open font " + path + " (" + TTF_GetError() + "): texts are not drawn");
    }
    return fonts_[i];
}

TTF_Font* TextureCache::emojiFont() {
    if (!emojiTried_) {
        emojiTried_ = true;
        const std::string path = findFont("NotoColorEmoji.ttf", {"/usr/share/fonts/truetype/noto"});
        if (!path.empty()) emoji_ = TTF_OpenFont(path.c_str(), kEmojiPt);
        if (!emoji_) Log::warn("tidyrooms: cannot open the emoji font: emoji art shows placeholders");
    }
    return emoji_;
}

void TextureCache::loadSource(const std::string& art, Source& s) {
    if (startsWith(art, "emoji:")) {
        TTF_Font* f = emojiFont();
        if (!f) {
            s.failed = true;
            return;
        }
        const std::string glyph = plainEmoji(art.substr(6));
        SDL_Surface* surf = glyph.empty() ? nullptr : TTF_RenderUTF8_Blended(f, glyph.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surf) return fail(art, s, "cannot draw emoji");
        ++rasterised_;
        s.fixed.w = surf->w;
        s.fixed.h = surf->h;
        s.fixed.tex = upload(surf);
        if (!s.fixed.tex) return fail(art, s, "cannot upload art");
        s.natW = static_cast<float>(s.fixed.w);
        s.natH = static_cast<float>(s.fixed.h);
        return;
    }
    const std::string path = assetPath("art/" + art);
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(art, s, "missing art");
    std::ostringstream buf;
    buf << in.rdbuf();
    s.bytes = buf.str();
    if (endsWithNoCase(art, ".svg")) {
        s.svg = true;
        if (!svgSize(s.bytes, s.natW, s.natH)) {
            // No usable size in the tag: let the rasteriser tell us.
            SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), static_cast<int>(s.bytes.size()));
            SDL_Surface* probe = rw ? IMG_LoadSizedSVG_RW(rw, 0, 0) : nullptr;
            if (rw) SDL_RWclose(rw);
            if (!probe || probe->w <= 0 || probe->h <= 0) {
                if (probe) SDL_FreeSurface(probe);
                s.bytes.clear();
                return fail(art, s, "broken art");
            }
            s.natW = static_cast<float>(probe->w);
            s.natH = static_cast<float>(probe->h);
            SDL_FreeSurface(probe);
        }
        return;
    }
    // Bitmap art: one texture at its own size.
    SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), static_cast<int>(s.bytes.size()));
    SDL_Surface* surf = rw ? IMG_Load_RW(rw, 1) : nullptr;
    s.bytes.clear();
    if (!surf) return fail(art, s, "broken art");
    ++rasterised_;
    s.fixed.w = surf->w;
    s.fixed.h = surf->h;
    s.natW = static_cast<float>(surf->w);
    s.natH = static_cast<float>(surf->h);
    s.fixed.tex = upload(surf, &s.fixed.opaque);
    if (!s.fixed.tex) fail(art, s, "cannot upload art");
}

TextureCache::Source& TextureCache::source(const std::string& art) {
    auto it = sources_.find(art);
    if (it != sources_.end()) return it->second;
    Source& s = sources_[art];
    if (art.empty()) {
        s.failed = true;
        return s;
    }
    loadSource(art, s);
    return s;
}

float TextureCache::aspect(const std::string& art) {
    const Source& s = source(art);
    if (s.failed || s.natW <= 0 || s.natH <= 0) return 0;
    return s.natW / s.natH;
}

const Texture* TextureCache::image(const std::string& art, float drawW, float drawH) {
    Source& s = source(art);
    if (s.failed) return nullptr;
    if (!s.svg) return &s.fixed;

    // Raster big enough to cover the drawn rect in both directions, bucketed on the long side.
    const float scale = std::max(std::fabs(drawW) / s.natW, std::fabs(drawH) / s.natH);
    const bool wide = s.natW >= s.natH;
    const int b = bucket(scale * (wide ? s.natW : s.natH));
    std::string key = art;
    key += '\n';
    key += std::to_string(b);
    if (auto it = art_.find(key); it != art_.end()) {
        it->second.lastFrame = frame_;
        return &it->second.t;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), static_cast<int>(s.bytes.size()));
    SDL_Surface* surf = rw ? IMG_LoadSizedSVG_RW(rw, wide ? b : 0, wide ? 0 : b) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!surf || surf->w <= 0 || surf->h <= 0) {
        if (surf) SDL_FreeSurface(surf);
        fail(art, s, "broken art");
        return nullptr;
    }
    ++rasterised_;
    ArtEntry e;
    e.t.w = surf->w;
    e.t.h = surf->h;
    e.bytes = static_cast<std::size_t>(surf->w) * static_cast<std::size_t>(surf->h) * 4;
    e.lastFrame = frame_;
    e.t.tex = upload(surf, &e.t.opaque);
    if (!e.t.tex) {
        fail(art, s, "cannot upload art");
        return nullptr;
    }
    artBytes_ += e.bytes;
    auto& stored = art_.emplace(std::move(key), e).first->second;
    if (artBytes_ > kArtBudget) trimArt();
    return &stored.t;
}

void TextureCache::trimArt() {
    // Oldest first, never what this frame already drew.
    while (artBytes_ > kArtBudget) {
        auto oldest = art_.end();
        for (auto it = art_.begin(); it != art_.end(); ++it)
            if (it->second.lastFrame < frame_ && (oldest == art_.end() || it->second.lastFrame < oldest->second.lastFrame))
                oldest = it;
        if (oldest == art_.end()) return;
        SDL_DestroyTexture(oldest->second.t.tex);
        artBytes_ -= oldest->second.bytes;
        art_.erase(oldest);
    }
}

const Texture* TextureCache::text(const std::string& utf8, bool bold, float fontPx) {
    if (utf8.empty() || fontPx < 1) return nullptr;
    const int px = textBucket(fontPx);
    std::string key = std::to_string(px);
    key += bold ? 'b' : 'r';
    key += '\n';
    key += utf8;
    if (auto it = text_.find(key); it != text_.end()) {
        textOrder_.splice(textOrder_.begin(), textOrder_, it->second.pos);
        return &it->second.t;
    }
    TTF_Font* f = font(bold);
    if (!f || TTF_SetFontSize(f, px) != 0) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surf = nullptr;
    if (utf8.find('\n') != std::string::npos) {
        TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
        surf = TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), white, 0);
    } else {
        surf = TTF_RenderUTF8_Blended(f, utf8.c_str(), white);
    }
    if (!surf) return nullptr;
    ++rasterised_;
    TextEntry e;
    e.t.w = surf->w;
    e.t.h = surf->h;
    e.t.px = static_cast<float>(px);
    e.bytes = static_cast<std::size_t>(surf->w) * static_cast<std::size_t>(surf->h) * 4;
    e.t.tex = upload(surf);
    if (!e.t.tex) return nullptr;
    textOrder_.push_front(key);
    e.pos = textOrder_.begin();
    textBytes_ += e.bytes;
    auto& stored = text_.emplace(std::move(key), e).first->second;
    trimText();
    return &stored.t;
}

void TextureCache::trimText() {
    while ((textBytes_ > kTextBudget || text_.size() > kTextMaxEntries) && textOrder_.size() > 1) {
        auto it = text_.find(textOrder_.back());
        textOrder_.pop_back();
        if (it == text_.end()) continue;
        SDL_DestroyTexture(it->second.t.tex);
        textBytes_ -= it->second.bytes;
        text_.erase(it);
    }
}

const Texture* TextureCache::placeholder() {
    if (placeholder_.tex) return &placeholder_;
    constexpr int n = 64;
    constexpr float radius = 14, inset = 2;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Signed distance to a rounded square, for a soft edge.
            const float qx = std::fabs(x + 0.5f - n / 2.0f) - (n / 2.0f - inset - radius);
            const float qy = std::fabs(y + 0.5f - n / 2.0f) - (n / 2.0f - inset - radius);
            const float out = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
            const float cover = std::clamp(0.5f - out, 0.0f, 1.0f);
            Uint8* p = px + y * s->pitch + x * 4;
            p[0] = 236;
            p[1] = 232;
            p[2] = 240;
            p[3] = static_cast<Uint8>(std::lround(150 * cover));
        }
    placeholder_.w = placeholder_.h = n;
    placeholder_.tex = upload(s);
    return placeholder_.tex ? &placeholder_ : nullptr;
}

}  // namespace tr
