// The SDL back end drawn offscreen: no display and no sound card needed.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Fingers.h"
#include "platform/Paths.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/TextureCache.h"

namespace fs = std::filesystem;
using namespace tr;

namespace {

// Draws small pictures written by the tests through the offscreen SDL window, saves a screenshot,
// reads it back and probes single pixels whose colour follows from the geometry. Further tests run
// the sound voices on SDL's dummy driver, compare rasters from separate texture caches byte by
// byte, and feed finger events to the pointer logic. Files go into a temporary folder named by
// process id, and the process-wide asset root points there while a test runs. Whatever uses that
// root is destroyed before the old root is put back and the folder removed.
constexpr int W = 320, H = 180;
const Rgba kClear{0.1f, 0.1f, 0.2f, 1};  // 26 26 51

struct Pixel {
    int r = 0, g = 0, b = 0;
};

// Solid green square, and a right-pointing bar with a red tip to tell directions apart.
const char* kSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="#00ff00"/></svg>)";
// The tip is the last fifth of the bar, so drawn 80 wide it covers 16 pixels.
const char* kPointer =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="20"><rect width="100" height="20" fill="#0000ff"/><rect x="80" width="20" height="20" fill="#ff0000"/></svg>)";

class SdlWindowTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test. With both display variables gone, a window that
    // opens has shown that it needs no display.
    static void SetUpTestSuite() {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void SetUp() override {
        oldRoot_ = assetRoot();
        dir_ = fs::temp_directory_path() / ("tidyrooms_sdl_test_" + std::to_string(::getpid()));
        // Art names are looked up under art/ in the asset root, so "t/square.svg" is the file
        // art/t/square.svg here.
        fs::create_directories(dir_ / "art" / "t");
        write("art/t/square.svg", kSquare);
        write("art/t/pointer.svg", kPointer);
        // This file exists but cannot be decoded, a different failure from a name with no file
        // behind it.
        write("art/t/broken.svg", "not a picture");
        // The root has to point at the test's folder before anything is drawn, or the pictures
        // would be looked for among the game's own.
        setAssetRoot(dir_.string());
        SdlOptions o;
        o.offscreen = true;
        o.width = W;
        o.height = H;
        std::string error;
        window_ = createSdlWindow(o, error);
        ASSERT_TRUE(window_) << error;
        // A second view of the same window for the counters of the concrete class; window_ keeps
        // the ownership.
        sdl_ = dynamic_cast<SdlWindow*>(window_.get());
        ASSERT_TRUE(sdl_);
    }

    void TearDown() override {
        // The window goes while its folder and root still stand. Removal reports into an error
        // code, so a leftover folder cannot throw out of the teardown.
        window_.reset();
        setAssetRoot(oldRoot_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }

    static DrawList list() {
        DrawList l;
        l.width = W;
        l.height = H;
        l.viewport = {0, 0, W, H};
        l.clear = kClear;
        return l;
    }

    // The position is the centre: 160, 90 with a size of 80 x 16 covers 120..200 across and 82..98
    // down.
    static DrawItem image(const std::string& art, float cx, float cy, float w, float h) {
        DrawItem d;
        d.art = art;
        d.cx = cx;
        d.cy = cy;
        d.w = w;
        d.h = h;
        return d;
    }

    // Presents, saves a screenshot and reads it back.
    void shoot(const DrawList& l) {
        // Going through the PNG file tests the screenshot on the way. The helper returns void
        // because the ASSERT macros need that, and they leave this helper, not the test that
        // called it.
        window_->present(l);
        const std::string path = (dir_ / "shot.png").string();
        std::string error;
        ASSERT_TRUE(window_->screenshot(path, error)) << error;
        SDL_Surface* raw = IMG_Load(path.c_str());
        ASSERT_TRUE(raw) << IMG_GetError();
        // RGBA32 means the bytes lie as red, green, blue, alpha on any machine, which the reading
        // below counts on.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->w, W);
        ASSERT_EQ(s->h, H);
        pixels_.assign(static_cast<std::size_t>(W * H), {});
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Rows are stepped by the pitch, since a surface may pad them beyond four bytes a
                // pixel.
                const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                pixels_[static_cast<std::size_t>(y * W + x)] = {p[0], p[1], p[2]};
            }
        SDL_FreeSurface(s);
    }

    // No range check: x must be within 0..319 and y within 0..179.
    Pixel at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * W + x)]; }
    bool isClear(int x, int y) const {
        const Pixel p = at(x, y);
        // A channel of 0.1 is 25.5 out of 255 and may round either way, so two steps of slack are
        // allowed.
        return std::abs(p.r - 26) <= 2 && std::abs(p.g - 26) <= 2 && std::abs(p.b - 51) <= 2;
    }
    bool isGreen(int x, int y) const {
        const Pixel p = at(x, y);
        // The clear colour also has low red and blue; its green of 26 is what keeps it from
        // passing.
        return p.g > 200 && p.r < 60 && p.b < 80;
    }
    bool isRed(int x, int y) const {
        const Pixel p = at(x, y);
        return p.r > 200 && p.g < 60 && p.b < 80;
    }
    // Pixels of a box that are not the clear colour.
    int painted(int x0, int y0, int x1, int y1) const {
        // The right and bottom edges are excluded, so a box from 50,60 to 110,120 holds 3600
        // pixels.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += isClear(x, y) ? 0 : 1;
        return n;
    }

    std::string oldRoot_;
    fs::path dir_;
    std::unique_ptr<Window> window_;
    SdlWindow* sdl_ = nullptr;
    std::vector<Pixel> pixels_;
};

