/*
 * Opens clips with VideoDecoder directly, with no player or runtime, and checks the pictures,
 * their times, their placement in an output of another size and the errors for unusable sources.
 * Open yields either a decoder or a reason; Next then has three outcomes, namely an error, an
 * empty value at the end of the stream, or a frame. Most pixel checks rely on the generated
 * pattern, whose leftmost bar is red.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/video/VideoDecoder.h"
#include "tests/support/Clips.h"
#include "tests/support/TestRuntime.h"

using namespace engine;

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};
// Pixels are four bytes each, stored row by row without padding. The cast makes the offset a
// size_t calculation, and x and y must lie within the texture because nothing here checks them.
Rgba PixelAt(const Texture& t, int x, int y) {
    const uint8_t* p = t.Pixels() + (static_cast<size_t>(y) * t.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}
// Alpha counts too: a bar left transparent would not pass as black.
bool IsOpaqueBlack(Rgba p) { return p.r == 0 && p.g == 0 && p.b == 0 && p.a == 255; }

std::filesystem::path FourByThree() {
    return velunor_test::Clip("four-by-three", {"--size", "320x240", "--rate", "30", "--seconds", "1", "--title", "Teste"});
}

}  // namespace

TEST(VideoDecoderTest, DecodesEveryPictureInOrderAtTheFilesSizeAndRewinds) {
    const auto clip = FourByThree();
    ASSERT_FALSE(clip.empty()) << "tools/make-clip could not make the clip";
    auto decoder = VideoDecoder::Open(clip.string(), {.threads = 2});
    ASSERT_TRUE(decoder) << decoder.Error();
    const VideoFormat& format = (*decoder)->Format();
    EXPECT_EQ(format.width, 320);
    EXPECT_EQ(format.height, 240);
    EXPECT_DOUBLE_EQ(format.frameRate, 30);
    EXPECT_NEAR(format.duration, 1.0, 0.05);
    EXPECT_TRUE(format.hasAudio);

    std::vector<VideoFrame> frames;
    for (;;) {
        // An empty output request keeps the file's own size.
        auto next = (*decoder)->Next({});
        ASSERT_TRUE(next) << next.Error();
        // The outer result says whether decoding worked, the inner value whether there was a
        // picture left; empty here is the normal end, not a failure.
        if (!*next) break;
        frames.push_back(std::move(**next));
        // The clip has 30 pictures, so reaching 100 fails the test instead of looping for ever.
        ASSERT_LT(frames.size(), 100u) << "the stream never ends";
    }
    ASSERT_EQ(frames.size(), 30u);
    for (size_t i = 0; i < frames.size(); ++i) {
        // Times run from zero by picture number over rate, so picture 15 is due at 0.5 seconds.
        EXPECT_NEAR(frames[i].time, static_cast<double>(i) / 30, 1e-3) << i;
        EXPECT_EQ(frames[i].picture.width, 320);
        EXPECT_EQ(frames[i].picture.height, 240);
        ASSERT_EQ(frames[i].picture.pixels->size(), 320u * 240 * 4);
    }
    EXPECT_NE(*frames[0].picture.pixels, *frames[15].picture.pixels) << "the pattern moves";
    const Rgba left = PixelAt(frames[0].picture, 10, 120);
    EXPECT_GT(left.r, 150) << "the pattern's first bar is red";
    EXPECT_LT(left.g, 80);

    // Rewinds a decoder that has already run to its end; the first picture must come back byte for
    // byte, with its time at zero again.
    ASSERT_TRUE((*decoder)->Rewind());
    auto first = (*decoder)->Next({});
    ASSERT_TRUE(first && *first) << first.Error();
    EXPECT_NEAR((*first)->time, 0, 1e-6);
    EXPECT_EQ(*(*first)->picture.pixels, *frames[0].picture.pixels);
}

TEST(VideoDecoderTest, AspectModesPlaceAPictureInAFixedOutput) {
    // The first four numbers place the whole scaled picture in the output and may be negative; the
    // last four are the part of that scaled picture that is visible. Fitting horizontally scales
    // by 160 / 320 = 0.5 to 160 x 120, so y = (90 - 120) / 2 = -15 and the crop starts at row 15
    // with 90 rows. Unscaled, x = (160 - 320) / 2 = -80 and the crop starts at column 80.
    struct Case {
        VideoAspect aspect;
        VideoDecoder::Placement expected;
    };
    // A 4:3 picture of 320 x 240 into a 16:9 output of 160 x 90.
    const Case cases[] = {
        {VideoAspect::FitInside, {20, 0, 120, 90, 0, 0, 120, 90}},
        {VideoAspect::FitHorizontally, {0, -15, 160, 120, 0, 15, 160, 90}},
        {VideoAspect::FitVertically, {20, 0, 120, 90, 0, 0, 120, 90}},
        {VideoAspect::FitOutside, {0, -15, 160, 120, 0, 15, 160, 90}},
        {VideoAspect::Stretch, {0, 0, 160, 90, 0, 0, 160, 90}},
        {VideoAspect::NoScaling, {-80, -75, 320, 240, 80, 75, 160, 90}},
    };
    for (const Case& c : cases) {
        const auto p = VideoDecoder::Place(320, 240, {160, 90, c.aspect});
        const auto& e = c.expected;
        EXPECT_EQ(std::tie(p.x, p.y, p.width, p.height), std::tie(e.x, e.y, e.width, e.height)) << int(c.aspect);
        EXPECT_EQ(std::tie(p.cropX, p.cropY, p.cropWidth, p.cropHeight),
                  std::tie(e.cropX, e.cropY, e.cropWidth, e.cropHeight))
            << int(c.aspect);
    }
    // A wide picture fitted inside a tall output gets bars above and below.
    const auto tall = VideoDecoder::Place(1920, 1080, {1080, 1920, VideoAspect::FitInside});
    // The height is 1080 * 1080 / 1920 = 607.5, rounded up to 608, and the bars take (1920 - 608)
    // / 2 = 656 rows each.
    EXPECT_EQ(std::tie(tall.x, tall.y, tall.width, tall.height), std::make_tuple(0, 656, 1080, 608));
}

TEST(VideoDecoderTest, FittedInsideShowsBlackBarsAndFittedToWidthFillsTheWidth) {
    const auto clip = FourByThree();
    ASSERT_FALSE(clip.empty());
    for (VideoAspect aspect : {VideoAspect::FitInside, VideoAspect::FitHorizontally}) {
        auto decoder = VideoDecoder::Open(clip.string());
        ASSERT_TRUE(decoder) << decoder.Error();
        auto frame = (*decoder)->Next({160, 90, aspect});
        ASSERT_TRUE(frame && *frame) << frame.Error();
        const Texture& picture = (*frame)->picture;
        ASSERT_EQ(std::tie(picture.width, picture.height), std::make_tuple(160, 90));
        const bool inside = aspect == VideoAspect::FitInside;
        // Fitted inside, the picture is 120 wide and covers columns 20 to 139, so columns 5 and
        // 154 are in the bars. Fitted to the width, it covers both.
        EXPECT_EQ(IsOpaqueBlack(PixelAt(picture, 5, 45)), inside) << "the left bar";
        EXPECT_EQ(IsOpaqueBlack(PixelAt(picture, 154, 45)), inside) << "the right bar";
        // Column 25 is five pixels into the fitted picture; column 3 would still be in its bar.
        EXPECT_GT(PixelAt(picture, inside ? 25 : 3, 45).r, 150) << "the red bar at the picture's left edge";
        // Neither mode leaves a gap at the top: one fills the height exactly, the other overflows
        // it.
        EXPECT_FALSE(IsOpaqueBlack(PixelAt(picture, 80, 0))) << "no bar above";
    }
}

TEST(VideoDecoderTest, WhatIsNoVideoFailsToOpenWithAReason) {
    velunor_test::TempFolder folder;
    // The index is placed at the end of this file, so keeping only the first half is sure to lose
    // it.
    const auto whole = velunor_test::Clip("index-last", {"--size", "160x120", "--seconds", "1", "--index-last", "--no-audio"});
    ASSERT_FALSE(whole.empty());
    const auto cut = folder.path() / "cut.mp4";
    {
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the file is opened for decoding.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    const auto page = folder.path() / "portal.mp4";
    std::ofstream(page) << "<!DOCTYPE html><html><body>Sign in to the Wi-Fi</body></html>";
    struct Case {
        std::string source;
        const char* why;
    };
    const Case cases[] = {
        {(folder.path() / "missing.mp4").string(), "missing"},
        {page.string(), "a web page"},
        {cut.string(), "cut short, its index lost"},
        {"", "nothing"},
        {folder.path().string(), "a folder"},
    };
    for (const Case& c : cases) {
        auto decoder = VideoDecoder::Open(c.source);
        EXPECT_FALSE(decoder) << c.why;
        EXPECT_FALSE(decoder.Error().empty()) << c.why;
    }
}
