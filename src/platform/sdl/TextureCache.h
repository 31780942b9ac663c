#pragma once
// Pictures for one SDL renderer: SVG art rasterised at about the size it is drawn, emoji glyphs and text,
// each kept as a surface in the window's pixel format. Two ways to draw them:
//   - image()/text() give a texture of that raster, which the renderer scales and turns on every copy;
//   - baked() gives a raster made once at the exact drawn size, angle (in small steps) and flip, which is
//     copied 1:1, so a still item never goes through the renderer's stretching or rotation again.
// Everything is bounded: art and text by bytes and age, baked rasters least recently used out under a byte
// cap; what was used in the current frame is never dropped.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace tr {

struct Texture {
    SDL_Surface* surf = nullptr;  // the raster, in the cache's pixel format
    SDL_Texture* tex = nullptr;   // made from surf when first drawn through the renderer
    int w = 0, h = 0;             // texels
    float px = 0;                 // text only: the font size it was rendered at
    bool opaque = false;          // no transparent texel: may be copied without blending
    std::uint64_t serial = 0;     // tells rasters apart for the baked cache
    // The share of the picture the raster holds: all of it, or the part of a picture bigger than the
    // window that the window shows (a room's background with its bleed).
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    bool part() const { return u0 > 0 || v0 > 0 || u1 < 1 || v1 < 1; }
};

// A share of a picture, left, top, right, bottom, from 0 to 1.
struct Share {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    bool whole() const { return u0 <= 0 && v0 <= 0 && u1 >= 1 && v1 >= 1; }
};

// How one picture lands on screen 1:1: the raster and where its top-left corner goes.
struct Baked {
    SDL_Texture* tex = nullptr;
    int offX = 0, offY = 0;  // its top-left from the unturned picture's top-left
    int w = 0, h = 0;
    bool opaque = false;
};

struct CacheFigures {
    long rasterised = 0;  // SVG, emoji and text rasterisations
    long baked = 0;       // exact-size rasters made
    long bakedHits = 0;   // exact-size rasters reused
    long bakedEvicted = 0;
    std::size_t bakedEntries = 0, bakedBytes = 0, bakedCap = 0;
    std::size_t artEntries = 0, artBytes = 0;
    std::size_t textEntries = 0, textBytes = 0;
};

class TextureCache {
public:
    // `format`: the pixel format of the window, so copies need no conversion.
    TextureCache(SDL_Renderer* renderer, Uint32 format);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Art ("items/x.svg" under assets/art, or "emoji:🧸") for drawing at drawW x drawH window pixels.
    // nullptr when the art is missing or broken (logged once per path). The texture is made on demand.
    // `part`: only that share of it is wanted (see shownShare); the raster may hold a little more.
    const Texture* image(const std::string& art, float drawW, float drawH, Share part = {}) {
        return withTexture(imageRaster(art, drawW, drawH, part));
    }
    const Texture* imageRaster(const std::string& art, float drawW, float drawH, Share part = {});
    // The share of an unturned drawW x drawH picture centred at (cx, cy) that a winW x winH window shows,
    // when the picture is bigger than the window (a background with its bleed): rasterising only that keeps
    // such a picture's raster to about the window's size. The whole picture otherwise.
    static Share shownShare(float cx, float cy, float drawW, float drawH, int winW, int winH);
    // Rasterises, several at a time, the SVG art a frame is about to draw and does not have yet.
    struct ArtRequest {
        std::string art;
        float w, h;
        Share part = {};
    };
    void prepare(const std::vector<ArtRequest>& wanted);
    // Width / height of the art as authored; 0 when unknown or missing.
    float aspect(const std::string& art);
    // White text, to be tinted with the colour mod. nullptr for empty text or when no font could be opened.
    const Texture* text(const std::string& utf8, bool bold, float fontPx) { return withTexture(textRaster(utf8, bold, fontPx)); }
    const Texture* textRaster(const std::string& utf8, bool bold, float fontPx);
    // A soft light rounded rectangle drawn in place of missing art.
    const Texture* placeholder() { return withTexture(placeholderRaster()); }
    const Texture* placeholderRaster();

    // The part `src` of a raster scaled to w x h, flipped, then turned `deg` counter-clockwise (rounded to
    // kAngleStep) about `pivot` (from the picture's top-left), exactly as a turned copy would draw it.
    const Baked* baked(const Texture& raster, const SDL_Rect& src, int w, int h, float deg, bool flipX, bool flipY, float pivotX,
                       float pivotY);
    static constexpr float kAngleStep = 0.25f;
    static float stepAngle(float deg);
    // The pixels a turned w x h picture covers, from its unturned top-left.
    static void turnedLayout(int w, int h, float deg, float pivotX, float pivotY, SDL_Rect& box);

    // Marks a new frame: what is used in the current frame is never evicted.
    void beginFrame() { ++frame_; }
    // Drops every texture (the renderer lost them, e.g. on a device reset).
    void clear();
    void setBakedCap(std::size_t bytes) { bakedCap_ = bytes; }
    // Seconds of rasterising work one picture may take before it counts as broken art (4 unless set).
    void setRasteriseBudget(double seconds) { slowSeconds_ = seconds; }

