/*
 * Checks the generated meshes by geometry instead of by stored vertex lists. One test compares the
 * winding of the triangles with their vertex normals, and the other checks the sphere's radius,
 * bounds and texture orientation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Mesh.h"

namespace {

// The result's sign depends on the order of the arguments, and the winding test relies on that.
engine::Vec3 Cross(engine::Vec3 a, engine::Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(engine::Vec3 a, engine::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

// The shell culls faces that wind the other way, so a wrong winding makes a mesh vanish.
TEST(MeshTest, EveryTriangleWindsClockwiseSeenFromOutside) {
    const struct { const char* name; std::shared_ptr<const engine::Mesh> mesh; } cases[] = {
        {"sphere", engine::Mesh::Sphere(8, 16)}, {"box", engine::Mesh::Box()}, {"plane", engine::Mesh::Plane()}};
    for (const auto& c : cases) {
        const engine::Mesh& m = *c.mesh;
        ASSERT_EQ(m.indices.size() % 3, 0u) << c.name;
        // An empty index list would pass the loop below without checking anything.
        ASSERT_FALSE(m.indices.empty()) << c.name;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const auto& a = m.vertices.at(m.indices[i]);
            const auto& b = m.vertices.at(m.indices[i + 1]);
            const auto& d = m.vertices.at(m.indices[i + 2]);
            // The cross product of the two edges must point the way the normals do. For corners
            // (0,0,0), (0,1,0), (1,0,0) it is (0,0,-1), towards a viewer at minus z, who sees them
            // run clockwise. The strict comparison also rejects a triangle with no area.
            const engine::Vec3 facing = Cross(b.position - a.position, d.position - a.position);
            ASSERT_GT(Dot(facing, a.normal + b.normal + d.normal), 0) << c.name << " triangle " << i / 3;
        }
    }
}

TEST(MeshTest, TheSphereHasUnitNormalsAndFacesTheMapsMiddleTowardsMinusZ) {
    const auto sphere = engine::Mesh::Sphere(16, 32);
    // Without this flag the test would pass on a sphere that has no vertex at the middle of the
    // map.
    bool foundFront = false;
    for (const auto& v : sphere->vertices) {
        EXPECT_NEAR(v.position.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-5f);
        if (std::fabs(v.uv.x - 0.5f) < 1e-6f && std::fabs(v.uv.y - 0.5f) < 1e-6f) {
            foundFront = true;
            EXPECT_NEAR(v.position.z, -1.0f, 1e-5f) << "the middle of the map faces a camera in front";
        }
        if (v.uv.y == 0) {
            EXPECT_NEAR(v.position.y, 1.0f, 1e-5f) << "the top of the map is the north pole";
        }
    }
    EXPECT_TRUE(foundFront);
    EXPECT_NEAR(sphere->BoundsMin().x, -1, 1e-3f);
    EXPECT_NEAR(sphere->BoundsMax().y, 1, 1e-5f);
}
