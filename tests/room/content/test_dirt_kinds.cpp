// Cobwebs (duster), dirt (brush) and stains (sponge) must be told apart by a child who cannot read colour:
// every room is drawn with one kind of mark shown at a time, and the kinds are compared by the shape of what
// they paint and by how they look in greyscale and to eyes without one kind of cone.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "TestGame.h"
#include "platform/sdl/ArtMask.h"
#include "platform/sdl/SdlWindow.h"
#include "room/LayoutProbe.h"

using namespace tr;
using namespace tr::test;

namespace {

enum Kind { Cobweb, Dirt, Stain, kKinds };
const char* const kKindName[kKinds] = {"cobweb", "dirt", "stain"};

int kindOf(ToolType t) {
    switch (t) {
        case ToolType::duster: return Cobweb;
        case ToolType::brush: return Dirt;
        case ToolType::sponge: return Stain;
        default: return -1;
    }
}

// How a picture looks to someone. The colour-blind views are the full-severity matrices of Machado, Oliveira
// and Fernandes (2009), "A Physiologically-based Model for Simulation of Color Vision Deficiency", applied to
// linear RGB.
struct View {
    const char* name;
    std::array<double, 9> m;
    bool grey;
};
constexpr std::array<double, 9> kSame = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const View kViews[] = {
    {"colour", kSame, false},
    {"greyscale", kSame, true},
    {"protanopia", {0.152286, 1.052583, -0.204868, 0.114503, 0.786281, 0.099216, -0.003882, -0.048116, 1.051998}, false},
    {"deuteranopia", {0.367322, 0.860646, -0.227968, 0.280085, 0.672501, 0.047413, -0.011820, 0.042940, 0.968881}, false},
    {"tritanopia", {1.255528, -0.076749, -0.178779, -0.078411, 0.930809, 0.147602, 0.004733, 0.691367, 0.303900}, false},
};

double linear(unsigned char c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

struct Lab {
    double L = 0, a = 0, b = 0;
};
double distance(const Lab& p, const Lab& q) { return std::hypot(p.L - q.L, p.a - q.a, p.b - q.b); }

// CIELAB (D65) of an sRGB pixel as the view sees it.
Lab seen(const unsigned char* px, const View& v) {
    const double r0 = linear(px[0]), g0 = linear(px[1]), b0 = linear(px[2]);
    auto clamp01 = [](double x) { return std::clamp(x, 0.0, 1.0); };
    const double r = clamp01(v.m[0] * r0 + v.m[1] * g0 + v.m[2] * b0);
    const double g = clamp01(v.m[3] * r0 + v.m[4] * g0 + v.m[5] * b0);
    const double b = clamp01(v.m[6] * r0 + v.m[7] * g0 + v.m[8] * b0);
    const double X = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double Y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double Z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    Lab out{116 * f(Y) - 16, 500 * (f(X) - f(Y)), 200 * (f(Y) - f(Z))};
    if (v.grey) out.a = out.b = 0;
    return out;
}

struct Frame {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3];
    }
};

int changeAt(const Frame& a, const Frame& b, int x, int y) {
    const unsigned char *p = a.at(x, y), *q = b.at(x, y);
    int m = 0;
    for (int c = 0; c < 3; ++c) m = std::max(m, std::abs(int(p[c]) - int(q[c])));
    return m;
}

// A pixel the mark clearly paints changes by at least this much in some channel.
constexpr int kShapeChange = 40;

struct Pixel {
    int x, y;
};

// The shape of one mark, from its clearly painted pixels.
struct Shape {
    int area = 0;
    double ragged = 0;    // boundary pixels / sqrt(area): about 3.5 for a disc, far more for thin lines
    int parts = 0;        // separate pieces (crumbs, drops) that are not specks
    double solidity = 0;  // area of the largest piece / area of its convex hull
};

