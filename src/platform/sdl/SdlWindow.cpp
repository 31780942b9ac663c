#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/sdl/TextureCache.h"

namespace tr {
namespace {

constexpr float kPi = 3.14159265358979f;

Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color toColor(const Rgba& c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// Turns a point of the item's own frame (centre origin, y down) into window pixels. Positive degrees
// turn counter-clockwise on screen, which with y down is a negative angle in the maths sense.
struct Frame {
    float cx, cy, c, s;
    Frame(float x, float y, float deg) : cx(x), cy(y) {
        const float r = deg * kPi / 180.0f;
        c = std::cos(r);
        s = std::sin(r);
    }
    SDL_FPoint at(float x, float y) const { return {cx + x * c + y * s, cy - x * s + y * c}; }
};

bool same(const Rgba& a, const Rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool same(const ClipRect& a, const ClipRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool same(const std::optional<ClipRect>& a, const std::optional<ClipRect>& b) {
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}
bool same(const DrawItem& a, const DrawItem& b) {
    return a.kind == b.kind && a.cx == b.cx && a.cy == b.cy && a.w == b.w && a.h == b.h && a.rotDeg == b.rotDeg &&
           a.flipX == b.flipX && a.flipY == b.flipY && same(a.color, b.color) && a.fill == b.fill &&
           a.fillMethod == b.fillMethod && a.preserveAspect == b.preserveAspect && same(a.clip, b.clip) && a.fontPx == b.fontPx &&
           a.align == b.align && a.bold == b.bold && a.art == b.art && a.text == b.text;
}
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

// Pixels a turned w x h box about (cx, cy) may touch, with a margin for filtering.
// A filled image's shown part: the rectangle in the item's own frame (centred on it) and the matching part
// of the texture. Cropping happens after the flip, so the share kept is the one on screen.
struct FillCrop {
    float x0, y0, x1, y1;
    SDL_Rect src;
};
FillCrop fillCrop(const DrawItem& d, float w, float h, float fill, const Texture& t) {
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
    const SDL_Rect src{static_cast<int>(std::lround(u0 * t.w)), static_cast<int>(std::lround(v0 * t.h)),
                       std::max(1, static_cast<int>(std::lround((u1 - u0) * t.w))),
                       std::max(1, static_cast<int>(std::lround((v1 - v0) * t.h)))};
    return {x0, y0, x1, y1, src};
}

SDL_Rect turnedBox(float cx, float cy, float w, float h, float deg) {
    const float r = deg * kPi / 180.0f;
    const float c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
    const float hw = (w * c + h * s) / 2, hh = (w * s + h * c) / 2;
    const int x0 = static_cast<int>(std::floor(cx - hw)) - 2, y0 = static_cast<int>(std::floor(cy - hh)) - 2;
    const int x1 = static_cast<int>(std::ceil(cx + hw)) + 2, y1 = static_cast<int>(std::ceil(cy + hh)) + 2;
    return {x0, y0, x1 - x0, y1 - y0};
}

class SdlWindowImpl final : public SdlWindow {
public:
    ~SdlWindowImpl() override {
        if (frameTex_) SDL_DestroyTexture(frameTex_);
        cache_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (surface_) SDL_FreeSurface(surface_);
        if (ttf_) TTF_Quit();
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool open(const SdlOptions& o, std::string& error) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        offscreen_ = o.offscreen;
        reuse_ = o.reuseFrames;
        paceFps_ = o.paceFps;
        if (TTF_Init() != 0) {
            error = std::string("cannot start the font renderer: ") + TTF_GetError();
            return false;
        }
        ttf_ = true;
        if (offscreen_) {
            // No video subsystem at all: this must work on machines without a display.
            surface_ =
                SDL_CreateRGBSurfaceWithFormat(0, std::max(1, o.width), std::max(1, o.height), 32, SDL_PIXELFORMAT_ARGB8888);
            if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
            if (!renderer_) {
                error = std::string("cannot create the offscreen renderer: ") + SDL_GetError();
                return false;
            }
        } else {
            SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
            SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                error = std::string("no display could be opened (") + SDL_GetError() + ")";
                return false;
            }
            video_ = true;
            const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
            window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
            if (!window_) {
                error = std::string("cannot open a window (") + SDL_GetError() + ")";
                return false;
            }
            setIcon();
            if (o.fullscreen) setFull(true);
            Uint32 rflags = SDL_RENDERER_ACCELERATED;
            if (o.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
            renderer_ = SDL_CreateRenderer(window_, -1, rflags);
            if (renderer_ && o.reuseFrames && softwareGl()) {
                // A GL that rasterises on the CPU costs far more per shown frame than SDL's own software
                // renderer, whose frames only change where something moved.
                SDL_DestroyRenderer(renderer_);
                renderer_ = nullptr;
                SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            }
            if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            if (!renderer_) {
                error = std::string("cannot create a renderer (") + SDL_GetError() + ")";
                return false;
            }
        }
        // Pictures are kept in the window's own layout so that copies need no channel swapping.
        Uint32 native = offscreen_ ? surface_->format->format : SDL_GetWindowPixelFormat(window_);
        format_ = SDL_PIXELFORMAT_ARGB8888;
        if (native == SDL_PIXELFORMAT_ABGR8888 || native == SDL_PIXELFORMAT_XBGR8888) format_ = SDL_PIXELFORMAT_ABGR8888;
        cache_ = std::make_unique<TextureCache>(renderer_, format_);
        return true;
    }

    // The desktop's task bar and window list show this; a missing icon only costs the picture.
    void setIcon() {
        const std::string file = assetPath("art/app/icon.svg");
        SDL_RWops* in = plainFileProblem(file).empty() ? SDL_RWFromFile(file.c_str(), "rb") : nullptr;
        SDL_Surface* icon = in ? IMG_LoadSizedSVG_RW(in, 128, 128) : nullptr;
        if (in) SDL_RWclose(in);
        if (!icon) {
            Log::warn("tidyrooms: cannot read the window icon " + file);
            return;
        }
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }

    // True when the renderer is GL drawn by the CPU (Mesa's llvmpipe and the like).
    bool softwareGl() const {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name || std::string(info.name).rfind("opengl", 0) != 0)
            return false;
        using GetString = const unsigned char* (*)(unsigned int);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
        if (!name) return false;
        const std::string r(reinterpret_cast<const char*>(name));
        return r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
               r.find("Software Rasterizer") != std::string::npos || r.find("swrast") != std::string::npos;
    }

    void size(int& w, int& h) const override {
        if (offscreen_) {
            w = surface_->w;
            h = surface_->h;
            return;
        }
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
    }

    bool realTime() const override { return !offscreen_; }
    long rasterisedCount() const override { return cache_->rasterisedCount(); }
    std::size_t cachedArtTextures() const override { return cache_->artTextures(); }
    void setRasterCap(std::size_t bytes) override { cache_->setBakedCap(bytes); }
    void setRasteriseBudget(double seconds) override { cache_->setRasteriseBudget(seconds); }
    RenderFigures figures() const override {
        RenderFigures f = figures_;
        const CacheFigures c = cache_->figures();
        f.rasterised = c.rasterised;
        f.baked = c.baked;
        f.bakedHits = c.bakedHits;
        f.bakedEvicted = c.bakedEvicted;
        f.bakedEntries = c.bakedEntries;
        f.bakedBytes = c.bakedBytes;
        f.bakedCap = c.bakedCap;
        f.artEntries = c.artEntries;
        f.artBytes = c.artBytes;
        f.textEntries = c.textEntries;
        f.textBytes = c.textBytes;
        return f;
    }

    void poll(std::vector<PlatformEvent>& out) override {
        if (offscreen_) return;
        bool quit = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    if (!quit) out.push_back({PlatformEvent::Kind::Quit});
                    quit = true;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                    pointer(out,
                            e.type == SDL_MOUSEBUTTONDOWN ? PlatformEvent::Kind::PointerDown : PlatformEvent::Kind::PointerUp,
                            static_cast<float>(e.button.x) * dpiScale(), static_cast<float>(e.button.y) * dpiScale());
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                    pointer(out, PlatformEvent::Kind::PointerMove, static_cast<float>(e.motion.x) * dpiScale(),
                            static_cast<float>(e.motion.y) * dpiScale());
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: finger(e.tfinger, out); break;
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK ||
                        e.key.keysym.sym == SDLK_AC_BACK)
                        out.push_back({PlatformEvent::Kind::Back});
                    else if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
                        setFull(!full_);
                        out.push_back({PlatformEvent::Kind::ToggleFullscreen});
                        PlatformEvent r{PlatformEvent::Kind::Resized};  // the layout follows at once
                        size(r.w, r.h);
                        out.push_back(r);
                    }
                    break;
                case SDL_APP_WILLENTERBACKGROUND: pause(out, true); break;
                case SDL_APP_DIDENTERFOREGROUND: pause(out, false); break;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET:
                    cache_->clear();
                    frameValid_ = false;
                    break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                        case SDL_WINDOWEVENT_MINIMIZED: pause(out, true); break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                        case SDL_WINDOWEVENT_RESTORED: pause(out, false); break;
                        case SDL_WINDOWEVENT_CLOSE:
                            if (!quit) out.push_back({PlatformEvent::Kind::Quit});
                            quit = true;
                            break;
                        case SDL_WINDOWEVENT_EXPOSED: showAgain_ = true; break;
                        case SDL_WINDOWEVENT_SIZE_CHANGED: {
                            PlatformEvent r{PlatformEvent::Kind::Resized};
                            size(r.w, r.h);
                            out.push_back(r);
                            break;
                        }
                        default: break;
                    }
                    break;
                default: break;
            }
        }
    }

    void present(const DrawList& given) override {
        const DrawList& list = dimBands(given);
        ++figures_.presents;
        if (reuse_ && presentReusing(list)) {
            pace();
            return;
        }
        if (!reuse_) {
            draw(list);
            ++figures_.drawn;
            ++figures_.fullRedraws;
            figures_.lastDamage = 1;
            last_ = list;
            hasLast_ = true;
        }
        if (offscreen_)
            SDL_RenderFlush(renderer_);
        else
            SDL_RenderPresent(renderer_);
        pace();
    }

    bool readFrame(std::vector<unsigned char>& rgb, int& w, int& h, std::string& error) override {
        // A real window's back buffer is undefined after presenting, so put the last frame there again.
        if (!offscreen_ && reuse_ && frameValid_) showFrame();
        if (!offscreen_ && !reuse_ && hasLast_) draw(last_);
        size(w, h);
        rgb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0) {
            error = std::string("cannot read the frame back: ") + SDL_GetError();
            return false;
        }
        return true;
    }

    bool screenshot(const std::string& path, std::string& error) override {
        std::vector<unsigned char> rgb;
        int w = 0, h = 0;
        if (!readFrame(rgb, w, h, error)) return false;
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormatFrom(rgb.data(), w, h, 24, w * 3, SDL_PIXELFORMAT_RGB24);
        if (!shot) {
            error = SDL_GetError();
            return false;
        }
        // Encoded in memory and written here, so that every write error (a full disk, say) is seen.
        std::vector<unsigned char> png;
        SDL_RWops* mem = SDL_AllocRW();
        bool ok = mem != nullptr;
        if (mem) {
            mem->hidden.unknown.data1 = &png;
            mem->write = [](SDL_RWops* rw, const void* p, size_t size, size_t n) -> size_t {
                auto* out = static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
                const auto* b = static_cast<const unsigned char*>(p);
                out->insert(out->end(), b, b + size * n);
                return n;
            };
            mem->size = [](SDL_RWops* rw) -> Sint64 {
                return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1)->size());
            };
            mem->seek = [](SDL_RWops* rw, Sint64, int) -> Sint64 {
                return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1)->size());
            };
            mem->close = [](SDL_RWops* rw) -> int {
                SDL_FreeRW(rw);
                return 0;
            };
            ok = IMG_SavePNG_RW(shot, mem, 1) == 0;
            if (!ok) error = std::string("cannot encode ") + path + ": " + IMG_GetError();
        }
        SDL_FreeSurface(shot);
        if (!ok) return false;
        return writeFile(path, png, error);
    }