    long rasterisedCount() const { return rasterised_; }
    std::size_t artTextures() const { return art_.size(); }
    std::size_t textTextures() const { return text_.size(); }
    CacheFigures figures() const;

    // Why SVG text is more than any of our pictures needs (its size, its count of numbers, which bounds
    // points and rasterising work, or its gradient stops), or "" when it is within budget.
    static std::string svgOverBudget(const std::string& text);
    // Raster size for a wanted size in pixels: a few steps per octave so that animated scale changes
    // reuse one raster.
    static int bucket(float px);
    static int textBucket(float px);

private:
    struct Source {
        bool failed = false;
        bool svg = false;
        std::string bytes;         // SVG text
        float natW = 0, natH = 0;  // authored size
        Texture fixed;             // emoji and bitmap art: one raster at its own size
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
    struct BakeKey {
        std::uint64_t serial;
        int sx, sy, sw, sh, w, h, angle, pivotX, pivotY;
        bool flipX, flipY;
        bool operator==(const BakeKey&) const = default;
    };
    struct BakeHash {
        std::size_t operator()(const BakeKey& k) const;
    };
    struct BakeEntry {
        Baked b;
        std::size_t bytes = 0;
        std::uint64_t lastFrame = 0;
        std::list<BakeKey>::iterator pos;
    };

    Source& source(const std::string& art);
    // What to rasterise: the picture at `side` pixels on its long side (fullW x fullH), or the part of it
    // in columns [c0, c1) and rows [r0, r1).
    struct RasterPlan {
        int side = 0;
        bool wide = true;
        int fullW = 0, fullH = 0;
        int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
        bool part = false;
    };
    static std::string artKey(const std::string& art, const Source& s, float drawW, float drawH, Share part, RasterPlan& plan);
    static SDL_Surface* rasteriseSvg(const std::string& bytes, int side, bool wide);
    static SDL_Surface* rasteriseSvgStrip(const Source& s, int side, bool wide, int r0, int rows, int fullW);
    // Columns [c0, c0 + cols) and rows [r0, r0 + rows) of the picture's raster at `side`.
    static SDL_Surface* rasteriseSvgRegion(const Source& s, const RasterPlan& plan, int r0, int rows);
    static void markShare(Texture& t, const Source& s, const RasterPlan& plan);
    Texture* storeArt(const std::string& art, Source& s, std::string key, SDL_Surface* surf);
    void loadSource(const std::string& art, Source& s);
    // Converts to the cache's format and takes ownership; false (and frees) on failure.
    bool adopt(SDL_Surface* surface, Texture& out, bool checkOpaque);
    const Texture* withTexture(const Texture* t);
    static void release(Texture& t);
    void trimArt();
    void trimText();
    void trimBaked();
    SDL_Surface* stretch(const Texture& raster, const SDL_Rect& src, int w, int h);
    SDL_Surface* turnWithRenderer(const Texture& raster, const SDL_Rect& src, int w, int h, float deg, bool flipX, bool flipY,
                                  float pivotX, float pivotY);
    TTF_Font* font(bool bold);
    TTF_Font* emojiFont();
    void fail(const std::string& art, Source& s, const std::string& why, const std::string& detail = "");
    // A picture whose rasterising took over the time budget is broken art from then on.
    void overTime(const std::string& art, Source& s, double seconds);

    SDL_Renderer* renderer_;
    Uint32 format_;
    std::unordered_map<std::string, Source> sources_;
    std::unordered_map<std::string, ArtEntry> art_;  // key: art + '\n' + bucket
    std::size_t artBytes_ = 0;
    std::unordered_map<std::string, TextEntry> text_;
    std::list<std::string> textOrder_;  // most recent first
    std::size_t textBytes_ = 0;
    std::unordered_map<BakeKey, BakeEntry, BakeHash> baked_;
    std::list<BakeKey> bakedOrder_;  // most recent first
    std::size_t bakedBytes_ = 0;
    std::size_t bakedCap_;
    long bakedMade_ = 0, bakedHits_ = 0, bakedEvicted_ = 0;
    SDL_Texture* scratch_ = nullptr;  // where turned pictures are drawn before being read back
    int scratchW_ = 0, scratchH_ = 0;
    Texture placeholder_;
    TTF_Font* fonts_[2] = {nullptr, nullptr};
    bool fontTried_[2] = {false, false};
    TTF_Font* emoji_ = nullptr;
    bool emojiTried_ = false;
    std::uint64_t frame_ = 1;
    std::uint64_t serials_ = 0;
    long rasterised_ = 0;
    double slowSeconds_ = 4.0;  // rasterising work per picture, in seconds
};

// The size in window pixels of a text drawn at `fontPx` as the cache rasterises it: its widest line, and the
// height of its lines. False when the font cannot be opened.
bool measureText(const std::string& utf8, bool bold, float fontPx, float& w, float& h);

}  // namespace tr