double hullArea(std::vector<Pixel> p) {
    std::sort(p.begin(), p.end(), [](Pixel a, Pixel b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    if (p.size() < 3) return static_cast<double>(p.size());
    auto cross = [](Pixel o, Pixel a, Pixel b) {
        return static_cast<double>(a.x - o.x) * (b.y - o.y) - static_cast<double>(a.y - o.y) * (b.x - o.x);
    };
    std::vector<Pixel> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    h.resize(k - 1);
    double area = 0, rim = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        const Pixel a = h[i], b = h[(i + 1) % h.size()];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        rim += std::hypot(b.x - a.x, b.y - a.y);
    }
    return std::abs(area) / 2 + rim / 2 + 1;  // the hull runs through pixel centres: add the half pixel outside it
}

Shape shapeOf(const std::vector<Pixel>& px, int x0, int y0, int w, int h) {
    Shape s;
    std::vector<int> grid(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    auto cell = [&](int x, int y) -> int& {
        return grid[static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(w) + (x - x0)];
    };
    auto in = [&](int x, int y) { return x >= x0 && y >= y0 && x < x0 + w && y < y0 + h && cell(x, y) != 0; };
    for (const Pixel& p : px) cell(p.x, p.y) = -1;
    s.area = static_cast<int>(px.size());
    if (s.area == 0) return s;
    int boundary = 0;
    for (const Pixel& p : px)
        boundary += !in(p.x - 1, p.y) || !in(p.x + 1, p.y) || !in(p.x, p.y - 1) || !in(p.x, p.y + 1) ? 1 : 0;
    s.ragged = boundary / std::sqrt(static_cast<double>(s.area));
    // Pieces, 8-connected; specks below a small share of the mark are anti-aliasing, not crumbs.
    const int speck = std::max(6, s.area / 400);
    std::vector<Pixel> largest;
    int label = 0;
    for (const Pixel& p : px) {
        if (cell(p.x, p.y) != -1) continue;
        ++label;
        std::vector<Pixel> piece, todo{p};
        cell(p.x, p.y) = label;
        while (!todo.empty()) {
            const Pixel q = todo.back();
            todo.pop_back();
            piece.push_back(q);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (in(q.x + dx, q.y + dy) && cell(q.x + dx, q.y + dy) == -1) {
                        cell(q.x + dx, q.y + dy) = label;
                        todo.push_back({q.x + dx, q.y + dy});
                    }
        }
        if (static_cast<int>(piece.size()) >= speck) ++s.parts;
        if (piece.size() > largest.size()) largest = std::move(piece);
    }
    s.solidity = static_cast<double>(largest.size()) / hullArea(largest);
    return s;
}

// The shape of a mark's picture at the size the room draws it: its painted pixels (alpha at least half).
Shape drawnShape(const GameObject& o, float ppu) {
    const auto* s = o.GetComponent<SpriteRenderer>();
    const Affine a = o.worldMatrix();
    const int w = std::max(8, static_cast<int>(std::lround(s->size.x * a.scaleX() * ppu)));
    const int h = std::max(8, static_cast<int>(std::lround(s->size.y * a.scaleY() * ppu)));
    const auto m = artMask(s->sprite, w, h);
    std::vector<Pixel> px;
    if (m)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (m->alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] >= 128)
                    px.push_back({x, y});
    return shapeOf(px, 0, 0, w, h);
}

// The shape cues in which two kinds differ clearly: raggedness, the number of pieces, solidity.
int shapeCues(const Shape& p, const Shape& q, std::string& which) {
    int n = 0;
    auto cue = [&](bool differs, const char* name) {
        if (!differs) return;
        ++n;
        which += which.empty() ? name : std::string(", ") + name;
    };
    cue(std::max(p.ragged, q.ragged) >= 1.5 * std::min(p.ragged, q.ragged), "outline");
    cue(std::abs(p.parts - q.parts) >= 3, "pieces");
    cue(std::abs(p.solidity - q.solidity) >= 0.15, "solidity");
    return n;
}

// The middle value of each cue over a kind's marks.
Shape typical(std::vector<Shape> v) {
    Shape out;
    if (v.empty()) return out;
    auto mid = [&](auto field) {
        std::sort(v.begin(), v.end(), [&](const Shape& a, const Shape& b) { return a.*field < b.*field; });
        return v[v.size() / 2].*field;
    };
    out.area = mid(&Shape::area);
    out.ragged = mid(&Shape::ragged);
    out.parts = mid(&Shape::parts);
    out.solidity = mid(&Shape::solidity);
    return out;
}

// One room drawn on its own background four times, without the other things in it: no marks, then only the
// cobwebs, only the dirt, only the stains.
class DirtShots {
public:
    static constexpr int W = 1920, H = 1080;

    explicit DirtShots(int room) {
        g_.world().setScreenSize(W, H);
        g_.room(room);
        SdlOptions o;
        o.offscreen = true;
        o.width = W;
        o.height = H;
        o.reuseFrames = false;
        std::string error;
        window_ = createSdlWindow(o, error);
        EXPECT_TRUE(window_) << error;
        for (const TaskItem& t : taskItems(g_, room)) {
            if (!t.obj) continue;
            const int k = t.row->ACTION == ItemActionType::clean ? kindOf(t.row->TOOL) : -1;
            if (k >= 0) {
                marks_[static_cast<std::size_t>(k)].push_back(t.obj);
            } else {
                hide(*t.obj);
            }
        }
        none_ = draw(-1);
        for (int k = 0; k < kKinds; ++k) only_[static_cast<std::size_t>(k)] = draw(k);
    }

    const std::vector<GameObject*>& marks(int k) const { return marks_[static_cast<std::size_t>(k)]; }
    const Frame& only(int k) const { return only_[static_cast<std::size_t>(k)]; }
    float ppu() const { return Probe(g_.world()).ppu(); }

    // Screen box of a mark's picture, inside the frame.
    void box(const GameObject& o, int& x0, int& y0, int& x1, int& y1) const {
        const auto* s = o.GetComponent<SpriteRenderer>();
        const Affine m = o.worldMatrix();
        float ax = 1e9f, ay = 1e9f, bx = -1e9f, by = -1e9f;
        for (const float u : {-0.5f, 0.5f})
            for (const float v : {-0.5f, 0.5f}) {
                const Vec2 wpt = m.apply(u * s->size.x, v * s->size.y);
                const Vec2 p = g_.world().WorldToScreenPoint({wpt.x, wpt.y, 0});
                ax = std::min(ax, p.x), ay = std::min(ay, p.y), bx = std::max(bx, p.x), by = std::max(by, p.y);
            }
        x0 = std::clamp(static_cast<int>(ax) - 2, 0, W - 1), y0 = std::clamp(static_cast<int>(ay) - 2, 0, H - 1);
        x1 = std::clamp(static_cast<int>(bx) + 2, 0, W - 1), y1 = std::clamp(static_cast<int>(by) + 2, 0, H - 1);
    }

    // Mean CIELAB of what the kind's marks clearly paint over the room, as the view sees it.
    Lab look(int k, const View& v) const {
        Lab sum;
        long n = 0;
        for (const GameObject* o : marks(k)) {
            int x0, y0, x1, y1;
            box(*o, x0, y0, x1, y1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (changeAt(only(k), none_, x, y) >= kShapeChange) {
                        const Lab c = seen(only(k).at(x, y), v);
                        sum.L += c.L, sum.a += c.a, sum.b += c.b;
                        ++n;
                    }
        }
        if (n == 0) return sum;
        const double d = static_cast<double>(n);
        return {sum.L / d, sum.a / d, sum.b / d};
    }

private:
    static void hide(GameObject& o) {
        if (auto* s = o.GetComponent<SpriteRenderer>()) s->color.a = 0;
        for (const auto& c : o.children()) hide(*c);
    }

    Frame draw(int shown) {
        for (int k = 0; k < kKinds; ++k)
            for (GameObject* o : marks(k)) o->GetComponent<SpriteRenderer>()->color.a = k == shown ? 1.0f : 0.0f;
        Frame f;
        if (!window_) return f;
        window_->present(g_.world().buildDrawList());
        std::string err;
        EXPECT_TRUE(static_cast<SdlWindow*>(window_.get())->readFrame(f.rgb, f.w, f.h, err)) << err;
        return f;
    }

    mutable TestGame g_{1};  // its world answers screen positions for const queries
    std::unique_ptr<Window> window_;
    std::array<std::vector<GameObject*>, kKinds> marks_;
    Frame none_;
    std::array<Frame, kKinds> only_;
};

}  // namespace

class DirtKinds : public ::testing::TestWithParam<int> {};

// Every pair of kinds differs in its shape (which no colour filter changes), and in every view by at least
// two cues: shape cues, or a clear difference in how the mark looks (CIELAB distance, lightness only in greyscale).
TEST_P(DirtKinds, DifferInShapeAndInEveryView) {
    DirtShots shots(GetParam());
    std::array<Shape, kKinds> shape;
    for (int k = 0; k < kKinds; ++k) {
        ASSERT_FALSE(shots.marks(k).empty()) << kKindName[k];
        std::vector<Shape> v;
        for (const GameObject* o : shots.marks(k)) v.push_back(drawnShape(*o, shots.ppu()));
        shape[static_cast<std::size_t>(k)] = typical(v);
    }
    constexpr double kLookApart = 12;
    for (int i = 0; i < kKinds; ++i)
        for (int j = i + 1; j < kKinds; ++j) {
            const Shape &p = shape[static_cast<std::size_t>(i)], &q = shape[static_cast<std::size_t>(j)];
            std::string which;
            const int cues = shapeCues(p, q, which);
            const std::string pair = std::string(kKindName[i]) + " and " + kKindName[j];
            auto numbers = [](const Shape& s) {
                return "outline " + std::to_string(s.ragged) + ", pieces " + std::to_string(s.parts) + ", solidity " +
                       std::to_string(s.solidity);
            };
            EXPECT_GE(cues, 1) << pair << " have the same shape (" << numbers(p) << " / " << numbers(q) << ")";
            for (const View& v : kViews) {
                const double apart = distance(shots.look(i, v), shots.look(j, v));
                EXPECT_GE(cues + (apart >= kLookApart ? 1 : 0), 2)
                    << pair << " in " << v.name << ": shape cues [" << which << "], look " << apart << " apart (" << numbers(p)
                    << " / " << numbers(q) << ")";
            }
        }
}

auto dirtRoomName = [](const ::testing::TestParamInfo<int>& i) { return "Room" + std::to_string(i.param); };
INSTANTIATE_TEST_SUITE_P(Rooms, DirtKinds, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8), dirtRoomName);