private:
    // Full screen is a borderless window over the whole display. The desktop full-screen flag needs a
    // window manager to resize the window; without one the window kept its size while the game drew for
    // the display.
    void setFull(bool on) {
        if (offscreen_ || on == full_) return;
        if (on) {
            SDL_GetWindowPosition(window_, &restore_.x, &restore_.y);
            SDL_GetWindowSize(window_, &restore_.w, &restore_.h);
            SDL_Rect b{};
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &b) != 0) return;
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, b.x, b.y);
            SDL_SetWindowSize(window_, b.w, b.h);
            SDL_RaiseWindow(window_);
        } else {
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, restore_.w, restore_.h);
            SDL_SetWindowPosition(window_, restore_.x, restore_.y);
        }
        full_ = on;
    }

    // A pop-up dims the 16:9 area with a see-through rect over all of it; what shows in the bands round the
    // area (a background running past its edge) is dimmed with it, so such a rect is stretched to the window.
    const DrawList& dimBands(const DrawList& list) {
        const ClipRect& v = list.viewport;
        const bool bands = v.x > 0.5f || v.y > 0.5f || v.x + v.w < static_cast<float>(list.width) - 0.5f ||
                           v.y + v.h < static_cast<float>(list.height) - 0.5f;
        auto veil = [&](const DrawItem& d) {
            return d.kind == DrawItem::Kind::Rect && !d.clip && std::fabs(d.rotDeg) < 0.01f && d.color.a < 0.99f &&
                   d.cx - d.w / 2 <= v.x + 1 && d.cy - d.h / 2 <= v.y + 1 && d.cx + d.w / 2 >= v.x + v.w - 1 &&
                   d.cy + d.h / 2 >= v.y + v.h - 1;
        };
        if (!bands || std::none_of(list.items.begin(), list.items.end(), veil)) return list;
        widened_ = list;
        for (DrawItem& d : widened_.items)
            if (veil(d)) {
                d.cx = static_cast<float>(list.width) / 2;
                d.cy = static_cast<float>(list.height) / 2;
                d.w = static_cast<float>(list.width);
                d.h = static_cast<float>(list.height);
            }
        return widened_;
    }

    static bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        std::size_t off = 0;
        int err = 0;
        while (off < bytes.size() && !err) {
            const ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
            if (n < 0 && errno != EINTR) err = errno;
            if (n > 0) off += static_cast<std::size_t>(n);
        }
        if (::close(fd) != 0 && !err) err = errno;
        if (err) error = "cannot write " + path + ": " + std::strerror(err);
        return err == 0;
    }

    float dpiScale() const {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        size(pw, ph);
        return ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f;
    }

    static void pointer(std::vector<PlatformEvent>& out, PlatformEvent::Kind k, float x, float y) {
        PlatformEvent p{k};
        p.x = x;
        p.y = y;
        out.push_back(p);
    }

    void finger(const SDL_TouchFingerEvent& f, std::vector<PlatformEvent>& out) const {
        int w = 0, h = 0;
        size(w, h);
        out.push_back(fingerEvent(f, w, h));
    }

    // Losing focus and minimising both arrive for one switch away; report it once.
    void pause(std::vector<PlatformEvent>& out, bool paused) {
        if (paused == paused_) return;
        paused_ = paused;
        out.push_back({paused ? PlatformEvent::Kind::Paused : PlatformEvent::Kind::Resumed});
    }

    void draw(const DrawList& list) {
        cache_->beginFrame();
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        const SDL_Color c = toColor(list.clear);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
        const SDL_FRect vp{list.viewport.x, list.viewport.y, list.viewport.w, list.viewport.h};
        SDL_RenderFillRectF(renderer_, &vp);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        for (const DrawItem& d : list.items) {
            if (d.color.a <= 0.002f) continue;
            if (d.clip) {
                const SDL_Rect r = clipRect(*d.clip);
                if (r.w <= 0 || r.h <= 0) continue;
                SDL_RenderSetClipRect(renderer_, &r);
            }
            switch (d.kind) {
                case DrawItem::Kind::Image: drawImage(d); break;
                case DrawItem::Kind::Rect: drawRect(d); break;
                case DrawItem::Kind::Text: drawText(d); break;
            }
            if (d.clip) SDL_RenderSetClipRect(renderer_, nullptr);
        }
    }

    // ------------------------------------------------------------ the reusing frame path
    //
    // The last frame stays in frameTex_. A new list is compared with the one shown: items equal in both and
    // in the same order leave their pixels alone; the boxes of the others (where they were and where they
    // are) are redrawn from the background up, every item that touches them clipped to them. A frame with
    // nothing changed draws and shows nothing. Every picture is copied 1:1 from a raster made once at its
    // drawn size and angle, so clipped redraws match the whole-frame drawing pixel for pixel.

    struct Placed {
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

    Placed place(const DrawItem& d) {
        Placed p;
        if (d.color.a <= 0.002f) return p;
        p.color = toColor(d.color);
        if (d.clip) {
            p.clip = clipRect(*d.clip);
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
                    p.box = turnedBox(d.cx, d.cy, d.w, d.h, d.rotDeg);
                }
                break;
        }
        const SDL_Rect screen{0, 0, width_, height_};
        p.box = meet(p.box, screen);
        if (p.clip) p.box = meet(p.box, *p.clip);
        if (empty(p.box)) p.mode = Placed::Mode::None;
        return p;
    }

    // The renderer turns a float rectangle into whole pixels by dropping the fractions; so does this.
    static SDL_Rect truncRect(float x, float y, float w, float h) {
        return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
    }

    // The size a picture is drawn at; false when it draws nothing.
    bool imageSize(const DrawItem& d, float& w, float& h) {
        w = std::fabs(d.w);
        h = std::fabs(d.h);
        if (w < 0.5f || h < 0.5f || d.fill <= 0) return false;
        if (d.preserveAspect) {
            if (const float a = cache_->aspect(d.art); a > 0) {
                if (w / h > a)
                    w = h * a;
                else
                    h = w / a;
            }
        }
        return true;
    }

    // Art that a frame needs and the cache lacks is rasterised together, on several threads.
    void prefetch(const DrawList& list) {
        std::vector<TextureCache::ArtRequest> wanted;
        for (const DrawItem& d : list.items) {
            float w = 0, h = 0;
            if (d.kind == DrawItem::Kind::Image && d.color.a > 0.002f && imageSize(d, w, h)) wanted.push_back({d.art, w, h});
        }
        cache_->prepare(wanted);
    }

    void placeImage(const DrawItem& d, Placed& p) {
        float w = 0, h = 0;
        if (!imageSize(d, w, h)) return;
        const Texture* t = cache_->imageRaster(d.art, w, h);
        if (!t) t = cache_->placeholderRaster();
        if (!t || !t->surf) return;
        p.raster = t;
        const float fill = std::min(d.fill, 1.0f);
        if (fill < 1 && d.fillMethod == FillMethod::Radial) {
            p.mode = Placed::Mode::Radial;
            p.drawW = w;
            p.drawH = h;
            p.box = turnedBox(d.cx, d.cy, w, h, d.rotDeg);
            return;
        }
        const FillCrop f = fillCrop(d, w, h, fill, *t);
        const float x0 = f.x0, y0 = f.y0, x1 = f.x1, y1 = f.y1;
        p.src = f.src;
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

    void placeText(const DrawItem& d, Placed& p) {
        const Texture* t = cache_->textRaster(d.text, d.bold, d.fontPx);
        if (!t || !t->surf) return;
        p.raster = t;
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
        p.flipX = p.flipY = false;
        p.pivotX = -left;
        p.pivotY = th / 2;
        finishBaked(p, false);
    }

    void finishBaked(Placed& p, bool opaqueRaster) {
        p.mode = Placed::Mode::Baked;
        if (TextureCache::stepAngle(p.deg) == 0 && !p.flipX && !p.flipY) {
            p.box = {p.x, p.y, p.w, p.h};
            p.opaque = opaqueRaster && p.color.a == 255;
            return;
        }
        TextureCache::turnedLayout(p.w, p.h, TextureCache::stepAngle(p.deg), p.pivotX, p.pivotY, p.box);
        p.box.x += p.x;
        p.box.y += p.y;
    }

    void drawPlaced(const DrawItem& d, const Placed& p, const SDL_Rect& region) {
        SDL_Rect clip = region;
        if (p.clip) clip = meet(clip, *p.clip);
        if (empty(clip)) return;
        SDL_RenderSetClipRect(renderer_, &clip);
        const SDL_Color c = p.color;
        switch (p.mode) {
            case Placed::Mode::None: break;
            case Placed::Mode::Baked: {
                const Baked* b = cache_->baked(*p.raster, p.src, p.w, p.h, p.deg, p.flipX, p.flipY, p.pivotX, p.pivotY);
                if (!b || !b->tex) break;
                SDL_SetTextureColorMod(b->tex, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(b->tex, c.a);
                SDL_SetTextureBlendMode(b->tex, b->opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                const SDL_Rect at{p.x + b->offX, p.y + b->offY, b->w, b->h};
                SDL_RenderCopy(renderer_, b->tex, nullptr, &at);
                break;
            }
            case Placed::Mode::Radial: {
                const Texture* t = cache_->image(d.art, p.drawW, p.drawH);
                if (!t) t = cache_->placeholder();
                if (t && t->tex) radial(*t, d, p.drawW, p.drawH, std::min(d.fill, 1.0f), c);
                break;
            }
            case Placed::Mode::Rect:
            case Placed::Mode::TurnedRect: drawRect(d); break;
        }
    }

    // Clears `region` to what lies under every item: black bars round the viewport's colour. Where an opaque
    // picture covering the viewport comes first, only the bars are cleared.
    void background(const DrawList& list, const SDL_Rect& region, bool covered) {
        SDL_RenderSetClipRect(renderer_, &region);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        const SDL_Rect vp = clipRect(list.viewport);
        if (covered) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            const SDL_Rect bars[4] = {{region.x, region.y, region.w, vp.y - region.y},
                                      {region.x, vp.y + vp.h, region.w, region.y + region.h - (vp.y + vp.h)},
                                      {region.x, vp.y, vp.x - region.x, vp.h},
                                      {vp.x + vp.w, vp.y, region.x + region.w - (vp.x + vp.w), vp.h}};
            for (const SDL_Rect& b : bars) {
                const SDL_Rect r = meet(b, region);
                if (!empty(r)) SDL_RenderFillRect(renderer_, &r);
            }
        } else {
            const SDL_Rect whole{0, 0, list.width, list.height};
            if (!(vp.x <= 0 && vp.y <= 0 && vp.x + vp.w >= list.width && vp.y + vp.h >= list.height)) {
                SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
                SDL_RenderFillRect(renderer_, &whole);
            }
            const SDL_Color c = toColor(list.clear);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
            const SDL_FRect fvp{list.viewport.x, list.viewport.y, list.viewport.w, list.viewport.h};
            SDL_RenderFillRectF(renderer_, &fvp);
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }

    bool coversViewport(const DrawList& list, const std::vector<Placed>& placed) const {
        if (placed.empty() || list.items.empty()) return false;
        const Placed& p = placed[0];
        if (p.mode != Placed::Mode::Baked || !p.opaque || p.clip) return false;
        const SDL_Rect vp = clipRect(list.viewport);
        const SDL_Rect screenVp = meet(vp, SDL_Rect{0, 0, list.width, list.height});
        SDL_Rect inter{};
        return SDL_IntersectRect(&p.box, &screenVp, &inter) && inter.x == screenVp.x && inter.y == screenVp.y &&
               inter.w == screenVp.w && inter.h == screenVp.h;
    }

    // Items of `a` and `b` left out of a longest common run (same items in the same order).
    static bool unmatched(const std::vector<DrawItem>& a, const std::vector<DrawItem>& b, std::vector<char>& aOut,
                          std::vector<char>& bOut) {
        aOut.assign(a.size(), 1);
        bOut.assign(b.size(), 1);
        std::size_t p = 0;
        while (p < a.size() && p < b.size() && same(a[p], b[p])) aOut[p] = bOut[p] = 0, ++p;
        std::size_t s = 0;
        while (s < a.size() - p && s < b.size() - p && same(a[a.size() - 1 - s], b[b.size() - 1 - s])) {
            aOut[a.size() - 1 - s] = bOut[b.size() - 1 - s] = 0;
            ++s;
        }
        const std::size_t n = a.size() - p - s, m = b.size() - p - s;
        if (n == 0 || m == 0) return true;
        if (n * m > 200 * 200) return false;  // too much moved: the caller redraws everything
        std::vector<std::uint16_t> len((n + 1) * (m + 1), 0);
        auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return len[i * (m + 1) + j]; };
        for (std::size_t i = n; i-- > 0;)
            for (std::size_t j = m; j-- > 0;)
                at(i, j) = same(a[p + i], b[p + j]) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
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

    // Merges overlapping boxes; false when they cover so much that one full redraw is cheaper.
    bool mergeDamage(std::vector<SDL_Rect>& rects) const {
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t i = 0; i < rects.size() && !merged; ++i)
                for (std::size_t j = i + 1; j < rects.size(); ++j) {
                    SDL_Rect grown = rects[i];
                    grown.x -= 8, grown.y -= 8, grown.w += 16, grown.h += 16;
                    if (SDL_HasIntersection(&grown, &rects[j])) {
                        SDL_UnionRect(&rects[i], &rects[j], &rects[i]);
                        rects.erase(rects.begin() + static_cast<long>(j));
                        merged = true;
                        break;
                    }
                }
        }
        if (rects.size() > 12) {
            SDL_Rect all = rects[0];
            for (const SDL_Rect& r : rects) SDL_UnionRect(&all, &r, &all);
            rects = {all};
        }
        long total = 0;
        for (const SDL_Rect& r : rects) total += area(r);
        return total * 10 < static_cast<long>(width_) * height_ * 6;
    }

    bool ensureFrameTexture(int w, int h) {
        if (frameTex_ && frameW_ == w && frameH_ == h) return true;
        if (frameTex_) SDL_DestroyTexture(frameTex_);
        frameTex_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, w, h);
        frameW_ = w;
        frameH_ = h;
        frameValid_ = false;
        if (!frameTex_) return false;
        SDL_SetTextureBlendMode(frameTex_, SDL_BLENDMODE_NONE);
        return true;
    }

    void showFrame() {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderCopy(renderer_, frameTex_, nullptr, nullptr);
    }

    // Draws what changed into the kept frame and shows it. False when it could not (no target textures):
    // the caller then draws the whole list the plain way.
    bool presentReusing(const DrawList& list) {
        int w = 0, h = 0;
        size(w, h);
        if (frameValid_ && !showAgain_ && w == frameW_ && h == frameH_ && sameFrame(list, shown_) &&
            list.items.size() == shown_.items.size() &&
            std::equal(list.items.begin(), list.items.end(), shown_.items.begin(),
                       [](const DrawItem& a, const DrawItem& b) { return same(a, b); })) {
            ++figures_.skipped;
            return true;
        }
        if (!ensureFrameTexture(w, h)) return reuseFailed();
        width_ = w;
        height_ = h;
        cache_->beginFrame();
        prefetch(list);
        std::vector<Placed> placed;
        placed.reserve(list.items.size());
        for (const DrawItem& d : list.items) placed.push_back(place(d));

        const SDL_Rect whole{0, 0, w, h};
        std::vector<SDL_Rect> damage;
        bool full = !frameValid_ || !sameFrame(list, shown_);
        if (!full) {
            std::vector<char> goneOld, goneNew;
            full = !unmatched(shown_.items, list.items, goneOld, goneNew);
            for (std::size_t i = 0; !full && i < goneOld.size(); ++i)
                if (goneOld[i] && !empty(shownBoxes_[i])) damage.push_back(shownBoxes_[i]);
            for (std::size_t i = 0; !full && i < goneNew.size(); ++i)
                if (goneNew[i] && placed[i].mode != Placed::Mode::None) damage.push_back(placed[i].box);
            if (!full && !mergeDamage(damage)) full = true;
        }
        if (full) damage = {whole};

        if (!damage.empty()) {
            if (SDL_SetRenderTarget(renderer_, frameTex_) != 0) return reuseFailed();
            const bool covered = coversViewport(list, placed);
            long pixels = 0;
            for (const SDL_Rect& r0 : damage) {
                const SDL_Rect r = meet(r0, whole);
                if (empty(r)) continue;
                pixels += area(r);
                background(list, r, covered);
                for (std::size_t i = 0; i < list.items.size(); ++i)
                    if (placed[i].mode != Placed::Mode::None && SDL_HasIntersection(&placed[i].box, &r))
                        drawPlaced(list.items[i], placed[i], r);
            }
            SDL_RenderSetClipRect(renderer_, nullptr);
            ++figures_.drawn;
            ++(full ? figures_.fullRedraws : figures_.partialRedraws);
            figures_.lastDamage = static_cast<double>(pixels) / (static_cast<double>(w) * h);
        } else {
            ++figures_.skipped;  // changes that draw nothing (an invisible item moved)
        }
        showFrame();
        if (offscreen_)
            SDL_RenderFlush(renderer_);
        else
            SDL_RenderPresent(renderer_);
        frameValid_ = true;
        showAgain_ = false;
        shown_ = list;
        shownBoxes_.resize(placed.size());
        for (std::size_t i = 0; i < placed.size(); ++i)
            shownBoxes_[i] = placed[i].mode == Placed::Mode::None ? SDL_Rect{0, 0, 0, 0} : placed[i].box;
        return true;
    }

    bool reuseFailed() {
        SDL_SetRenderTarget(renderer_, nullptr);
        reuse_ = false;  // this renderer cannot keep frames: draw every frame afresh from now on
        frameValid_ = false;
        return false;
    }

    // A real window sleeps out the rest of the tick.
    void pace() {
        if (offscreen_ || paceFps_ <= 0) return;
        using clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / paceFps_));
        const auto now = clock::now();
        if (nextTick_ <= now - period) nextTick_ = now;  // far behind (a slow frame): start counting again
        nextTick_ += period;
        if (nextTick_ > now) std::this_thread::sleep_for(nextTick_ - now);
    }

    static SDL_Rect clipRect(const ClipRect& c) {
        const int x0 = static_cast<int>(std::floor(c.x)), y0 = static_cast<int>(std::floor(c.y));
        const int x1 = static_cast<int>(std::ceil(c.x + c.w)), y1 = static_cast<int>(std::ceil(c.y + c.h));
        return {x0, y0, x1 - x0, y1 - y0};
    }

    void copy(const Texture& t, const SDL_Rect& src, const SDL_FRect& dst, float rotDeg, SDL_FPoint centre, int flip) {
        if (rotDeg == 0 && flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, t.tex, &src, &dst);
        else
            SDL_RenderCopyExF(renderer_, t.tex, &src, &dst, -rotDeg, &centre, static_cast<SDL_RendererFlip>(flip));
    }

    void drawImage(const DrawItem& d) {
        float w = std::fabs(d.w), h = std::fabs(d.h);
        if (w < 0.5f || h < 0.5f || d.fill <= 0) return;
        if (d.preserveAspect) {
            if (const float a = cache_->aspect(d.art); a > 0) {
                if (w / h > a)
                    w = h * a;
                else
                    h = w / a;
            }
        }
        const Texture* t = cache_->image(d.art, w, h);
        if (!t) t = cache_->placeholder();
        if (!t || !t->tex) return;
        const SDL_Color c = toColor(d.color);
        const int flip = (d.flipX ? SDL_FLIP_HORIZONTAL : 0) | (d.flipY ? SDL_FLIP_VERTICAL : 0);
        const float fill = std::min(d.fill, 1.0f);
        if (fill < 1 && d.fillMethod == FillMethod::Radial) return radial(*t, d, w, h, fill, c);

        SDL_SetTextureColorMod(t->tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t->tex, c.a);
        // Turned pictures get transparent corners, so only unturned opaque ones skip blending.
        const bool solid = t->opaque && c.a == 255 && d.rotDeg == 0;
        SDL_SetTextureBlendMode(t->tex, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        // Cropping happens in the item's own frame after the flip: the shown share is the one that would be
        // on screen there if the whole image were drawn.
        const FillCrop f = fillCrop(d, w, h, fill, *t);
        const float x0 = f.x0, y0 = f.y0, x1 = f.x1, y1 = f.y1;
        const SDL_Rect src = f.src;
        const SDL_FRect dst{d.cx + x0, d.cy + y0, x1 - x0, y1 - y0};
        copy(*t, src, dst, d.rotDeg, SDL_FPoint{-x0, -y0}, flip);
    }

    // Clockwise pie from twelve o'clock, cut to the item's rectangle.
    void radial(const Texture& t, const DrawItem& d, float w, float h, float fill, SDL_Color c) {
        std::vector<float> angles{0};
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
            out.tex_coord = {d.flipX ? 1 - u : u, d.flipY ? 1 - vv : vv};
            return out;
        };
        const SDL_Vertex centre = vertex(0, 0);
        for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
            const float a0 = angles[i] * kPi / 180, a1 = angles[i + 1] * kPi / 180;
            auto edge = [](float a, float& x, float& y) {
                x = std::sin(a);
                y = -std::cos(a);  // clockwise on screen from the top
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
        if (!v.empty()) SDL_RenderGeometry(renderer_, t.tex, v.data(), static_cast<int>(v.size()), nullptr, 0);
    }

    void drawRect(const DrawItem& d) {
        const SDL_Color c = toColor(d.color);
        if (d.rotDeg == 0) {
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            const SDL_FRect r{d.cx - d.w / 2, d.cy - d.h / 2, d.w, d.h};
            SDL_RenderFillRectF(renderer_, &r);
            return;
        }
        const Frame f(d.cx, d.cy, d.rotDeg);
        const SDL_FPoint p[4] = {f.at(-d.w / 2, -d.h / 2), f.at(d.w / 2, -d.h / 2), f.at(d.w / 2, d.h / 2),
                                 f.at(-d.w / 2, d.h / 2)};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) v[i] = {p[i], c, {0, 0}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
    }

    void drawText(const DrawItem& d) {
        const Texture* t = cache_->text(d.text, d.bold, d.fontPx);
        if (!t || !t->tex) return;
        const float k = d.fontPx / t->px;
        const float tw = static_cast<float>(t->w) * k, th = static_cast<float>(t->h) * k;
        const float left = d.align < 0 ? -d.w / 2 : d.align > 0 ? d.w / 2 - tw : -tw / 2;
        const SDL_Color c = toColor(d.color);
        SDL_SetTextureColorMod(t->tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t->tex, c.a);
        const SDL_FRect dst{d.cx + left, d.cy - th / 2, tw, th};
        copy(*t, SDL_Rect{0, 0, t->w, t->h}, dst, d.rotDeg, SDL_FPoint{-left, th / 2}, SDL_FLIP_NONE);
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<TextureCache> cache_;
    bool offscreen_ = false, video_ = false, ttf_ = false;
    bool paused_ = false;
    bool full_ = false;
    DrawList widened_;  // this frame's list with its veils over the whole window
    SDL_Rect restore_{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720};  // the window before full screen
    DrawList last_;
    bool hasLast_ = false;

    Uint32 format_ = SDL_PIXELFORMAT_ARGB8888;
    bool reuse_ = true;
    float paceFps_ = 0;
    std::chrono::steady_clock::time_point nextTick_{};
    SDL_Texture* frameTex_ = nullptr;
    int frameW_ = 0, frameH_ = 0;
    int width_ = 0, height_ = 0;
    bool frameValid_ = false;
    bool showAgain_ = false;
    DrawList shown_;
    std::vector<SDL_Rect> shownBoxes_;
    RenderFigures figures_;
};

}  // namespace

