// The trip view's slideshow as a person steps through it: swipes over the pictures and the
// arrows of the indicator bar, through hit testing.
#include <gtest/gtest.h>

#include "engine/Ease.h"
#include "engine/ui/Image.h"
#include "tests/trips/TripFixture.h"

namespace {

class SlideShowTest : public TripFixture {
protected:
    void Open(size_t pictures) {
        LoadMenu();
        SettleStartUp();
        UseTrips({MakeTrip("Fotos", pictures), MakeTrip("Outra", 2)});
        ASSERT_EQ(OpenFromOptions("Fotos"), "");
    }
    static constexpr const char* kArea = "TripView/Slideshow/SwipeArea";
    // A step takes 0.45 s.
    void Step() { runtime->RunFor(0.5); }
    float X(size_t slide) { return Slides()->slides[slide]->GetObject().WorldPosition().x; }
    bool Active(size_t slide) { return Slides()->slides[slide]->GetObject().IsActiveSelf(); }
    // The dot that shows the picture on show, by its colour; -1 when none or more than one do.
    int DotOnShow() {
        int found = -1;
        const auto& dots = View()->sliderButtonsImagens;
        for (size_t i = 0; i < dots.size(); ++i) {
            const engine::Color c = dots[i]->color;
            if (c == View()->colorUnSelect) found = found == -1 ? static_cast<int>(i) : -2;
            else EXPECT_EQ(c, View()->colorSelect) << "dot " << i;
        }
        return found < 0 ? -1 : found;
    }
};

TEST_F(SlideShowTest, ASinglePictureStaysWhateverIsPressed) {
    Open(1);
    for (const char* arrow : {"TripView/Slideshow/SliderControl/Next", "TripView/Slideshow/SliderControl/Previous"}) {
        ASSERT_EQ(Tap(arrow), "");
        Step();
    }
    Swipe(kArea, -300);
    Step();
    Swipe(kArea, 300);
    Step();
    EXPECT_EQ(Slides()->CurrentSlide(), 0);
    EXPECT_FALSE(log->Contains("LEFT"));
    EXPECT_FALSE(log->Contains("RIGHT"));
    EXPECT_FLOAT_EQ(X(0), Slides()->GetObject().WorldPosition().x);
}

// A swipe to the left shows the next picture, any other swipe the previous one; neither end
// wraps round.
TEST_F(SlideShowTest, SwipesStepOnePictureAndStopAtBothEnds) {
    Open(3);
    EXPECT_EQ(DotOnShow(), 0) << "after UpdateMenu the first dot shows the picture on show";
    struct Case { float dx; int shown; };
    const Case cases[] = {{300, 0}, {0, 0}, {-300, 1}, {-300, 2}, {-300, 2}, {300, 1}, {0, 0}, {300, 0}, {-40, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("swipe " + std::to_string(c.dx));
        Swipe(kArea, c.dx);
        Step();
        EXPECT_EQ(Slides()->CurrentSlide(), c.shown);
        EXPECT_EQ(DotOnShow(), c.shown);
        // The others are hidden after a step, or still off screen from UpdateMenu.
        for (int i = 0; i < 3; ++i)
            if (i == c.shown) EXPECT_TRUE(Active(i));
            else EXPECT_TRUE(!Active(i) || X(i) < -5000) << "slide " << i;
        EXPECT_FLOAT_EQ(X(c.shown), Slides()->GetObject().WorldPosition().x);
    }
    EXPECT_TRUE(log->Contains("LEFT"));
    EXPECT_TRUE(log->Contains("RIGHT"));
}

// One step: the picture on show leaves by a screen's width while the next comes in from the
// other side, both with the tween's default ease; a second tap during the step is ignored.
TEST_F(SlideShowTest, AStepMovesBothPicturesAndASecondTapDuringItIsIgnored) {
    Open(3);
    const float start = Slides()->GetObject().WorldPosition().x;
    const float width = Slides()->Width();
    ASSERT_FLOAT_EQ(width, 540) << "half the canvas, in pixels";
    ASSERT_EQ(Tap("TripView/Slideshow/SliderControl/Next"), "");  // clicks as it lifts, then moves a frame
    EXPECT_EQ(Slides()->slideDirection, (engine::Vec3{-1, 0, 0}));
    EXPECT_EQ(DotOnShow(), 1) << "the dots change as the step starts";
    ASSERT_EQ(Tap("TripView/Slideshow/SliderControl/Next"), "");  // two more frames
    runtime->RunFrames(8);
    const float k = engine::EaseValue(engine::Ease::QuadOut, static_cast<float>(11.0 / 60 / 0.45));
    EXPECT_NEAR(X(0), start - 2 * width * k, 0.5f);
    EXPECT_NEAR(X(1), start + 2 * width * (1 - k), 0.5f);
    EXPECT_TRUE(Slides()->IsRunning());
    Step();
    EXPECT_EQ(Slides()->CurrentSlide(), 1) << "the tap during the step moved nothing";
    EXPECT_FALSE(Active(0));
    EXPECT_TRUE(Active(1));
    EXPECT_FLOAT_EQ(X(1), start);
    ASSERT_EQ(Tap("TripView/Slideshow/SliderControl/Previous"), "");
    EXPECT_EQ(Slides()->slideDirection, (engine::Vec3{1, 0, 0}));
    Step();
    EXPECT_EQ(Slides()->CurrentSlide(), 0);
}

// A view closed while a step moves ends that step; the next trip's slideshow steps as usual.
TEST_F(SlideShowTest, ClosingDuringAStepLeavesTheNextTripsSlideshowWorking) {
    Open(3);
    // A swipe as the view slides away: the view is gone before the step ends.
    Back();
    runtime->RunFor(0.5);
    Swipe(kArea, -300);
    ASSERT_TRUE(Slides()->IsRunning());
    Settle();
    ASSERT_FALSE(Shown("TripView"));
    ASSERT_EQ(OpenFromOptions("Outra"), "");
    EXPECT_EQ(Slides()->CurrentSlide(), 0);
    EXPECT_EQ(DotOnShow(), 0);
    Swipe(kArea, -300);
    Step();
    EXPECT_EQ(Slides()->CurrentSlide(), 1);
    EXPECT_EQ(SlideObjects(), 2u);
}

}  // namespace
