#pragma once
// Textures for one SDL renderer: SVG art rasterised at the size it is drawn, emoji glyphs, and text.
// Art stays for the life of the renderer (scene loads reuse it); text is a small LRU because counters and
// timers make a new string every second.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

namespace tr {

struct Texture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;  // texels
    float px = 0;      // text only: the font size it was rendered at
    bool opaque = false;  // no transparent texel: may be copied without blending
};

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Art ("items/x.svg" under assets/art, or "emoji:🧸") for drawing at drawW x drawH window pixels.
    // nullptr when the art is missing or broken (logged once per path).
    const Texture* image(const std::string& art, float drawW, float drawH);
    // Width / height of the art as authored; 0 when unknown or missing.
    float aspect(const std::string& art);
    // White text, to be tinted with the colour mod. nullptr for empty text or when no font could be opened.
    const Texture* text(const std::string& utf8, bool bold, float fontPx);
    // A soft light rounded rectangle drawn in place of missing art.
    const Texture* placeholder();

    // Marks a new frame: art used in the current frame is never evicted.
    void beginFrame() { ++frame_; }
    // Drops every texture (the renderer lost them, e.g. on a device reset).
    void clear();

    long rasterisedCount() const { return rasterised_; }
    std::size_t artTextures() const { return art_.size(); }
    std::size_t textTextures() const { return text_.size(); }

    // Raster size for a wanted size in pixels: a few steps per octave so that animated scale changes
    // reuse one raster.
    static int bucket(float px);
    static int textBucket(float px);

private:
    struct Source {
        bool failed = false;
        bool svg = false;
        std::string bytes;        // SVG text
        float natW = 0, natH = 0;  // authored size
        Texture fixed;            // emoji and bitmap art: one raster at its own size
    };
    struct ArtEntry {
        Texture t;
        std::uint64_t lastFrame = 0;
        std::size_t bytes = 0;
    };
    struct TextEntry {
        Texture t;
        std::size_t bytes = 0;
        std::list<std::string>::iterator pos;
    };

    Source& source(const std::string& art);
    void loadSource(const std::string& art, Source& s);
    SDL_Texture* upload(SDL_Surface* surface, bool* opaque = nullptr);  // frees the surface
    void trimArt();
    void trimText();
    TTF_Font* font(bool bold);
    TTF_Font* emojiFont();
    void fail(const std::string& art, Source& s, const std::string& why);

    SDL_Renderer* renderer_;
    std::unordered_map<std::string, Source> sources_;
    std::unordered_map<std::string, ArtEntry> art_;  // key: art + '\n' + bucket
    std::size_t artBytes_ = 0;
    std::unordered_map<std::string, TextEntry> text_;
    std::list<std::string> textOrder_;  // most recent first
    std::size_t textBytes_ = 0;
    Texture placeholder_;
    TTF_Font* fonts_[2] = {nullptr, nullptr};
    bool fontTried_[2] = {false, false};
    TTF_Font* emoji_ = nullptr;
    bool emojiTried_ = false;
    std::uint64_t frame_ = 1;
    long rasterised_ = 0;
};

}  // namespace tr