// With TIDYROOMS_SCREENSHOTS naming a folder: one cobweb, one dirt and one stain of room 1 side by side on the
// room's own background, as drawn (dirt-kinds.png), in greyscale and as deuteranopia sees them.
TEST(DirtKindsScreenshots, WritesTheThreeKindsSideBySideWhenAsked) {
    const char* dir = std::getenv("TIDYROOMS_SCREENSHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "set TIDYROOMS_SCREENSHOTS to a folder to write the pictures";
    DirtShots shots(1);
    constexpr int tile = 280, gap = 12;
    const int w = kKinds * tile + (kKinds + 1) * gap, h = tile + 2 * gap;
    for (const View& v : {kViews[0], kViews[1], kViews[3]}) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0x3b, 0x2a, 0x4d));
        for (int k = 0; k < kKinds; ++k) {
            int x0, y0, x1, y1;
            shots.box(*shots.marks(k)[0], x0, y0, x1, y1);
            const int cx = std::clamp((x0 + x1) / 2, tile / 2, DirtShots::W - tile / 2);
            const int cy = std::clamp((y0 + y1) / 2, tile / 2, DirtShots::H - tile / 2);
            for (int y = 0; y < tile; ++y)
                for (int x = 0; x < tile; ++x) {
                    const unsigned char* p = shots.only(k).at(cx - tile / 2 + x, cy - tile / 2 + y);
                    double c[3];
                    for (int i = 0; i < 3; ++i) c[i] = linear(p[i]);
                    auto* out = static_cast<unsigned char*>(s->pixels) + (gap + y) * s->pitch + (gap + k * (tile + gap) + x) * 3;
                    const double lum = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
                    for (int i = 0; i < 3; ++i) {
                        const double m = v.grey ? lum : v.m[3 * i] * c[0] + v.m[3 * i + 1] * c[1] + v.m[3 * i + 2] * c[2];
                        const double e = std::clamp(m, 0.0, 1.0);
                        out[i] = static_cast<unsigned char>(
                            std::lround(255 * (e <= 0.0031308 ? 12.92 * e : 1.055 * std::pow(e, 1 / 2.4) - 0.055)));
                    }
                }
        }
        const std::string name =
            std::string(dir) + "/dirt-kinds" + (v.m == kSame && !v.grey ? "" : std::string("-") + v.name) + ".png";
        EXPECT_EQ(IMG_SavePNG(s, name.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
}