TEST_F(SdlWindowTest, DrawsArtEmojiAndTextWithoutADisplay) {
    EXPECT_FALSE(window_->realTime());
    int w = 0, h = 0;
    window_->size(w, h);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);

    DrawList l = list();
    // The viewport covers columns 20 to 299, which puts the probe at 5,5 in the left bar and the
    // one at 30,5 just inside.
    l.viewport = {20, 0, W - 40, H};  // letterbox bars stay black
    l.items.push_back(image("t/square.svg", 60, 90, 60, 60));
    l.items.push_back(image("emoji:🧸", 160, 90, 70, 70));
    DrawItem t;
    t.kind = DrawItem::Kind::Text;
    t.text = "Hi!";
    t.cx = 260;
    t.cy = 90;
    t.w = 80;
    t.fontPx = 40;
    t.bold = true;
    t.color = {1, 1, 0, 1};
    l.items.push_back(t);
    shoot(l);

    // The three channels can add up to zero only if each is zero, so this is true black and not
    // the dark clear colour.
    EXPECT_EQ(at(5, 5).r + at(5, 5).g + at(5, 5).b, 0);
    EXPECT_TRUE(isClear(30, 5));
    EXPECT_TRUE(isGreen(60, 90));
    // The bear: coloured, not grey, and most of its box is covered.
    int coloured = 0;
    for (int y = 60; y < 120; ++y)
        for (int x = 130; x < 190; ++x) {
            const Pixel p = at(x, y);
            // Red must lead blue by more than 40. A grey gives 0 and the clear colour gives -25,
            // while a brown such as (150,100,60) gives 90.
            coloured += !isClear(x, y) && p.r - p.b > 40 ? 1 : 0;
        }
    // A quarter of the 60 x 60 box, 900 pixels, is enough; features of the face may be dark or
    // pale.
    EXPECT_GT(coloured, 60 * 60 / 4);
    // Yellow glyphs with gaps between them.
    int yellow = 0;
    for (int y = 65; y < 115; ++y)
        for (int x = 220; x < 300; ++x) yellow += at(x, y).r > 200 && at(x, y).g > 200 && at(x, y).b < 90 ? 1 : 0;
    EXPECT_GT(yellow, 100);
    // The upper limit is half of the 80 x 50 box, 2000 pixels, so a solid yellow block in place of
    // letters fails.
    EXPECT_LT(yellow, 80 * 50 / 2);
}

