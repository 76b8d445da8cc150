// velunor-demo-pictures DEMO_DIR
//
// Paints the demo pictures once: a landscape per blog media item (uploads/<file>) and per
// photo post (photos/<id>-640.jpg, -320, -150, or .png/.webp when the post's "format" says
// so, 640 pixels wide and "height" high), plus the feed's profile picture, as JPEG (or
// WebP) at quality 75. Each picture's theme comes from the "theme" key of its entry, and
// its details from a seed made of its name, so a run always paints the same pictures.
// The pictures are committed; run this only when the demo entries change.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <png.h>
#include <turbojpeg.h>
#include <webp/encode.h>

namespace json = boost::json;

namespace {

// Channels run from 0 to 255 as floats, so repeated blending does not round at each step. The
// grain may push them slightly outside; Canvas::Bytes brings them back.
struct Rgb {
    float r = 0, g = 0, b = 0;
};

// t = 0 gives a and t = 1 gives b; from 0 to 200 at 0.25 the result is 50. Paint relies on the
// clamp, as it passes depths and waves that can leave the range.
Rgb Mix(Rgb a, Rgb b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Splits 0xRRGGBB: 0x3a7bd5 becomes 58, 123, 213.
Rgb Hex(std::uint32_t v) {
    return {static_cast<float>((v >> 16) & 255), static_cast<float>((v >> 8) & 255), static_cast<float>(v & 255)};
}

// A small deterministic generator, so pictures do not change between runs or machines.
class Seeded {
public:
    // Folds the name into the state byte by byte. The cast to unsigned char gives bytes above 127
    // the same value whether char is signed or not, and the unsigned product wraps by definition.
    explicit Seeded(const std::string& name) {
        for (const char c : name) state_ = (state_ ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    // Returns a value from 0 to just under 1. Each call moves the state on, so adding, removing or
    // reordering a draw in Paint changes what is drawn after it.
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<float>(state_ % 1000003) / 1000003.0f;
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    std::uint64_t state_ = 1469598103934665603ULL;
};

// The colours change role with the flags. With sea, the water runs from far at the horizon to near
// at the front; on land the ground runs from near to ground. The mountains use far as well, and
// the foreground strip uses ground.
struct Theme {
    Rgb skyTop, skyHorizon, sun, far, near, ground;
    // Each flag switches on a painting step of its own, and they combine freely, except that sea
    // replaces the land and with it the dune stripes.
    bool sea = false, night = false, palms = false, bungalows = false, houses = false, cypress = false,
         skyline = false, snow = false, dunes = false, trees = false;
    // At 0.55 a picture 640 pixels high has its horizon at row 352.
    float horizon = 0.55f;    // fraction of the height
    // Zero leaves the range out.
    float mountains = 0.0f;   // height of the far range, fraction of the height
};

// Starts from a plain daytime land scene and lets the matching branch override parts of it. An
// unknown name is no error: it returns those starting values.
Theme ThemeFor(const std::string& name) {
    Theme t;
    t.skyTop = Hex(0x3a7bd5);
    t.skyHorizon = Hex(0xbfe3f5);
    t.sun = Hex(0xfff4d6);
    t.far = Hex(0x7d9fb5);
    t.near = Hex(0x4d7a4f);
    t.ground = Hex(0xe8d8b0);
    if (name == "beach" || name == "lagoon") {
        t.sea = true;
        t.palms = true;
        t.bungalows = name == "beach";
        t.horizon = 0.5f;
        t.far = Hex(0x1fb5c9);
        t.near = Hex(0x0f8fb0);
        t.ground = Hex(0xf2e4c4);
        t.mountains = name == "lagoon" ? 0.22f : 0.0f;
        // Has to follow the shared far colour above. The lagoon has mountains, which are painted
        // in far, so it turns green here, and the water at the horizon starts from that green too.
        if (name == "lagoon") t.far = Hex(0x2f6b4f);
    } else if (name == "aegean" || name == "coast") {
        t.sea = true;
        t.houses = true;
        t.horizon = 0.52f;
        t.skyTop = Hex(0x2a6fd0);
        t.far = Hex(0x8a7a6a);
        t.near = Hex(0x1060a8);
        t.ground = Hex(0xb89b7a);
        t.mountains = 0.12f;
        // The coast is the aegean scene with a warmer horizon and sun.
        if (name == "coast") {
            t.skyHorizon = Hex(0xf7d9a8);
            t.sun = Hex(0xffe2a0);
        }
    } else if (name == "mountain" || name == "fjord") {
        t.mountains = 0.38f;
        t.snow = true;
        t.horizon = 0.66f;
        t.far = Hex(0x5a6f85);
        t.near = Hex(0x35503e);
        t.ground = Hex(0x4a6a4a);
        // A fjord is the mountain scene with water, so near changes from the colour of land to
        // that of water.
        t.sea = name == "fjord";
        if (t.sea) t.near = Hex(0x20506a);
        t.trees = true;
    } else if (name == "autumn") {
        t.skyTop = Hex(0x6d8fc0);
        t.skyHorizon = Hex(0xf3dcc0);
        t.mountains = 0.2f;
        t.horizon = 0.62f;
        t.far = Hex(0x8a6f88);
        // Its red part is 192, above the 150 at which Paint picks autumn leaves for the trees.
        t.near = Hex(0xc0502a);
        t.ground = Hex(0x8c3a20);
        t.trees = true;
    } else if (name == "hills") {
        t.skyHorizon = Hex(0xf6e2b8);
        t.sun = Hex(0xffe7a8);
        t.horizon = 0.5f;
        t.mountains = 0.1f;
        t.far = Hex(0x9fae7a);
        t.near = Hex(0x8aa04a);
        t.ground = Hex(0xc9b35a);
        t.cypress = true;
    } else if (name == "desert" || name == "dunes") {
        t.skyTop = Hex(0x4a86c8);
        t.skyHorizon = Hex(0xf4d9b0);
        t.sun = Hex(0xfff0c0);
        t.horizon = 0.58f;
        t.far = Hex(0xc98a5a);
        t.near = Hex(0xd99a5e);
        t.ground = Hex(0xe8b07a);
        t.dunes = true;
        t.mountains = name == "desert" ? 0.14f : 0.0f;
        // Of the two, desert gets the mountains and dunes gets the towers at the horizon.
        t.skyline = name == "dunes";
    } else if (name == "aurora") {
        t.night = true;
        t.skyTop = Hex(0x050a1e);
        t.skyHorizon = Hex(0x12304a);
        // At night the sun colour serves for a smaller disc and its glow.
        t.sun = Hex(0xe8f0ff);
        t.mountains = 0.25f;
        t.snow = true;
        t.horizon = 0.7f;
        t.far = Hex(0x1a2a3c);
        t.near = Hex(0x223446);
        t.ground = Hex(0xc8d4e0);
    } else if (name == "city") {
        t.skyHorizon = Hex(0xf2c9a0);
        t.skyline = true;
        t.sea = true;
        t.horizon = 0.62f;
        t.near = Hex(0x2a5a80);
        t.ground = Hex(0x6a6a70);
    } else if (name == "pool") {
        t.sea = true;
        t.palms = true;
        t.horizon = 0.45f;
        t.near = Hex(0x30c0e0);
        t.far = Hex(0x20a8d0);
        t.ground = Hex(0xf0ece4);
    } else if (name == "sunset") {
        t.skyTop = Hex(0x5a3a8a);
        t.skyHorizon = Hex(0xff9a50);
        t.sun = Hex(0xffd080);
        t.sea = true;
        t.palms = true;
        t.horizon = 0.6f;
        t.near = Hex(0x6a4a7a);
        t.ground = Hex(0x3a2a30);
    }
    return t;
}

// A picture in memory, row by row from the top. The drawing methods clip at the edges, so shapes
// may reach outside; At does not check and needs a position inside.
class Canvas {
public:
    // The cast comes before the product, so the pixel count is computed in size_t and not in int.
    // Pixels start out black.
    Canvas(int w, int h) : w_(w), h_(h), pixels_(static_cast<std::size_t>(w) * h) {}
    int W() const { return w_; }
    int H() const { return h_; }
    // On a canvas 640 wide, x = 3 and y = 2 is element 1283.
    Rgb& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * w_ + x]; }
    void Blend(int x, int y, Rgb c, float alpha) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        At(x, y) = Mix(At(x, y), c, alpha);
    }
    // Edges are cut to whole pixels and the far edge is left out: x from 2.7 to 4.2 fills columns
    // 2 and 3. A rectangle whose edges fall in the same pixel paints nothing.
    void FillRect(float x0, float y0, float x1, float y1, Rgb c) {
        for (int y = std::max(0, static_cast<int>(y0)); y < std::min(h_, static_cast<int>(y1)); ++y) {
            for (int x = std::max(0, static_cast<int>(x0)); x < std::min(w_, static_cast<int>(x1)); ++x) At(x, y) = c;
        }
    }
    // d is 0 at the centre and 1 on the rim. The colour is solid up to d = 5/6 and fades from
    // there, which softens the edge. Both radii must be above zero, since they divide.
    void FillEllipse(float cx, float cy, float rx, float ry, Rgb c) {
        for (int y = std::max(0, static_cast<int>(cy - ry)); y < std::min(h_, static_cast<int>(cy + ry + 1)); ++y) {
            for (int x = std::max(0, static_cast<int>(cx - rx)); x < std::min(w_, static_cast<int>(cx + rx + 1)); ++x) {
                const float dx = (x - cx) / rx, dy = (y - cy) / ry;
                const float d = dx * dx + dy * dy;
                if (d <= 1.0f) Blend(x, y, c, std::min(1.0f, (1.0f - d) * 6.0f));
            }
        }
    }
    // Stamps discs about a pixel apart. `width` is their radius, so the stroke is about twice as
    // wide as the number given.
    void Line(float x0, float y0, float x1, float y1, float width, Rgb c) {
        // The added 1 keeps the division below valid for a line of zero length.
        const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) + 1;
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            FillEllipse(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width, width, c);
        }
    }
    // Packs the rows without padding, three bytes a pixel, as the three encoders are told to
    // expect. The clamp must come before the cast, because converting a float outside the byte
    // range is undefined.
    std::vector<unsigned char> Bytes() const {
        std::vector<unsigned char> out;
        out.reserve(pixels_.size() * 3);
        for (const Rgb& p : pixels_) {
            out.push_back(static_cast<unsigned char>(std::clamp(p.r, 0.0f, 255.0f)));
            out.push_back(static_cast<unsigned char>(std::clamp(p.g, 0.0f, 255.0f)));
            out.push_back(static_cast<unsigned char>(std::clamp(p.b, 0.0f, 255.0f)));
        }
        return out;
    }
    // Averages the block of source pixels behind each target pixel. From 640 to 320 that is two
    // columns; from 640 to 150 it is four or five, with pixel 0 taking columns 0 to 3 and pixel 3
    // taking 12 to 16.
    Canvas Scaled(int w, int h) const {
        Canvas out(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The max keeps at least one source column in the block, so the average below does
                // not divide by zero even when enlarging.
                const int x0 = x * w_ / w, x1 = std::max(x0 + 1, (x + 1) * w_ / w);
                const int y0 = y * h_ / h, y1 = std::max(y0 + 1, (y + 1) * h_ / h);
                Rgb sum;
                for (int yy = y0; yy < y1; ++yy) {
                    for (int xx = x0; xx < x1; ++xx) {
                        const Rgb& p = pixels_[static_cast<std::size_t>(yy) * w_ + xx];
                        sum.r += p.r;
                        sum.g += p.g;
                        sum.b += p.b;
                    }
                }
                const float n = static_cast<float>((x1 - x0) * (y1 - y0));
                out.At(x, y) = {sum.r / n, sum.g / n, sum.b / n};
            }
        }
        return out;
    }

