/*
 * Checks ray casts against one small scene and the rays a camera builds from screen points. The
 * fixture's World loads the scene, and each test then casts rays at known places and compares the
 * object, distance and normal with values worked out by hand. One test switches colliders off step
 * by step to see the ray fall through to what lies behind. The camera test feeds its rays back
 * into the same physics, so both sides have to agree on the axes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Camera.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/WorldRenderer.h"
#include "tests/support/TestRuntime.h"

namespace {

using engine::Quat;
using engine::Ray;
using engine::Vec3;

class PhysicsTest : public velunor_test::RuntimeTest {
protected:
    // Builds four colliders: a ball at z = 5 with a large wall behind it, a turned crate at x = 4
    // and a mesh model at x = -4. The wall is 1 deep around z = 20, so its front face lies at
    // 19.5. The expected distances in the tests follow from these numbers.
    engine::Scene& World() {
        return LoadScene("World", [](engine::Scene& s) {
            engine::Object* ball = s.CreateRoot("Ball");
            ball->tag = "Candle";
            ball->localPosition = {0, 0, 5};
            ball->Add<engine::SphereCollider>()->radius = 1;
            engine::Object* crate = s.CreateRoot("Crate");
            crate->localPosition = {4, 0, 5};
            crate->localRotation = Quat::AngleAxis(45, {0, 1, 0});
            crate->localScale = {2, 1, 1};
            crate->Add<engine::BoxCollider>();
            engine::Object* model = s.CreateRoot("Model");
            model->localPosition = {-4, 0, 5};
            model->Add<engine::WorldRenderer>()->mesh = engine::Mesh::Sphere(4, 8);  // bounds of half-size 1
            model->Add<engine::MeshBoundsCollider>();
            engine::Object* far = s.CreateRoot("Far");
            far->localPosition = {0, 0, 20};
            far->Add<engine::BoxCollider>()->size = {10, 10, 1};
        });
    }
};

TEST_F(PhysicsTest, TheNearestColliderOnTheRayIsHitWithItsObjectAndTag) {
    World();
    auto& physics = runtime->GetPhysics();
    struct Case { Ray ray; const char* object; float distance; Vec3 normal; };
    // Only fills the distance column of the row that expects a miss; the loop moves on before
    // comparing it.
    const float inf = -1;
    // At height 0.8 the unit ball's surface is sqrt(1 - 0.64) = 0.6 in front of its centre, hence
    // 5 - 0.6. The direction of length 2 still reports 4, so distances are in world units and not
    // multiples of the direction. A ray that starts inside the ball does not hit it and reaches
    // the wall after 19.5 - 5 = 14.5.
    const Case cases[] = {
        {{{0, 0, 0}, {0, 0, 1}}, "Ball", 4, {0, 0, -1}},               // the sphere before the wall behind it
        {{{0, 0.8f, 0}, {0, 0, 1}}, "Ball", 5 - 0.6f, {0, 0.8f, -0.6f}},
        {{{0, 3, 0}, {0, 0, 1}}, "Far", 19.5f, {0, 0, -1}},            // above the ball, on to the wall
        {{{-4, 0, 0}, {0, 0, 2}}, "Model", 4, {0, 0, -1}},             // the mesh's box; any length of direction
        {{{0, 0, 30}, {0, 0, 1}}, nullptr, inf, {}},                    // everything behind the origin
        {{{0, 0, 5}, {0, 0, 1}}, "Far", 14.5f, {0, 0, -1}},            // starting inside the ball
    };
    for (const Case& c : cases) {
        auto hit = physics.RayCast(c.ray);
        if (c.object == nullptr) {
            EXPECT_FALSE(hit);
            continue;
        }
        // A fatal check, because the lines below dereference the hit.
        ASSERT_TRUE(hit) << c.object;
        EXPECT_EQ(hit->object->GetName(), c.object);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4) << c.object;
        EXPECT_NEAR((hit->normal - c.normal).Length(), 0, 1e-4) << c.object;
    }
    EXPECT_EQ(physics.RayCast({{0, 0, 0}, {0, 0, 1}})->object->tag, "Candle");
    // The ball's front is 4 away, just past the limit of 3.9.
    EXPECT_FALSE(physics.RayCast({{0, 0, 0}, {0, 0, 1}}, 3.9f)) << "beyond the longest distance asked";
}

TEST_F(PhysicsTest, ATurnedAndStretchedBoxIsHitOnItsOwnFaces) {
    World();
    // The crate is 2 wide along its own x and 1 deep along its own z, turned 45 degrees. A ray
    // along the world's x axis through its centre meets both faces at 45 degrees and enters
    // through the nearer plane, the z' = 0.5 face: 0.5 / cos 45 before the centre.
    auto hit = runtime->GetPhysics().RayCast({{10, 0, 5}, {-1, 0, 0}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->GetName(), "Crate");
    // The x' = 1 plane is crossed earlier, 1 / cos 45 = 1.41 before the centre, but the ray is
    // inside the box only once it has passed both planes. The later crossing, 0.71 before the
    // centre, therefore decides the distance: 6 - 0.71 = 5.29.
    EXPECT_NEAR(hit->distance, 6 - 0.5f * std::sqrt(2.0f), 1e-4);
    // The normal is in world space and of unit length: the box's own z axis turned by 45 degrees,
    // unaffected by the stretch along x.
    EXPECT_NEAR((hit->normal - Vec3{std::sqrt(0.5f), 0, std::sqrt(0.5f)}).Length(), 0, 1e-4);
    EXPECT_NEAR(hit->point.x, 4 + 0.5f * std::sqrt(2.0f), 1e-4);
}

TEST_F(PhysicsTest, OnlyActiveAndEnabledCollidersTakePart) {
    engine::Scene& s = World();
    auto& physics = runtime->GetPhysics();
    EXPECT_EQ(physics.ColliderCount(), 4u);
    s.FindPath("Ball")->Deactivate();
    // With the ball inactive, the same ray goes on to the wall behind it.
    EXPECT_EQ(physics.RayCast({{0, 0, 0}, {0, 0, 1}})->object->GetName(), "Far");
    s.FindPath("Far")->Find<engine::BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(physics.RayCast({{0, 0, 0}, {0, 0, 1}}));
    runtime->Destroy(s.FindPath("Crate"));
    runtime->Frame();
    // The ball is inactive, the wall's collider is disabled and the crate is destroyed, which
    // leaves the model.
    EXPECT_EQ(physics.ColliderCount(), 1u);
}

TEST_F(PhysicsTest, RaysFromTheCameraGoThroughTheScreenPointEvenAtAFieldOfViewOfZero) {
    engine::Scene& s = World();
    engine::Object* eye = s.CreateRoot("Eye");
    eye->tag = "MainCamera";
    auto* camera = eye->Add<engine::Camera>();
    camera->fieldOfView = 90;
    s.CreateRoot("Other")->Add<engine::Camera>();
    // The tag picks the camera; the second one has none and must not be chosen.
    ASSERT_EQ(engine::FindMainCamera(runtime->GetScenes()), camera);
    // Twice as wide as high, so the aspect is 2. With a field of view of 90 degrees the top edge
    // has slope tan 45 = 1, and the right edge has slope 2.
    const engine::Vec2 screen{1000, 500};
    // The centre looks straight ahead; the top edge 45 degrees up; the right edge further out
    // by the aspect.
    auto centre = engine::ScreenPointToRay(*camera, {500, 250}, screen);
    EXPECT_NEAR((centre.direction - Vec3{0, 0, 1}).Length(), 0, 1e-5);
    auto top = engine::ScreenPointToRay(*camera, {500, 500}, screen);
    EXPECT_NEAR(top.direction.y, std::sqrt(0.5f), 1e-5);
    auto right = engine::ScreenPointToRay(*camera, {1000, 250}, screen);
    EXPECT_NEAR(right.direction.x / right.direction.z, 2, 1e-4);
    EXPECT_EQ(runtime->GetPhysics().RayCast(centre)->object->GetName(), "Ball");

    camera->fieldOfView = 0;
    auto zoomed = engine::ScreenPointToRay(*camera, {1000, 500}, screen);
    ASSERT_TRUE(std::isfinite(zoomed.direction.x));
    // The top edge gives half the vertical angle in radians. Multiplying by 360 / pi doubles it
    // and turns it into degrees in one step.
    EXPECT_NEAR(std::atan(zoomed.direction.y / zoomed.direction.z) * 360 / 3.14159265f, 1, 1e-3)
        << "a field of view of 0 is taken as 1 degree";
    // Even the screen's corner is only about 0.08 off the axis at the ball's distance, well within
    // its radius of 1.
    EXPECT_EQ(runtime->GetPhysics().RayCast(zoomed)->object->GetName(), "Ball");
}

}  // namespace