TEST_F(SdlWindowTest, RotationTurnsCounterClockwiseAndFlipsCropOnScreen) {
    // The pointer spans 120..200 x 82..98 with its red tip at the right; tipX < 0: no tip anywhere.
    struct Case {
        const char* name;
        float deg;
        bool flipX;
        float fill;
        int tipX, tipY;
    };
    // The bar's centre is 160, 90. A quarter turn stands it upright over 50..130 with the tip in
    // 50..66, hence the probe at 55. Half of the plain bar is 120..160, which leaves the tip out;
    // half of the mirrored one keeps it, because the crop counts from the left of the screen after
    // the flip.
    const Case cases[] = {
        {"plain", 0, false, 1, 195, 90},
        {"quarter turn", 90, false, 1, 160, 55},
        {"half turn", 180, false, 1, 125, 90},
        {"quarter turn back", -90, false, 1, 160, 125},
        {"mirrored", 0, true, 1, 125, 90},
        {"left half", 0, false, 0.5f, -1, 0},
        {"left half of the mirror image", 0, true, 0.5f, 125, 90},
    };
    for (const Case& c : cases) {
        DrawList l = list();
        DrawItem d = image("t/pointer.svg", 160, 90, 80, 16);
        d.rotDeg = c.deg;
        d.flipX = c.flipX;
        d.fill = c.fill;
        l.items.push_back(d);
        shoot(l);
        if (c.tipX < 0) {
            // With no tip expected, the whole window is searched, so a tip drawn in the wrong
            // place is caught too.
            int red = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) red += isRed(x, y) ? 1 : 0;
            EXPECT_EQ(red, 0) << c.name;
            continue;
        }
        EXPECT_TRUE(isRed(c.tipX, c.tipY)) << c.name;
        // The point opposite through the centre must not be red: for the plain bar that is 125,
        // 90, in the blue part. A bar turned the wrong way round fails here.
        EXPECT_FALSE(isRed(320 - c.tipX, 180 - c.tipY)) << c.name;
    }
}

TEST_F(SdlWindowTest, FillClipAndAspectShowTheRightPart) {
    // The square is drawn over 100..220 x 30..150; probes sit in the middle of each quarter.
    enum { TL = 1, TR = 2, BL = 4, BR = 8 };
    struct Case {
        const char* name;
        float fill;
        FillMethod method;
        bool flipX;
        // Left empty, the item is drawn without a clip.
        std::optional<ClipRect> clip;
        int shown;
    };
    // The vertical fill grows from the bottom. The pie starts at the top and runs clockwise: a
    // quarter shows the top right, three quarters add the bottom right and then the bottom left.
    // The clip ends at row 90, the middle of the square.
    const Case cases[] = {
        {"left half", 0.5f, FillMethod::Horizontal, false, {}, TL | BL},
        {"bottom half", 0.5f, FillMethod::Vertical, false, {}, BL | BR},
        {"quarter pie", 0.25f, FillMethod::Radial, false, {}, TR},
        {"three quarter pie", 0.75f, FillMethod::Radial, false, {}, TR | BR | BL},
        {"nothing", 0.0f, FillMethod::Horizontal, false, {}, 0},
        {"clipped to the top", 1.0f, FillMethod::Horizontal, false, ClipRect{0, 0, W, 90}, TL | TR},
    };
    // The probes are listed in the order of the bits, so probe q belongs to bit 1 << q: q = 2 is
    // 130, 120, the bottom left, with value 4.
    const int px[4] = {130, 190, 130, 190}, py[4] = {60, 60, 120, 120};
    for (const Case& c : cases) {
        DrawList l = list();
        DrawItem d = image("t/square.svg", 160, 90, 120, 120);
        d.fill = c.fill;
        d.fillMethod = c.method;
        d.flipX = c.flipX;
        d.clip = c.clip;
        l.items.push_back(d);
        shoot(l);
        for (int q = 0; q < 4; ++q) EXPECT_EQ(isGreen(px[q], py[q]), (c.shown & (1 << q)) != 0) << c.name << ", quarter " << q;
    }

    DrawList l = list();
    // Fitted into 240 x 100, the square becomes 100 x 100 and covers 110..210. The rectangle
    // itself begins at 40, so column 70 tells a fitted picture from a stretched one.
    DrawItem d = image("t/square.svg", 160, 90, 240, 100);
    d.preserveAspect = true;
    l.items.push_back(d);
    shoot(l);
    EXPECT_TRUE(isGreen(160, 90));
    EXPECT_TRUE(isClear(70, 90));  // inside the rect, outside the fitted square
}

