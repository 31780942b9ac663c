// The SDL window and the screen round the 16:9 area: a pop-up's dimming reaches the bands, and full screen
// takes the display's size even with no window manager.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sdl/SdlWindow.h"

namespace fs = std::filesystem;
using namespace tr;

namespace {

DrawItem rect(float cx, float cy, float w, float h, Rgba c) {
    DrawItem d;
    d.kind = DrawItem::Kind::Rect;
    d.cx = cx;
    d.cy = cy;
    d.w = w;
    d.h = h;
    d.color = c;
    return d;
}

// Red channel of pixel (x, y) of the window's last frame.
int redAt(Window& w, int x, int y) {
    const std::string path = (fs::temp_directory_path() / ("tidyrooms_fit_" + std::to_string(::getpid()) + ".png")).string();
    std::string error;
    EXPECT_TRUE(w.screenshot(path, error)) << error;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    const int r = static_cast<const std::uint8_t*>(s->pixels)[y * s->pitch + x * 4];
    SDL_FreeSurface(s);
    fs::remove(path);
    return r;
}

}  // namespace

TEST(SdlWindowFit, APopUpsDimmingCoversTheBandsToo) {
    unsetenv("DISPLAY");
    SdlOptions o;
    o.offscreen = true;
    o.width = 320;
    o.height = 180;
    std::string error;
    auto window = createSdlWindow(o, error);
    ASSERT_TRUE(window) << error;
    DrawList l;
    l.width = 320;
    l.height = 180;
    l.viewport = {40, 0, 240, 180};  // bands of 40 pixels left and right
    l.clear = {1, 1, 1, 1};
    l.items.push_back(rect(160, 90, 320, 180, {1, 1, 1, 1}));     // a background that runs past the area
    l.items.push_back(rect(160, 90, 240, 180, {0, 0, 0, 0.5f}));  // the pop-up's veil over the area
    window->present(l);
    EXPECT_NEAR(redAt(*window, 160, 90), 128, 3);
    EXPECT_NEAR(redAt(*window, 10, 90), 128, 3) << "the band stays bright";
    EXPECT_NEAR(redAt(*window, 315, 20), 128, 3);
    // Without the veil the band shows the background as it is.
    l.items.pop_back();
    window->present(l);
    EXPECT_EQ(redAt(*window, 10, 90), 255);
}

// Under a bare X server (no window manager): F11 makes the window the display's size and reports it, and a
// second F11 gives the old size back.
TEST(SdlWindowFit, FullScreenTakesTheDisplaysSizeWithoutAWindowManager) {
#ifdef __SANITIZE_ADDRESS__
    // SDL loads the X libraries itself and unloads them with the window; what they keep for the process can
    // then not be named, so the leak check could not tell it from ours. The plain build runs this test.
    GTEST_SKIP() << "not under the leak check";
#endif
    if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb (scripts/deps installs it)";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t x = ::fork();
    if (x == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x640x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string display;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') display += c;  // written once the server is up
    ::close(fds[0]);
    ASSERT_FALSE(display.empty());
    const char* oldDriver = std::getenv("SDL_VIDEODRIVER");
    const std::string keep = oldDriver ? oldDriver : "";
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);  // the same renderer on every machine
    {
        SdlOptions o;
        o.width = 640;
        o.height = 360;
        std::string error;
        auto window = createSdlWindow(o, error);
        ASSERT_TRUE(window) << error;
        auto pressF11 = [] {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.scancode = SDL_SCANCODE_F11;
            SDL_PushEvent(&e);
        };
        // The answer of the X server comes with a later poll; wait for it a bounded number of times.
        auto settle = [&](int w, int h) {
            int gw = 0, gh = 0;
            for (int i = 0; i < 100; ++i) {
                std::vector<PlatformEvent> evs;
                window->poll(evs);
                window->size(gw, gh);
                if (gw == w && gh == h) return true;
                SDL_WaitEventTimeout(nullptr, 20);
            }
            ADD_FAILURE() << "window is " << gw << "x" << gh << ", wanted " << w << "x" << h;
            return false;
        };
        ASSERT_TRUE(settle(640, 360));
        pressF11();
        std::vector<PlatformEvent> evs;
        window->poll(evs);
        bool resized = false;
        for (const auto& e : evs) resized = resized || (e.kind == PlatformEvent::Kind::Resized && e.w == 1024 && e.h == 640);
        EXPECT_TRUE(resized) << "the layout is told the display's size at once";
        EXPECT_TRUE(settle(1024, 640));
        pressF11();
        EXPECT_TRUE(settle(640, 360));
    }
    if (oldDriver)
        setenv("SDL_VIDEODRIVER", keep.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("SDL_RENDER_DRIVER");
    ::kill(x, SIGTERM);
    ::waitpid(x, nullptr, 0);
}