private:
    int w_, h_;
    std::vector<Rgb> pixels_;
};

// The three weights add up to 1, so the result stays within plus or minus scale. `phase` must
// point to three values, which shift the waves and so shape the ridge.
float Ridge(float x, const float* phase, float scale) {
    return scale * (0.55f * std::sin(x * 2.1f + phase[0]) + 0.3f * std::sin(x * 5.3f + phase[1]) +
                    0.15f * std::sin(x * 11.7f + phase[2]));
}

// Paints from back to front, each step covering what lies behind it: sky, sun, mountains, ground,
// foreground, then buildings and plants, and the grain last. Moving a step changes both what hides
// what and the random draws that follow.
void Paint(Canvas& c, const Theme& t, Seeded& rnd) {
    const int w = c.W(), h = c.H();
    const float horizon = t.horizon * h;
    const float sunX = rnd.Range(0.2f, 0.8f) * w;
    const float sunY = horizon * rnd.Range(0.35f, 0.7f);
    const float sunR = h * (t.night ? 0.035f : 0.06f);
    // Values in braces are evaluated from left to right, so these draws have a fixed order.
    const float phase[3] = {rnd.Range(0, 6.28f), rnd.Range(0, 6.28f), rnd.Range(0, 6.28f)};
    const float nearPhase[3] = {rnd.Range(0, 6.28f), rnd.Range(0, 6.28f), rnd.Range(0, 6.28f)};

    // Sky with the sun's glow, and on a night sky the stars and the aurora's bands.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The power holds the top colour longer: halfway to the horizon the mix is about 0.33
            // instead of 0.5. Below the horizon the ratio passes 1 and Mix clamps it.
            Rgb sky = Mix(t.skyTop, t.skyHorizon, std::pow(static_cast<float>(y) / std::max(1.0f, horizon), 1.6f));
            const float d = std::hypot(x - sunX, y - sunY);
            // The glow is strongest at the sun's centre, 0.55, and drops by a factor of e for each
            // 3.5 radii of distance.
            sky = Mix(sky, t.sun, std::exp(-d / (sunR * 3.5f)) * 0.55f);
            if (t.night) {
                // The band's centre swings between 0.20 and 0.36 of the height, in a little over
                // one wave across the picture.
                const float band = std::sin(static_cast<float>(x) / w * 7.0f + phase[0]) * h * 0.08f + h * 0.28f;
                const float dist = std::fabs(y - band);
                sky = Mix(sky, Hex(0x40ff9a), std::exp(-dist / (h * 0.05f)) * 0.55f);
            }
            c.At(x, y) = sky;
        }
    }
    // A picture 640 wide gets 160 stars in the upper four fifths of the sky. They come before the
    // disc, which covers those behind it.
    if (t.night) {
        for (int i = 0; i < w / 4; ++i) c.Blend(static_cast<int>(rnd.Range(0, w)), static_cast<int>(rnd.Range(0, horizon * 0.8f)), Hex(0xffffff), rnd.Range(0.4f, 1.0f));
    }
    c.FillEllipse(sunX, sunY, sunR, sunR, t.sun);

    // The far range, paler toward the sky, with snow on its peaks.
    if (t.mountains > 0) {
        for (int x = 0; x < w; ++x) {
            // The bracket lies between 0.2 and 1.1, so the ridge stays above the horizon. With
            // mountains at 0.38 and 640 rows, peaks rise from about 49 to 268 pixels.
            const float top = horizon - t.mountains * h * (0.65f + Ridge(static_cast<float>(x) / w * 3.0f, phase, 0.45f));
            for (int y = std::max(0, static_cast<int>(top)); y < static_cast<int>(horizon) && y < h; ++y) {
                // 0 at the ridge and 1 at the horizon, so the haze mixed into the rock is thickest
                // at the top.
                const float depth = (y - top) / std::max(1.0f, horizon - top);
                Rgb rock = Mix(Mix(t.far, t.skyHorizon, 0.35f), t.far, depth);
                // Measured from the ridge in the same column, so the snow follows the outline; in
                // a 640 high mountain picture it is about 44 pixels deep.
                if (t.snow && y - top < t.mountains * h * 0.18f) rock = Mix(rock, Hex(0xf4f8fc), 0.85f);
                c.At(x, y) = rock;
            }
        }
    }

    // Below the horizon: water with the sun's reflection, or rolling land or dunes.
    for (int y = static_cast<int>(horizon); y < h; ++y) {
        // The first row may lie a fraction above the horizon and give a slightly negative depth,
        // which Mix takes as 0. The max guards the division when there is almost no ground.
        const float depth = (y - horizon) / std::max(1.0f, h - horizon);
        for (int x = 0; x < w; ++x) {
            Rgb ground;
            if (t.sea) {
                ground = Mix(t.far, t.near, depth);
                // The inner sine bends the horizontal stripes so they look like ripples. Only the
                // positive half brightens the water, by at most 0.12 in the sun's column and less
                // to both sides.
                const float shimmer = std::sin(y * 0.9f + std::sin(x * 0.05f + phase[1]) * 2.0f);
                ground = Mix(ground, t.sun, std::max(0.0f, shimmer) * 0.12f * std::exp(-std::fabs(x - sunX) / (w * 0.08f)));
            } else {
                // The wave shifts the depth by up to 0.15 either way, which turns straight colour
                // bands into rolling ones.
                const float wave = Ridge(static_cast<float>(x) / w * 2.0f, nearPhase, 0.5f);
                ground = Mix(t.near, t.ground, depth + wave * 0.3f);
                if (t.dunes) ground = Mix(ground, Hex(0x9a5a3a), std::max(0.0f, std::sin(x * 0.02f + y * 0.05f + phase[2])) * 0.25f);
            }
            c.At(x, y) = ground;
        }
    }
    // A foreground strip of sand or land, curved.
    const float shore = h * (t.sea ? 0.86f : 0.92f);
    for (int x = 0; x < w; ++x) {
        // The edge wanders 0.04 of the height around the shore line: with sea, between 0.82 and
        // 0.90. Below it the ground darkens slowly toward the bottom.
        const float top = shore + Ridge(static_cast<float>(x) / w * 1.5f, nearPhase, h * 0.04f);
        for (int y = std::max(0, static_cast<int>(top)); y < h; ++y) c.At(x, y) = Mix(t.ground, Hex(0x000000), (y - top) / h * 0.6f);
    }

    if (t.skyline) {
        float x = w * rnd.Range(0.05f, 0.3f);
        // The limit is drawn anew at each test, so the row of towers ends somewhere between 0.7
        // and 0.95 of the width. It does end, because x grows by at least a tower's width each
        // time.
        while (x < w * rnd.Range(0.7f, 0.95f)) {
            const float bw = w * rnd.Range(0.02f, 0.05f);
            const float bh = h * rnd.Range(0.08f, t.dunes ? 0.28f : 0.35f);
            // Mixing in the horizon colour makes the towers look distant, each by a different
            // amount.
            const Rgb tower = Mix(Hex(0x4a5a70), t.skyHorizon, rnd.Range(0.1f, 0.4f));
            c.FillRect(x, horizon - bh, x + bw, horizon + 1, tower);
            // Window rows are 2 pixels high and 6 apart, counted in pixels whatever the picture's
            // size.
            for (float wy = horizon - bh + 4; wy < horizon - 3; wy += 6) c.FillRect(x + 2, wy, x + bw - 2, wy + 2, Mix(tower, t.sun, 0.35f));
            x += bw + w * rnd.Range(0.0f, 0.02f);
        }
    }
    if (t.houses) {
        // The houses stay in the left 45 percent, at or slightly above the horizon. Numbers 0, 4,
        // 8 and 12 get a blue dome.
        for (int i = 0; i < 14; ++i) {
            const float hx = w * rnd.Range(0.0f, 0.45f);
            const float hy = horizon - h * rnd.Range(0.0f, 0.1f);
            const float s = h * rnd.Range(0.025f, 0.05f);
            c.FillRect(hx, hy - s, hx + s * 1.4f, hy, Hex(0xf8f8f4));
            if (i % 4 == 0) c.FillEllipse(hx + s * 0.7f, hy - s, s * 0.6f, s * 0.5f, Hex(0x1a5fb4));
        }
    }
    if (t.bungalows) {
        // 35 percent of the way from the horizon to the bottom: row 432 in a beach picture 640
        // high.
        const float y = horizon + (h - horizon) * 0.35f;
        c.Line(w * 0.1f, y + 6, w * 0.75f, y + 6, 1.2f, Hex(0x6a4a30));
        for (int i = 0; i < 6; ++i) {
            const float bx = w * (0.12f + i * 0.11f);
            const float s = h * 0.035f;
            c.FillRect(bx, y - s, bx + s * 1.6f, y + 4, Hex(0x8a6a48));
            // The roof is a stack of thin strips, each 0.7 pixels higher and 0.6 shorter at both
            // ends. The rise stays under one pixel, so no gap opens between strips.
            for (int k = 0; k < static_cast<int>(s); ++k) c.FillRect(bx - s * 0.2f + k * 0.6f, y - s - k * 0.7f, bx + s * 1.8f - k * 0.6f, y - s - k * 0.7f + 1, Hex(0xc8a870));
        }
    }
    // Draws from the shared generator through its reference, so the two palms differ and each
    // moves the sequence on.
    auto palm = [&](float baseX, float height) {
        const float baseY = h * 0.98f;
        const float bend = rnd.Range(-0.25f, 0.25f) * height;
        const float topX = baseX + bend, topY = baseY - height;
        c.Line(baseX, baseY, topX, topY, std::max(1.5f, height * 0.025f), Hex(0x4a3a2a));
        for (int k = 0; k < 7; ++k) {
            // Seven fronds fan out from -2.6 to 1.9 radians, each a little off. Rows count
            // downward, so negative angles point up; the quarter of the length added to ey makes
            // the tips droop.
            const float a = -2.6f + k * 0.75f + rnd.Range(-0.15f, 0.15f);
            const float len = height * rnd.Range(0.35f, 0.5f);
            const float ex = topX + std::cos(a) * len, ey = topY + std::sin(a) * len * 0.5f + len * 0.25f;
            c.Line(topX, topY, ex, ey, std::max(1.0f, height * 0.018f), Hex(0x1f4a2a));
        }
    };
    // One palm near each side frames the view; fronds that pass the edge are clipped.
    if (t.palms) {
        palm(w * rnd.Range(0.02f, 0.15f), h * rnd.Range(0.55f, 0.75f));
        palm(w * rnd.Range(0.82f, 0.97f), h * rnd.Range(0.45f, 0.65f));
    }
    if (t.cypress) {
        for (int i = 0; i < 9; ++i) {
            const float cx = w * rnd.Range(0.05f, 0.95f);
            const float cy = horizon + (h - horizon) * rnd.Range(0.1f, 0.6f);
            const float s = h * rnd.Range(0.04f, 0.09f);
            // The ellipse stands on cy and is s high above and below its centre, with 0.22 of that
            // to each side, which gives the slim shape.
            c.FillEllipse(cx, cy - s, s * 0.22f, s, Hex(0x23402a));
        }
    }
    if (t.trees) {
        for (int i = 0; i < 24; ++i) {
            const float cx = w * rnd.Range(0.0f, 1.0f);
            const float cy = h * rnd.Range(0.86f, 0.98f);
            const float s = h * rnd.Range(0.03f, 0.07f);
            // The red part of near tells autumn from the green scenes: 192 there, against 53 for
            // mountain and 32 for fjord. Next is called in the autumn case alone, so the draws
            // differ between the two.
            const Rgb leaf = t.near.r > 150 ? Mix(Hex(0xd04a1a), Hex(0xf0a030), rnd.Next()) : Hex(0x1e3a28);
            c.FillEllipse(cx, cy - s, s * 0.45f, s, leaf);
        }
    }
    // A faint grain, so the picture is not flat as a diagram.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // From -1 to just under 1, and the same for the three channels, so it changes
            // brightness and not hue.
            const float n = (rnd.Next() - 0.5f) * 2.0f;
            Rgb& p = c.At(x, y);
            p = {p.r + n, p.g + n, p.b + n};
        }
    }
}