TEST_F(SdlWindowTest, RepeatedFramesRasteriseNothing) {
    DrawList l = list();
    l.items.push_back(image("t/square.svg", 60, 90, 60, 60));
    l.items.push_back(image("emoji:🧸", 160, 90, 60, 60));
    DrawItem t;
    t.kind = DrawItem::Kind::Text;
    t.text = "12";
    t.cx = 250;
    t.cy = 90;
    t.w = 60;
    l.items.push_back(t);

    window_->present(l);
    const long first = sdl_->rasterisedCount();
    // One raster each for the square, the bear and the text.
    EXPECT_EQ(first, 3);
    window_->present(l);
    EXPECT_EQ(sdl_->rasterisedCount(), first);

    // A small animated scale change stays in the same raster; doubling the size does not.
    l.items[0].w = l.items[0].h = 62;
    // From 60 to 62 is about three percent, close enough to scale the raster already there.
    window_->present(l);
    EXPECT_EQ(sdl_->rasterisedCount(), first);
    l.items[0].w = l.items[0].h = 120;
    window_->present(l);
    EXPECT_EQ(sdl_->rasterisedCount(), first + 1);
    // One for the square and one for the bear: the larger square takes the place of the smaller,
    // and the text is not counted here.
    EXPECT_EQ(sdl_->cachedArtTextures(), 2u);
}

TEST_F(SdlWindowTest, MissingArtDrawsAPlaceholderAndIsReportedOnce) {
    DrawList l = list();
    l.items.push_back(image("t/nowhere.svg", 80, 90, 80, 80));
    l.items.push_back(image("t/broken.svg", 240, 90, 80, 80));
    ::testing::internal::CaptureStderr();
    // This frame and the one inside shoot both need the missing pictures, so a report made per
    // frame would appear twice.
    window_->present(l);
    shoot(l);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("t/nowhere.svg"), std::string::npos) << err;
    // The first and last place of the name agree when it occurs once. They would also agree if it
    // were absent, which the check before has ruled out.
    EXPECT_EQ(err.find("t/nowhere.svg"), err.rfind("t/nowhere.svg")) << err;
    EXPECT_NE(err.find("t/broken.svg"), std::string::npos) << err;
    EXPECT_EQ(err.find("t/broken.svg"), err.rfind("t/broken.svg")) << err;
    // More than 2500 of the 3600 pixels inside the 80 x 80 item must be painted, so a thin outline
    // is not enough.
    EXPECT_GT(painted(50, 60, 110, 120), 50 * 50);
    EXPECT_GT(painted(210, 60, 270, 120), 50 * 50);
}

// A picture whose rasterising takes longer than its budget is told once and then shown as missing: it is
// never rasterised again, at this size or another, so a slow picture cannot cost every frame.
TEST_F(SdlWindowTest, APictureOverItsRasterisingBudgetIsBrokenArtFromThenOn) {
    DrawList l = list();
    l.items.push_back(image("t/square.svg", 60, 90, 60, 60));
    l.items.push_back(image("t/pointer.svg", 200, 90, 100, 20));
    // Both pictures are rasterised under the normal budget first, so that afterwards the square's
    // new size is the one piece of work left.
    window_->present(l);
    const long before = sdl_->rasterisedCount();
    sdl_->setRasteriseBudget(0);  // any work at all is over it
    l.items[0].w = l.items[0].h = 140;
    ::testing::internal::CaptureStderr();
    window_->present(l);
    // A second frame at the same size: it must neither try the picture again nor add to the count.
    shoot(l);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(sdl_->rasterisedCount(), before + 1) << "only the new size of the square";
    EXPECT_NE(err.find("t/square.svg"), std::string::npos) << err;
    EXPECT_NE(err.find("over the budget"), std::string::npos) << err;
    EXPECT_EQ(err.find("t/pointer.svg"), std::string::npos) << err << ": already drawn, nothing rasterised";
    EXPECT_FALSE(isGreen(60, 90)) << "shown as missing";
    // Later frames and sizes try it no more.
    l.items[0].w = l.items[0].h = 30;
    // Neither a smaller nor a larger size may give the picture another chance, so the count has to
    // stand still through both.
    window_->present(l);
    l.items[0].w = l.items[0].h = 100;
    window_->present(l);
    EXPECT_EQ(sdl_->rasterisedCount(), before + 1);
}

TEST_F(SdlWindowTest, ScreenshotIntoAMissingFolderFails) {
    // With a frame already presented, the folder is what is left to fail on.
    window_->present(list());
    std::string error;
    EXPECT_FALSE(window_->screenshot((dir_ / "no" / "such" / "dir" / "x.png").string(), error));
    EXPECT_FALSE(error.empty());
}