PlatformEvent fingerEvent(const SDL_TouchFingerEvent& f, int w, int h) {
    PlatformEvent p{f.type == SDL_FINGERDOWN ? PlatformEvent::Kind::PointerDown
                    : f.type == SDL_FINGERUP ? PlatformEvent::Kind::PointerUp
                                             : PlatformEvent::Kind::PointerMove};
    p.x = f.x * static_cast<float>(w);
    p.y = f.y * static_cast<float>(h);
    p.touch = true;
    p.finger = static_cast<long long>(f.fingerId);
    return p;
}

bool sdlDisplayUsable(std::string& error) {
    auto shown = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(name) + (v == nullptr ? " is not set" : *v == '\0' ? " is empty" : "=" + std::string(v).substr(0, 80));
    };
    auto given = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked != nullptr && *asked == '\0') asked = nullptr;
    // An X display only: asking a Wayland library first just adds its own complaint to ours.
    if (asked == nullptr && given("DISPLAY") && !given("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    std::string why;
    if (asked == nullptr && !given("DISPLAY") && !given("WAYLAND_DISPLAY")) {
        why = "no desktop session named";
    } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
    } else {
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const bool invisible = driver == "offscreen" || driver == "dummy";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (!invisible || (asked && driver == asked)) return true;
        why = "only SDL's " + driver + " driver opened, which shows nothing";
    }
    error = "no display could be opened (" + shown("DISPLAY") + ", " + shown("WAYLAND_DISPLAY") + "; " + why.substr(0, 120) +
            "); run it in a desktop session, or use --headless, --driver or --screenshot FILE to run without one";
    return false;
}

std::unique_ptr<Window> createSdlWindow(const SdlOptions& options, std::string& error) {
    auto w = std::make_unique<SdlWindowImpl>();
    if (!w->open(options, error)) return nullptr;
    return w;
}

}  // namespace tr
