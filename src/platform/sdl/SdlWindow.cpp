#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/sdl/KeptFrame.h"
#include "platform/sdl/SdlCapture.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlPainter.h"
#include "platform/sdl/TextureCache.h"

namespace tr {
namespace {

// The window, its renderer and picture cache; painting, the kept frame and input are its parts.
class SdlWindowImpl final : public SdlWindow, private SdlInput::Owner {
public:
    ~SdlWindowImpl() override {
        input_.reset();
        kept_.reset();
        painter_.reset();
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
        const Uint32 native = offscreen_ ? surface_->format->format : SDL_GetWindowPixelFormat(window_);
        format_ = SDL_PIXELFORMAT_ARGB8888;
        if (native == SDL_PIXELFORMAT_ABGR8888 || native == SDL_PIXELFORMAT_XBGR8888) format_ = SDL_PIXELFORMAT_ABGR8888;
        cache_ = std::make_unique<TextureCache>(renderer_, format_);
        painter_ = std::make_unique<SdlPainter>(renderer_, *cache_);
        kept_ = std::make_unique<KeptFrame>(renderer_, *cache_, *painter_, format_);
        SdlInput::Owner& owner = *this;
        input_ = std::make_unique<SdlInput>(window_, owner);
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
        input_->poll(out);
    }

    void present(const DrawList& given) override {
        const DrawList& list = SdlPainter::widenVeils(given, widened_);
        ++figures_.presents;
        if (reuse_) {
            int w = 0, h = 0;
            size(w, h);
            const KeptFrame::Update u = kept_->update(list, w, h, figures_);
            if (u == KeptFrame::Update::Failed) reuse_ = false;  // this renderer cannot keep frames: draw afresh from now on
            if (u == KeptFrame::Update::Ready) show();
            if (u != KeptFrame::Update::Failed) {
                pace();
                return;
            }
        }
        painter_->drawList(list);
        ++figures_.drawn;
        ++figures_.fullRedraws;
        figures_.lastDamage = 1;
        last_ = list;
        hasLast_ = true;
        show();
        pace();
    }

    bool readFrame(std::vector<unsigned char>& rgb, int& w, int& h, std::string& error) override {
        // A real window's back buffer is undefined after presenting, so put the last frame there again.
        if (!offscreen_ && reuse_ && kept_->valid()) kept_->showFrame();
        if (!offscreen_ && !reuse_ && hasLast_) painter_->drawList(last_);
        size(w, h);
        return SdlCapture::read(renderer_, w, h, rgb, error);
    }

    bool screenshot(const std::string& path, std::string& error) override {
        std::vector<unsigned char> rgb;
        int w = 0, h = 0;
        if (!readFrame(rgb, w, h, error)) return false;
        return SdlCapture::savePng(rgb, w, h, path, error);
    }

private:
    void pixelSize(int& w, int& h) const override { size(w, h); }
    void toggleFullscreen() override { setFull(!full_); }
    void texturesLost() override {
        cache_->clear();
        kept_->invalidate();
    }
    void uncovered() override { kept_->showAgain(); }
    // The kept frame was laid out for the old size: the next one is drawn whole.
    void sizeChanged() override {
        kept_->invalidate();
        kept_->showAgain();
    }

    void show() {
        if (offscreen_)
            SDL_RenderFlush(renderer_);
        else
            SDL_RenderPresent(renderer_);
    }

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

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<TextureCache> cache_;
    std::unique_ptr<SdlPainter> painter_;
    std::unique_ptr<KeptFrame> kept_;
    std::unique_ptr<SdlInput> input_;
    bool offscreen_ = false, video_ = false, ttf_ = false;
    bool full_ = false;
    SDL_Rect restore_{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720};  // the window before full screen
    DrawList widened_;  // this frame's list with its veils over the whole window
    DrawList last_;     // drawing afresh: the last list, for reading the frame back
    bool hasLast_ = false;

    Uint32 format_ = SDL_PIXELFORMAT_ARGB8888;
    bool reuse_ = true;
    float paceFps_ = 0;
    std::chrono::steady_clock::time_point nextTick_{};
    RenderFigures figures_;
};

}  // namespace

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
