#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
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

class SdlWindowImpl final : public SdlWindow {
public:
    ~SdlWindowImpl() override {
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
        if (TTF_Init() != 0) {
            error = std::string("cannot start the font renderer: ") + TTF_GetError();
            return false;
        }
        ttf_ = true;
        if (offscreen_) {
            // No video subsystem at all: this must work on machines without a display.
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, o.width), std::max(1, o.height), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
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
            Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
            if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                       o.height, flags);
            if (!window_) {
                error = std::string("cannot open a window (") + SDL_GetError() + ")";
                return false;
            }
            setIcon();
            Uint32 rflags = SDL_RENDERER_ACCELERATED;
            if (o.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
            renderer_ = SDL_CreateRenderer(window_, -1, rflags);
            if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            if (!renderer_) {
                error = std::string("cannot create a renderer (") + SDL_GetError() + ")";
                return false;
            }
        }
        cache_ = std::make_unique<TextureCache>(renderer_);
        return true;
    }

    // The desktop's task bar and window list show this; a missing icon only costs the picture.
    void setIcon() {
        const std::string file = assetPath("art/app/icon.svg");
        SDL_RWops* in = SDL_RWFromFile(file.c_str(), "rb");
        SDL_Surface* icon = in ? IMG_LoadSizedSVG_RW(in, 128, 128) : nullptr;
        if (in) SDL_RWclose(in);
        if (!icon) {
            Log::warn("tidyrooms: cannot read the window icon " + file);
            return;
        }
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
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
                    pointer(out, e.type == SDL_MOUSEBUTTONDOWN ? PlatformEvent::Kind::PointerDown : PlatformEvent::Kind::PointerUp,
                            static_cast<float>(e.button.x) * dpiScale(), static_cast<float>(e.button.y) * dpiScale());
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                    pointer(out, PlatformEvent::Kind::PointerMove, static_cast<float>(e.motion.x) * dpiScale(),
                            static_cast<float>(e.motion.y) * dpiScale());
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: finger(e.tfinger, e.type, out); break;
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK ||
                        e.key.keysym.sym == SDLK_AC_BACK)
                        out.push_back({PlatformEvent::Kind::Back});
                    else if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
                        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
                        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                        out.push_back({PlatformEvent::Kind::ToggleFullscreen});
                    }
                    break;
                case SDL_APP_WILLENTERBACKGROUND: pause(out, true); break;
                case SDL_APP_DIDENTERFOREGROUND: pause(out, false); break;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET: cache_->clear(); break;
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

    void present(const DrawList& list) override {
        draw(list);
        if (offscreen_) {
            SDL_RenderFlush(renderer_);
            return;
        }
        last_ = list;
        hasLast_ = true;
        SDL_RenderPresent(renderer_);
    }

    bool screenshot(const std::string& path, std::string& error) override {
        // A real window's back buffer is undefined after presenting, so draw the last frame again.
        if (!offscreen_ && hasLast_) draw(last_);
        int w = 0, h = 0;
        size(w, h);
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
        if (!shot) {
            error = SDL_GetError();
            return false;
        }
        bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
        if (!ok) error = std::string("cannot read the frame back: ") + SDL_GetError();
        if (ok && IMG_SavePNG(shot, path.c_str()) != 0) {
            ok = false;
            error = std::string("cannot write ") + path + ": " + IMG_GetError();
        }
        SDL_FreeSurface(shot);
        return ok;
    }

private:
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

    // One finger drives the pointer; others are ignored until it lifts.
    void finger(const SDL_TouchFingerEvent& f, Uint32 type, std::vector<PlatformEvent>& out) {
        if (type == SDL_FINGERDOWN) {
            if (fingerDown_) return;
            fingerDown_ = true;
            finger_ = f.fingerId;
        } else if (!fingerDown_ || f.fingerId != finger_) {
            return;
        }
        int w = 0, h = 0;
        size(w, h);
        const auto kind = type == SDL_FINGERDOWN ? PlatformEvent::Kind::PointerDown
                          : type == SDL_FINGERUP ? PlatformEvent::Kind::PointerUp
                                                 : PlatformEvent::Kind::PointerMove;
        pointer(out, kind, f.x * static_cast<float>(w), f.y * static_cast<float>(h));
        if (type == SDL_FINGERUP) fingerDown_ = false;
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
        float x0 = -w / 2, y0 = -h / 2, x1 = w / 2, y1 = h / 2;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        if (fill < 1 && d.fillMethod == FillMethod::Horizontal) {
            x1 = x0 + w * fill;
            if (d.flipX) u0 = 1 - fill; else u1 = fill;
        } else if (fill < 1 && d.fillMethod == FillMethod::Vertical) {
            y0 = y1 - h * fill;
            if (d.flipY) v1 = fill; else v0 = 1 - fill;
        }
        const SDL_Rect src{static_cast<int>(std::lround(u0 * t->w)), static_cast<int>(std::lround(v0 * t->h)),
                           std::max(1, static_cast<int>(std::lround((u1 - u0) * t->w))),
                           std::max(1, static_cast<int>(std::lround((v1 - v0) * t->h)))};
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
        const SDL_FPoint p[4] = {f.at(-d.w / 2, -d.h / 2), f.at(d.w / 2, -d.h / 2), f.at(d.w / 2, d.h / 2), f.at(-d.w / 2, d.h / 2)};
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
    bool fingerDown_ = false;
    SDL_FingerID finger_ = 0;
    DrawList last_;
    bool hasLast_ = false;
};

}  // namespace

std::unique_ptr<Window> createSdlWindow(const SdlOptions& options, std::string& error) {
    auto w = std::make_unique<SdlWindowImpl>();
    if (!w->open(options, error)) return nullptr;
    return w;
}

}  // namespace tr