// Uses no random values. The second and third discs leave a gold ring on the dark one, and the
// bar, in the dark colour, cuts it open on the right.
void PaintProfile(Canvas& c) {
    const float cx = c.W() / 2.0f, cy = c.H() / 2.0f, r = c.W() * 0.48f;
    c.FillRect(0, 0, static_cast<float>(c.W()), static_cast<float>(c.H()), Hex(0xf6f1e7));
    c.FillEllipse(cx, cy, r, r, Hex(0x1b2a3a));
    c.FillEllipse(cx, cy, r * 0.72f, r * 0.72f, Hex(0xc9a45c));
    c.FillEllipse(cx, cy, r * 0.6f, r * 0.6f, Hex(0x1b2a3a));
    c.FillRect(cx + r * 0.05f, cy - r * 0.2f, cx + r * 0.75f, cy + r * 0.2f, Hex(0x1b2a3a));
}

// Encodes in memory before it opens the file, so a failed encoding leaves an existing picture
// alone. It also creates missing folders, which the dated paths under uploads need.
bool WriteJpeg(const Canvas& c, const std::filesystem::path& file) {
    tjhandle handle = tjInitCompress();
    if (handle == nullptr) return false;
    const auto rgb = c.Bytes();
    // A null pointer with size 0 lets TurboJPEG allocate the output, which is why tjFree has to
    // release it. The 0 after the width stands for rows without padding.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const bool ok = tjCompress2(handle, rgb.data(), c.W(), 0, c.H(), TJPF_RGB, &jpeg, &size, TJSAMP_420, 75,
                                TJFLAG_ACCURATEDCT) == 0;
    if (ok) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(jpeg), static_cast<std::streamsize>(size));
    }
    tjFree(jpeg);
    tjDestroy(handle);
    if (!ok) std::cerr << file << ": " << tjGetErrorStr() << "\n";
    return ok;
}

