/*
 * Checks how a UiRect turns its anchors, pivot, size and anchored position into a rectangle in
 * screen pixels, and how it reacts when its parent, its world or local position, or the canvas
 * scale changes. The tests build rectangles with the fixture's Box, so they begin with centre
 * anchors, and then alter fields before reading results back. Expected values are in pixels from
 * the lower left of the screen, whose centre is (540, 960).
 */
#include <gtest/gtest.h>

#include "engine/ui/UiScaler.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

class UiRectTest : public velunor_test::UiTest {};

TEST_F(UiRectTest, AnchorsPivotAndSizeDeltaGiveRectangleAndPixels) {
    // Parent: 400 x 200 centred on the 1080 x 1920 screen, so its lower left is at (340, 860).
    UiRect* parent = Box(canvasObject, "Parent", {400, 200});
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
        UiBox world;
    };
    // The last field is x, y, width and height from the lower left. In the top-left case the
    // parent's corner is at (340, 1060); moving by (5, -5) puts the pivot at (345, 1055), and a
    // height of 40 below it gives y = 1015. In the right-half case the anchors span x 540 to 740,
    // and the move of -20 gives x = 520.
    const Case cases[] = {
        {"centre anchors, centre pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {490, 935, 100, 50}},
        {"stretched, inset 10", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {350, 870, 380, 180}},
        {"top-left corner, top-left pivot", {0, 1}, {0, 1}, {0, 1}, {80, 40}, {5, -5}, {345, 1015, 80, 40}},
        {"bottom stripe, moved up", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 10}, {340, 870, 400, 30}},
        {"right half, pivot right", {0.5f, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {-20, 0}, {520, 860, 200, 200}},
    };
    for (const Case& c : cases) {
        UiRect* r = Box(&parent->GetObject(), c.what, {});
        r->anchorMin = c.anchorMin;
        r->anchorMax = c.anchorMax;
        r->pivot = c.pivot;
        r->sizeDelta = c.sizeDelta;
        r->SetAnchoredPosition(c.anchored);
        const UiBox w = r->WorldRect();
        EXPECT_NEAR(w.x, c.world.x, 1e-3) << c.what;
        EXPECT_NEAR(w.y, c.world.y, 1e-3) << c.what;
        EXPECT_NEAR(w.width, c.world.width, 1e-3) << c.what;
        EXPECT_NEAR(w.height, c.world.height, 1e-3) << c.what;
        // The object's world position is the pivot point, not the corner of the box: the top-left
        // case has its box at y = 1015 but its object at 1015 + 40 = 1055.
        const Vec3 pos = r->GetObject().WorldPosition();
        EXPECT_NEAR(pos.x, c.world.x + c.pivot.x * c.world.width, 1e-3) << c.what;
        EXPECT_NEAR(pos.y, c.world.y + c.pivot.y * c.world.height, 1e-3) << c.what;
    }
}

TEST_F(UiRectTest, SizeWithCurrentAnchorsAndParentResizeFollow) {
    UiRect* parent = Box(canvasObject, "Parent", {400, 200});
    UiRect* child = Box(&parent->GetObject(), "Child", {});
    child->anchorMin = {0, 0};
    child->anchorMax = {1, 0};
    // SetSize stores the difference from the anchored span: across, 300 - 400 = -100; upwards the
    // two anchors coincide, so the 50 is stored as it is.
    child->SetSize({300, 50});
    EXPECT_FLOAT_EQ(child->sizeDelta.x, -100);
    EXPECT_FLOAT_EQ(child->sizeDelta.y, 50);
    // The stored -100 is what stays fixed, so the width becomes 600 - 100 = 500.
    parent->sizeDelta = {600, 200};
    EXPECT_FLOAT_EQ(child->Size().x, 500) << "a stretched child grows with its parent";
    EXPECT_NEAR(child->GetObject().WorldPosition().x, 540, 1e-3) << "and stays centred in it";
}