TEST(SdlWindowOpen, ARealWindowWithoutADisplayIsRefusedWithAReason) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const char* old = std::getenv("SDL_VIDEODRIVER");
    // The value is copied because the setenv that follows may invalidate the pointer getenv
    // returned.
    const std::string saved = old ? old : "";
    // Naming x11 keeps SDL from choosing a driver that needs no display. The old setting is put
    // back before the checks.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string error;
    auto w = createSdlWindow(SdlOptions{}, error);
    if (old)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(w, nullptr);
    EXPECT_FALSE(error.empty());
}

// A one-second 16-bit mono tone, written by hand so the test owns its sound.
void writeTone(const fs::path& p) {
    // As many samples as the rate gives one second, long enough for a voice to be still playing
    // when the test asks.
    const std::uint32_t rate = 44100, n = rate;
    std::ofstream f(p, std::ios::binary);
    // Values go out in the machine's own byte order, which is what WAV wants on a little-endian
    // machine.
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size counts what follows it: 36 bytes of headers and two bytes a sample, 36 + 88200
    // = 88236.
    u32(36 + n * 2);
    f.write("WAVEfmt ", 8);
    // The format block is 16 bytes: PCM, one channel, the sample rate, 88200 bytes a second, two
    // bytes a frame and 16 bits a sample. The fields must keep this order.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(n * 2);
    // A step of 0.06 radians gives about 421 Hz at roughly a quarter of full volume. The cast by
    // way of the signed type keeps the bits of negative samples.
    for (std::uint32_t i = 0; i < n; ++i) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.06))));
}

#ifdef TIDYROOMS_SOUNDS_OGG
// An install carries only the Ogg the build encoded; the clip is still named by its WAV.
TEST(SdlAudio, PlaysTheOggBesideWhereTheWavWouldBe) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string oldRoot = assetRoot();
    const fs::path dir = fs::temp_directory_path() / ("tidyrooms_sdl_ogg_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds");
    fs::copy_file(fs::path(TIDYROOMS_SOUNDS_OGG) / "popup.ogg", dir / "sounds" / "popup.ogg");
    std::ofstream(dir / "sounds" / "broken.wav") << "not a sound";  // with its Ogg beside, never read
    fs::copy_file(fs::path(TIDYROOMS_SOUNDS_OGG) / "popup.ogg", dir / "sounds" / "broken.ogg");
    setAssetRoot(dir.string());
    {
        // The inner block ends the audio object's life before the root changes back and the files
        // are deleted.
        std::string note;
        auto audio = createSdlAudio(note);
        ASSERT_TRUE(audio);
        ASSERT_TRUE(note.empty()) << note;
        audio->start(1, "sounds/popup.wav", false, 1);
        audio->start(2, "sounds/broken.wav", false, 1);
        audio->start(3, "sounds/popup.ogg", false, 1);  // named by its Ogg works too
        EXPECT_TRUE(audio->playing(1));
        EXPECT_TRUE(audio->playing(2));
        EXPECT_TRUE(audio->playing(3));
    }
    // The WAV does not exist in this folder, so equal lengths mean that both names lead to the
    // same Ogg.
    EXPECT_DOUBLE_EQ(clipSeconds("sounds/popup.wav"), clipSeconds("sounds/popup.ogg"));
    EXPECT_GT(clipSeconds("sounds/popup.wav"), 0.1);
    setAssetRoot(oldRoot);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
#endif

TEST(SdlAudio, VoicesPlayAndStopIndependently) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string oldRoot = assetRoot();
    const fs::path dir = fs::temp_directory_path() / ("tidyrooms_sdl_audio_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds");
    writeTone(dir / "sounds" / "tone.wav");
    setAssetRoot(dir.string());
    {
        std::string note;
        auto audio = createSdlAudio(note);
        ASSERT_TRUE(audio);
        ASSERT_TRUE(note.empty()) << note;
        audio->start(1, "sounds/tone.wav", false, 1);
        audio->start(2, "sounds/tone.wav", true, 0.5f);
        // No such file: the start must pass quietly and leave voice 3 silent without disturbing
        // the other two.
        audio->start(3, "sounds/none.wav", false, 1);
        EXPECT_TRUE(audio->playing(1));
        EXPECT_TRUE(audio->playing(2));
        EXPECT_FALSE(audio->playing(3));
        audio->setVolume(2, 0);  // muted, still running
        // Volume zero is not a stop, so voice 2 must still count as playing, also after voice 1 is
        // stopped.
        audio->stop(1);
        EXPECT_FALSE(audio->playing(1));
        EXPECT_TRUE(audio->playing(2));
        audio->start(1, "sounds/tone.wav", false, 1);  // the voice can start again
        EXPECT_TRUE(audio->playing(1));
    }
    setAssetRoot(oldRoot);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