bool WritePng(const Canvas& c, const std::filesystem::path& file) {
    const auto rgb = c.Bytes();
    // The simplified libpng interface wants the struct zeroed and its version set before use. The
    // 0 after the pixel data asks for the natural row length.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(c.W());
    image.height = static_cast<png_uint_32>(c.H());
    image.format = PNG_FORMAT_RGB;
    const bool ok = png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    if (!ok) std::cerr << file << ": " << image.message << "\n";
    return ok;
}

// Like WritePng, this does not create the folder, so it must exist by now. The encoder allocates
// the output and reports failure as size 0.
bool WriteWebp(const Canvas& c, const std::filesystem::path& file) {
    const auto rgb = c.Bytes();
    uint8_t* webp = nullptr;
    const size_t size = WebPEncodeRGB(rgb.data(), c.W(), c.H(), c.W() * 3, 75, &webp);
    if (size > 0) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(webp), static_cast<std::streamsize>(size));
    }
    WebPFree(webp);
    if (size == 0) std::cerr << file << ": WebP encoding failed\n";
    return size > 0;
}

// A missing file gives empty text, which parse rejects with an exception just as it does bad JSON;
// main catches both.
json::value ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

}  // namespace

// Returns 2 for wrong arguments, 1 for a failure and 0 when done. A failure stops the run, and
// pictures written before it stay on disk.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: velunor-demo-pictures DEMO_DIR\n";
        return 2;
    }
    const std::filesystem::path demo = argv[1];
    try {
        int written = 0;
        const json::value media = ReadJson(demo / "media.json");
        for (const auto& item : media.as_array()) {
            const auto& m = item.as_object();
            const std::string file(m.at("file").as_string());
            const int w = static_cast<int>(m.at("width").as_int64());
            const int h = static_cast<int>(m.at("height").as_int64());
            Canvas canvas(w, h);
            // The seed is the path, so renaming a file repaints it differently, while changing its
            // title does not.
            Seeded rnd(file);
            Paint(canvas, ThemeFor(std::string(m.at("theme").as_string())), rnd);
            if (!WriteJpeg(canvas, demo / "uploads" / file)) return 1;
            ++written;
        }
        const json::value feedValue = ReadJson(demo / "photo-feed.json");
        const auto& feed = feedValue.as_object();
        Canvas profile(150, 150);
        PaintProfile(profile);
        // Comes before the photo posts on purpose: WriteJpeg creates the photos folder that
        // WritePng and WriteWebp rely on.
        if (!WriteJpeg(profile, demo / "photos" / std::string(feed.at("user").at("profile_picture").as_string()))) return 1;
        for (const auto& item : feed.at("posts").as_array()) {
            const auto& p = item.as_object();
            const std::string id(p.at("id").as_string());
            // These defaults must match those of DemoPhoto, or the server would expect other files
            // than the ones painted here.
            const std::string format = p.contains("format") ? std::string(p.at("format").as_string()) : "jpg";
            const int height = p.contains("height") ? static_cast<int>(p.at("height").as_int64()) : 640;
            Canvas canvas(640, height);
            Seeded rnd(id);
            Paint(canvas, ThemeFor(std::string(p.at("theme").as_string())), rnd);
            // The scene is painted once and the smaller sizes are averaged from it, so the three
            // show the same picture. Painting again at 320 would also use up further random draws.
            for (const int size : {640, 320, 150}) {
                // The height keeps the proportions, rounded down: a height of 800 becomes 400 at
                // 320 wide and 187 at 150 wide.
                const Canvas scaled = size == 640 ? canvas : canvas.Scaled(size, size * height / 640);
                const auto file = demo / "photos" / (id + "-" + std::to_string(size) + "." + format);
                // Any format other than png or webp goes to the JPEG encoder, with the given
                // format still used as the file's extension.
                const bool ok = format == "png" ? WritePng(scaled, file) : format == "webp" ? WriteWebp(scaled, file)
                                                                                           : WriteJpeg(scaled, file);
                if (!ok) return 1;
                ++written;
            }
        }
        // The added 1 is the profile picture, which the counter leaves out.
        std::cout << "wrote " << written + 1 << " pictures under " << demo << "\n";
    } catch (const std::exception& e) {
        std::cerr << "velunor-demo-pictures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