TEST_F(UiRectTest, WorldPositionWritesMoveTheAnchoredPositionAndTweensMovePanels) {
    UiRect* panel = Box(canvasObject, "Panel", {200, 200});
    panel->GetObject().SetWorldPosition({100, 900, 0});
    // With centre anchors the anchored position is the world position less the canvas centre, here
    // (-440, -60).
    EXPECT_NEAR(panel->AnchoredPosition().x, 100 - 540, 1e-3);
    EXPECT_NEAR(panel->AnchoredPosition().y, 900 - 960, 1e-3);
    runtime->GetTweens().MoveWorld(panel->GetObject(), {540, 960, 0}, 0.5, {});
    // Runs a little longer than the tween's 0.5 seconds, so the end position is reached exactly.
    runtime->RunFor(0.6);
    EXPECT_NEAR(panel->AnchoredPosition().x, 0, 1e-3);
    EXPECT_NEAR(panel->WorldRect().x, 440, 1e-3);
}

TEST_F(UiRectTest, ALocalPositionWrittenBeforeTheFirstPlacementIsApplied) {
    UiRect* parent = Box(canvasObject, "Parent", {400, 200});  // centred: its centre is at (540, 960)
    // Written once the rectangle is attached, or before it is; corner anchors, so the anchored
    // position differs from the local one.
    Object* after = parent->GetObject().CreateChild("After");
    UiRect* a = after->Add<UiRect>();
    a->anchorMin = a->anchorMax = {0, 0};
    after->localPosition = {30, -40, 0};
    Object* before = parent->GetObject().CreateChild("Before");
    before->localPosition = {-10, 20, 0};
    UiRect* b = before->Add<UiRect>();
    b->anchorMin = b->anchorMax = {0, 0};
    // A local position is measured from the parent's pivot, its centre at (540, 960), whatever the
    // child's anchors are: 540 + 30 and 960 - 40.
    EXPECT_NEAR(after->WorldPosition().x, 570, 1e-3);
    EXPECT_NEAR(after->WorldPosition().y, 920, 1e-3);
    // The same point seen from the corner anchor at (340, 860): 570 - 340 = 230 and 920 - 860 =
    // 60.
    EXPECT_NEAR(a->AnchoredPosition().x, 230, 1e-3);
    EXPECT_NEAR(a->AnchoredPosition().y, 60, 1e-3);
    EXPECT_NEAR(b->WorldRect().x, 540 - 10 - 50, 1e-3);
    EXPECT_NEAR(b->WorldRect().y, 960 + 20 - 50, 1e-3);
    parent->sizeDelta = {600, 200};
    // The parent's lower left moves out to x = 240 and the child goes with its corner anchor to
    // 470; had the local offset been kept, it would still be at 570.
    EXPECT_NEAR(after->WorldPosition().x, 540 - 300 + 230, 1e-3) << "kept as an anchored position from then on";
}

TEST_F(UiRectTest, ScalerMapsReferenceResolutionToScreen) {
    auto* scaler = canvasObject->Add<UiScaler>();
    scaler->mode = UiScaleMode::ScaleWithScreen;
    scaler->referenceResolution = {540, 960};
    // 1080 / 540 and 1920 / 960 are both 2, so the balance between width and height does not
    // matter yet.
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2);
    EXPECT_FLOAT_EQ(canvas->SizeInUnits().x, 540);
    UiRect* r = Box(canvasObject, "Box", {100, 100}, {50, 0});
    EXPECT_NEAR(r->WorldRect().x, 540 + 2 * (50 - 50), 1e-3) << "units are two pixels each";
    EXPECT_NEAR(r->WorldRect().width, 200, 1e-3);
    // Turned to landscape, matching the height keeps the 960 units tall.
    scaler->matchWidthOrHeight = 1;
    runtime->GetScreen().SetOrientation(ScreenOrientation::LandscapeLeft);
    runtime->RunFrames(Screen::kTurnFrames + 1);
    // Matching the height gives 1.125, while the width would ask for 1920 / 540, about 3.56, so
    // the two can now be told apart.
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1080.0f / 960.0f);
    EXPECT_NEAR(canvas->SizeInUnits().y, 960, 1e-3);
}

TEST_F(UiRectTest, SiblingOrder) {
    UiRect* a = Box(canvasObject, "A", {10, 10});
    UiRect* b = Box(canvasObject, "B", {10, 10});
    EXPECT_EQ(a->SiblingIndex(), 0);
    a->SetAsLastSibling();
    EXPECT_EQ(a->SiblingIndex(), 1);
    EXPECT_EQ(b->SiblingIndex(), 0);
}
