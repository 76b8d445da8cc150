/*
 * Checks the calculations behind the desktop's window without opening one: its turn with the
 * display, the fit of the frame, the mouse as touches, shrunken pictures and Backspace. The mouse
 * tests share a fixture where events wait in WindowInput until Frame flushes them to the engine's
 * input and reads one frame of touches. Which events fall between two Frame calls therefore
 * decides the phases a test sees. The other tests call a function and compare its result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "desktop/DesktopShell.h"
#include "desktop/Picture.h"
#include "desktop/Renderer.h"
#include "desktop/WindowInput.h"
#include "desktop/WindowTurn.h"
#include "engine/Input.h"

namespace {

using engine::ScreenOrientation;
using engine::TouchPhase;

TEST(WindowTurnTest, TheWindowSwapsItsSidesWhenTheDisplayTurns) {
    // The sides swap only when the window lies the other way from the display: 700 x 1000 becomes
    // 1000 x 700 for a landscape display, while 960 x 540 stays as it is.
    const struct { desktop::WindowSize window; ScreenOrientation shown; bool changed; int w, h; engine::DeviceOrientation held; } cases[] = {
        {{540, 960}, ScreenOrientation::Portrait, false, 540, 960, engine::DeviceOrientation::Portrait},
        {{540, 960}, ScreenOrientation::LandscapeLeft, true, 960, 540, engine::DeviceOrientation::LandscapeLeft},
        {{700, 1000}, ScreenOrientation::LandscapeRight, true, 1000, 700, engine::DeviceOrientation::LandscapeRight},
        {{960, 540}, ScreenOrientation::LandscapeLeft, false, 960, 540, engine::DeviceOrientation::LandscapeLeft},
        {{960, 540}, ScreenOrientation::Portrait, true, 540, 960, engine::DeviceOrientation::Portrait},
        {{960, 540}, ScreenOrientation::PortraitUpsideDown, true, 540, 960, engine::DeviceOrientation::PortraitUpsideDown},
    };
    for (const auto& c : cases) {
        const desktop::WindowTurn turn = desktop::TurnWindow(c.window, c.shown);
        EXPECT_EQ(turn.changed, c.changed) << c.window.width << "x" << c.window.height;
        EXPECT_EQ(turn.width, c.w);
        EXPECT_EQ(turn.height, c.h);
        EXPECT_EQ(turn.held, c.held);
    }
}

TEST(LetterboxTest, TheFrameIsCentredInAWindowOfAnyShape) {
    const struct { int ww, wh; desktop::Letterbox box; } cases[] = {
        {540, 960, {0, 0, 540, 960}},
        {1000, 960, {230, 0, 540, 960}},
        {540, 1200, {0, 120, 540, 960}},
    };
    // The frame takes the smaller of the two scales and the spare room is split evenly. In 1000 x
    // 960 the scale is min(1000 / 1080, 960 / 1920) = 0.5, so the box is 540 x 960 with (1000 -
    // 540) / 2 = 230 at its left.
    for (const auto& c : cases) {
        const desktop::Letterbox box = desktop::FitFrame(1080, 1920, c.ww, c.wh);
        EXPECT_EQ(box.x, c.box.x);
        EXPECT_EQ(box.y, c.box.y);
        EXPECT_EQ(box.width, c.box.width);
        EXPECT_EQ(box.height, c.box.height);
    }
}

class WindowInputTest : public ::testing::Test {
protected:
    // The frame lies 100 points in and at half scale, so a window point x, y is the screen's (x -
    // 100) * 2, 1920 - y * 2: 370, 480 is the centre, 540, 960.
    void SetUp() override { mouse.SetView({100, 0, 540, 960}, {1080, 1920}); }
    // The touches of the next frame.
    std::vector<engine::Touch> Frame() {
        mouse.Flush(input);
        // Each call moves the clock on by a sixtieth of a second, which keeps a test's clicks
        // close enough to count as one series.
        input.ReadQueued(time += 1.0 / 60);
        return input.Touches();
    }
    desktop::WindowInput mouse;
    engine::Input input;
    double time = 0;
};

TEST_F(WindowInputTest, WindowPointsBecomeScreenPixelsWithYUp) {
    EXPECT_EQ(mouse.ToScreen(100, 0).x, 0);
    EXPECT_EQ(mouse.ToScreen(100, 0).y, 1920);
    EXPECT_EQ(mouse.ToScreen(370, 480).x, 540);
    EXPECT_EQ(mouse.ToScreen(370, 480).y, 960);
    EXPECT_EQ(mouse.ToScreen(640, 960).y, 0);
}

TEST_F(WindowInputTest, AClickBetweenTwoFramesBeginsInOneAndEndsInTheNext) {
    mouse.MouseDown(370, 480);
    // Both events are queued before the first Frame, but a touch has one phase a frame, so its end
    // is held back for the second.
    mouse.MouseUp(370, 480);
    auto first = Frame();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].phase, TouchPhase::Began);
    EXPECT_EQ(first[0].tapCount, 1);
    auto second = Frame();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(Frame().empty());
    mouse.MouseDown(371, 481);
    EXPECT_EQ(Frame()[0].tapCount, 2) << "a quick second click continues the series";
}

TEST_F(WindowInputTest, ADragMovesOneTouchPerFrameAndShiftAddsAMirroredSecond) {
    mouse.MouseDown(370, 480);
    Frame();
    EXPECT_EQ(Frame()[0].phase, TouchPhase::Stationary) << "held still";
    mouse.MouseMove(380, 480);
    mouse.MouseMove(390, 470);
    auto moved = Frame();
    ASSERT_EQ(moved.size(), 1u) << "movements within a frame add up to one touch";
    EXPECT_EQ(moved[0].phase, TouchPhase::Moved);
    EXPECT_NEAR(moved[0].delta.x, 40, 1e-3) << "20 points right at half scale";
    EXPECT_NEAR(moved[0].delta.y, 20, 1e-3) << "10 points up the window: y grows upwards on the screen";
    mouse.SetMirror(true);
    auto pinch = Frame();
    ASSERT_EQ(pinch.size(), 2u);
    EXPECT_EQ(pinch[1].id, 1);
    EXPECT_EQ(pinch[1].phase, TouchPhase::Began);
    // The second touch is the first reflected through the screen's centre. With the mouse at 390,
    // 470 they are at 580, 980 and 500, 940.
    EXPECT_EQ(pinch[1].position.x, 1080 - pinch[0].position.x);
    EXPECT_EQ(pinch[1].position.y, 1920 - pinch[0].position.y);
    mouse.MouseUp(390, 470);
    auto ended = Frame();
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].phase, TouchPhase::Ended);
    EXPECT_EQ(ended[1].phase, TouchPhase::Ended);
    mouse.MouseDown(370, 480);
    Frame();
    mouse.Cancel();
    EXPECT_EQ(Frame()[0].phase, TouchPhase::Canceled) << "the window lost the mouse";
}

TEST(PictureTest, ShrinkingAveragesThePixelsEachCovers) {
    // Two rows of two pixels. At half scale one pixel averages all four: red (0 + 200 + 100 + 100)
    // / 4 = 100, green 200 / 4 = 50 and blue 40 / 4 = 10.
    const std::vector<uint8_t> rgba = {0, 0, 0, 255, 200, 100, 0, 255, 100, 0, 40, 255, 100, 100, 0, 255};
    int w = 0, h = 0;
    const auto one = desktop::Shrink(rgba, 2, 2, 0.5f, w, h);
    ASSERT_EQ(w, 1);
    ASSERT_EQ(h, 1);
    EXPECT_EQ(one, (std::vector<uint8_t>{100, 50, 10, 255}));
    EXPECT_EQ(desktop::Shrink(rgba, 2, 2, 1, w, h), rgba);
}

TEST(WindowKeysTest, BackspaceTakesAWholeCharacter) {
    const struct { const char* before; const char* after; } cases[] = {
        {"ana", "an"}, {"a\xC3\xA7", "a"}, {"\xE2\x82\xAC", ""}, {"x\xF0\x9F\x98\x80", "x"}, {"", ""},
    };
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx and must go with it: the
    // three bytes of the euro sign leave nothing. An empty text stays empty.
    for (const auto& c : cases) EXPECT_EQ(desktop::WithoutLastCharacter(c.before), c.after) << c.before;
}

}  // namespace
