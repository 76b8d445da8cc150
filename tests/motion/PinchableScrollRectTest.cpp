#include <gtest/gtest.h>

#include "engine/Object.h"
#include "motion/PinchableScrollRect.h"
#include "tests/support/TestRuntime.h"

using namespace engine;

namespace {

class PinchableScrollRectTest : public velunor_test::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Scene& scene = LoadScene("S");
        picture = scene.CreateRoot("Picture");
        zoom = scene.CreateRoot("Frame")->Add<PinchableScrollRect>();
        zoom->selectedObject = picture;
        zoom->minScale = 1;
        zoom->maxScale = 2.5f;
    }
    // A touch held for `frames` frames (began, stationary..., ended), then `gap` frames without.
    void Touch(int frames, int gap = 2) {
        for (int i = 0; i < frames; ++i) {
            const TouchPhase phase = i == 0 ? TouchPhase::Began : i == frames - 1 ? TouchPhase::Ended : TouchPhase::Stationary;
            runtime->GetInput().Queue({.id = 0, .position = {500, 500}, .delta = {}, .phase = phase});
            runtime->Frame();
        }
        runtime->RunFrames(gap);
    }
    size_t Lines(const char* text) const {
        size_t n = 0;
        for (const LogLine& l : log->Lines()) n += l.message == text;
        return n;
    }

    Object* picture = nullptr;
    PinchableScrollRect* zoom = nullptr;
};

TEST_F(PinchableScrollRectTest, SingleTapLogsAfterTheWaitAndChangesNothing) {
    Touch(2);
    EXPECT_EQ(Lines("Single"), 0u) << "waits for a second tap";
    runtime->RunFor(0.3);
    EXPECT_EQ(Lines("Single"), 1u);
    EXPECT_EQ(picture->localScale, (Vec3{1, 1, 1}));
    EXPECT_FALSE(zoom->IsMaxScale());
}

TEST_F(PinchableScrollRectTest, DoubleTapsToggleTheZoomOnceEach) {
    Touch(2);
    Touch(2);
    runtime->RunFor(0.6);
    EXPECT_EQ(Lines("Double"), 1u) << "the second tap's routine was stopped";
    EXPECT_EQ(Lines("Single"), 0u);
    EXPECT_EQ(picture->localScale, (Vec3{2.5f, 2.5f, 2.5f}));

    Touch(2);
    Touch(2);
    runtime->RunFor(0.6);
    EXPECT_EQ(Lines("Double"), 2u);
    EXPECT_EQ(picture->localScale, (Vec3{1, 1, 1}));
}

TEST_F(PinchableScrollRectTest, TripleTapAndLongTouchChangeNothing) {
    Touch(2);
    Touch(2);
    Touch(2);  // ends within 0.3 s of the first tap's end
    runtime->RunFor(1);
    EXPECT_EQ(Lines("Double"), 0u);
    EXPECT_EQ(Lines("Single"), 0u);
    EXPECT_EQ(picture->localScale, (Vec3{1, 1, 1}));

    runtime->RunFor(1);
    Touch(15);  // 0.25 s
    runtime->RunFor(1);
    EXPECT_EQ(Lines("Single"), 0u) << "a long touch is no tap";
    Touch(11);  // 0.18 s
    runtime->RunFor(0.5);
    EXPECT_EQ(Lines("Single"), 1u);
}

TEST_F(PinchableScrollRectTest, SpeedScaleFactorStepsByTenWithoutClamp) {
    zoom->speedScale = 5;
    zoom->SpeedScaleFactor(false);
    EXPECT_FLOAT_EQ(zoom->speedScale, -5);
    zoom->SpeedScaleFactor(true);
    zoom->SpeedScaleFactor(true);
    EXPECT_FLOAT_EQ(zoom->speedScale, 15);
}

}  // namespace