// A big picture rasterised in bands on several threads must be the picture rasterised whole.
TEST(TextureCacheBands, BandsMatchTheWholePicture) {
    const fs::path dir = fs::temp_directory_path() / ("tidyrooms_bands_" + std::to_string(::getpid()));
    fs::create_directories(dir / "art" / "t");
    // Shapes across every band edge, an offset viewBox and comma separators.
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1600" height="1000" viewBox="-40,20,800,500">)";
    // Radii run from 20 to 74 and the centres jump 53 units down each time, wrapping at 480, so
    // the circles spread over the whole height. Being translucent they also blend where they
    // overlap, which would show a band painted differently.
    for (int i = 0; i < 30; ++i)
        svg += "<circle cx=\"" + std::to_string(-30 + i * 27) + "\" cy=\"" + std::to_string(30 + (i * 53) % 480) + "\" r=\"" +
               std::to_string(20 + i % 7 * 9) + "\" fill=\"#" + (i % 2 ? "ff7b6b" : "6ba8ff") +
               "\" stroke=\"#3b2a4d\" stroke-width=\"3\" opacity=\"0.8\"/>";
    svg += "</svg>";
    std::ofstream(dir / "art" / "t" / "big.svg") << svg;
    // Sizes in millimetres: the bands cannot be cut, the picture is rasterised whole instead.
    std::ofstream(dir / "art" / "t" / "mm.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="300mm" height="200mm" viewBox="0 0 300 200"><circle cx="150" cy="100" r="90" fill="#7fd9b0"/></svg>)";
    const std::string oldRoot = assetRoot();
    // A real background joins in when the old root has one; otherwise the loop passes over its
    // name.
    const std::string roomBg = oldRoot + "/art/rooms/room8/bg.svg";
    if (fs::exists(roomBg)) fs::copy_file(roomBg, dir / "art" / "t" / "room.svg");
    setAssetRoot(dir.string());
    {
        // The renderer needs some surface to exist. Nothing is drawn on it, so its size does not
        // matter: the rasters are compared through their own surfaces.
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
        ASSERT_TRUE(r);
        for (const char* art : {"t/big.svg", "t/room.svg", "t/mm.svg"}) {
            if (!fs::exists(dir / "art" / art)) continue;
            for (float width : {1280.0f, 1920.0f}) {
                SCOPED_TRACE(std::string(art) + " at " + std::to_string(width));
                // Two caches, so that neither can answer with the other's raster. One goes through
                // prepare, the other rasterises on request. Both end with the loop body, before
                // the renderer is destroyed.
                TextureCache banded(r, SDL_PIXELFORMAT_ARGB8888), whole(r, SDL_PIXELFORMAT_ARGB8888);
                // Width over height: 1.6 for the big picture, so a width of 1280 asks for a height
                // of 800. It must be above zero because it divides.
                const float aspect = whole.aspect(art);
                ASSERT_GT(aspect, 0);
                banded.prepare({{art, width, width / aspect}});
                // However many bands the work was cut into, it counts as one raster.
                EXPECT_EQ(banded.rasterisedCount(), 1);
                const Texture* a = banded.imageRaster(art, width, width / aspect);
                const Texture* b = whole.imageRaster(art, width, width / aspect);
                ASSERT_TRUE(a && b && a->surf && b->surf);
                EXPECT_EQ(banded.rasterisedCount(), 1);  // prepared: not rasterised again
                // The sizes must agree before the pixel loop, which walks both surfaces with the
                // first one's bounds.
                ASSERT_EQ(a->w, b->w);
                ASSERT_EQ(a->h, b->h);
                // At a width of 1280 fewer than 320 such pixels are allowed.
                long off = 0;  // pixels with a channel off by more than 8
                for (int y = 0; y < a->h; ++y)
                    for (int x = 0; x < a->w; ++x) {
                        int d = 0;
                        for (int c = 0; c < 4; ++c)
                            d = std::max(
                                d, std::abs(int(static_cast<const Uint8*>(a->surf->pixels)[y * a->surf->pitch + x * 4 + c]) -
                                            int(static_cast<const Uint8*>(b->surf->pixels)[y * b->surf->pitch + x * 4 + c])));
                        off += d > 8 ? 1 : 0;
                    }
                // The rasteriser's own rounding moves a few edge pixels; a seam would be a whole row.
                EXPECT_LT(off, a->w / 4);
            }
        }
        // The renderer draws into the target surface, so it has to go first.
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(target);
    }
    setAssetRoot(oldRoot);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// SDL's fingers reach the engine each with its own id, so a resting thumb does not block a tap.
// A background bigger than the window (its bleed past the screen's edges) is rasterised only where the
// window shows it: the same pixels there as the whole picture's raster, in about the window's bytes.
TEST(TextureCacheParts, OnlyTheShownPartOfABigPictureIsRasterised) {
    const fs::path dir = fs::temp_directory_path() / ("tidyrooms_parts_" + std::to_string(::getpid()));
    fs::create_directories(dir / "art" / "t");
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2520" height="1600" viewBox="0 0 2520 1600">)";
    // Columns start 63 apart and are 90 wide, so neighbours overlap and edges fall all over the
    // picture. A part taken from the wrong place would not match.
    for (int i = 0; i < 40; ++i)
        svg += "<rect x=\"" + std::to_string(i * 63) + "\" y=\"" + std::to_string((i * 97) % 1500) + "\" width=\"90\" height=\"" +
               std::to_string(60 + i % 5 * 40) + "\" fill=\"#" + (i % 2 ? "ff7b6b" : "6ba8ff") + "\"/>";
    svg += "</svg>";
    std::ofstream(dir / "art" / "t" / "bg.svg") << svg;
    const std::string oldRoot = assetRoot();
    setAssetRoot(dir.string());
    {
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
        ASSERT_TRUE(r);
        // Drawn 2000 x 1270 round the middle of a 1280 x 720 window, and on a 4:3 one.
        struct Case {
            int winW, winH;
            float cx, cy;
        } cases[] = {{1280, 720, 640, 360}, {1024, 768, 512, 384}, {1280, 720, 700, 300}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.winW) + "x" + std::to_string(c.winH));
            // The picture keeps its 2520 : 1600 shape, which makes it about 1269.8 high and larger
            // than each of the windows both ways.
            const float w = 2000, h = 2000 * 1600 / 2520.0f;
            const Share part = TextureCache::shownShare(c.cx, c.cy, w, h, c.winW, c.winH);
            ASSERT_FALSE(part.whole());
            // The share of the picture left of the window's edge: centred at 640 it is (1000 -
            // 640) / 2000 = 0.18. The bottom edge works the same way, (720 - 360 + 634.9) /
            // 1269.8, about 0.78.
            EXPECT_NEAR(part.u0, (w / 2 - c.cx) / w, 1e-4);
            EXPECT_NEAR(part.v1, (c.winH - c.cy + h / 2) / h, 1e-4);
            // The part must come out alike whether it was prepared ahead or made on request, with
            // one raster either way.
            for (bool prepared : {false, true}) {
                TextureCache cache(r, SDL_PIXELFORMAT_ARGB8888), whole(r, SDL_PIXELFORMAT_ARGB8888);
                if (prepared) cache.prepare({{"t/bg.svg", w, h, part}});
                const Texture* a = cache.imageRaster("t/bg.svg", w, h, part);
                const Texture* b = whole.imageRaster("t/bg.svg", w, h);
                ASSERT_TRUE(a && b && a->surf && b->surf);
                EXPECT_EQ(cache.rasterisedCount(), 1);
                ASSERT_TRUE(a->part());
                ASSERT_FALSE(b->part());
                // The part holds the shown share (and a little more, on a grid), no more than the window's
                // size plus the grid.
                EXPECT_LE(a->u0, part.u0);
                EXPECT_LE(a->v0, part.v0);
                EXPECT_GE(a->u1, part.u1 - 1e-4f);
                EXPECT_GE(a->v1, part.v1 - 1e-4f);
                EXPECT_LE(a->w, c.winW + 128);
                EXPECT_LE(a->h, c.winH + 128);
                // Even at both limits above, 1408 x 848 is about 47 percent of a 2000 x 1270
                // raster.
                EXPECT_LT(static_cast<double>(a->w) * a->h, 0.6 * b->w * b->h);
                // Where it lies in the whole raster, the same pixels.
                const int ox = static_cast<int>(std::lround(a->u0 * b->w)), oy = static_cast<int>(std::lround(a->v0 * b->h));
                // The part's first pixel is at ox, oy in the whole raster: a u0 of 0.16 on a width
                // of 2000 would be column 320. Rounding to the nearest keeps a product just below
                // a whole number from slipping one pixel.
                long off = 0;
                // The grid may carry the part up to the picture's end, so the bounds of the whole
                // raster are checked as well.
                for (int y = 0; y < a->h && oy + y < b->h; ++y)
                    for (int x = 0; x < a->w && ox + x < b->w; ++x) {
                        int d = 0;
                        for (int k = 0; k < 4; ++k)
                            d = std::max(
                                d, std::abs(int(static_cast<const Uint8*>(a->surf->pixels)[y * a->surf->pitch + x * 4 + k]) -
                                            int(static_cast<const Uint8*>(
                                                b->surf->pixels)[(oy + y) * b->surf->pitch + (ox + x) * 4 + k])));
                        off += d > 8 ? 1 : 0;
                    }
                EXPECT_LT(off, a->w / 4);
                // The same part again is the same raster.
                EXPECT_EQ(cache.imageRaster("t/bg.svg", w, h, TextureCache::shownShare(c.cx + 3, c.cy, w, h, c.winW, c.winH)), a);
            }
        }
        // A 21:9 screen's background, as wide as the window: past the old limit of a raster, sharp.
        {
            // About 1625 high against a window of 1080, so the picture overflows in height alone.
            const float h = 2560 * 1600 / 2520.0f;
            TextureCache cache(r, SDL_PIXELFORMAT_ARGB8888);
            const Texture* t = cache.imageRaster("t/bg.svg", 2560, h, TextureCache::shownShare(1280, 540, 2560, h, 2560, 1080));
            ASSERT_TRUE(t && t->surf);
            EXPECT_TRUE(t->part());
            // The full width with nothing added by the grid, and not scaled down.
            EXPECT_EQ(t->w, 2560);
            EXPECT_LE(t->h, 1080 + 128);
        }
        // A picture no bigger than the window is rasterised whole, however far off the screen it is.
        EXPECT_TRUE(TextureCache::shownShare(1200, 700, 400, 300, 1280, 720).whole());
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(target);
    }
    setAssetRoot(oldRoot);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(SdlFingers, EachFingerReachesTheEngineAndTheLastToLandActs) {
    // SDL gives finger positions as fractions of the window. A window of 1000 x 500 turns 0.05,
    // 0.9 into 50, 450.
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_TouchFingerEvent f{};
        f.type = type;
        f.fingerId = id;
        f.x = x;
        f.y = y;
        return fingerEvent(f, 1000, 500);
    };
    const PlatformEvent thumb = finger(SDL_FINGERDOWN, 7, 0.05f, 0.9f);
    EXPECT_TRUE(thumb.touch);
    EXPECT_EQ(thumb.finger, 7);
    EXPECT_FLOAT_EQ(thumb.x, 50);
    EXPECT_FLOAT_EQ(thumb.y, 450);
    // SDL's finger event carries no contact size, so the field stays zero.
    EXPECT_EQ(thumb.contactMm, 0);
    Fingers fingers;
    std::vector<Fingers::Step> steps;
    // The thumb lands and presses. The second finger's landing cancels that press and starts its
    // own, and its lift ends it. The thumb's lift then adds nothing, since its press is already
    // cancelled: four events in, four steps out.
    for (const PlatformEvent& e : {thumb, finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f), finger(SDL_FINGERUP, 9, 0.5f, 0.5f),
                                   finger(SDL_FINGERUP, 7, 0.05f, 0.9f)})
        fingers.feed(e, steps);
    using K = PlatformEvent::Kind;
    ASSERT_EQ(steps.size(), 4u);
    const K kinds[] = {K::PointerDown, K::PointerCancel, K::PointerDown, K::PointerUp};
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].kind, kinds[i]) << i;
    // The release lies at 0.5 of 1000, so it belongs to the second finger and not to the thumb at
    // 50.
    EXPECT_FLOAT_EQ(steps[3].x, 500);
}
