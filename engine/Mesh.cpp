/*
 * Generates the vertices and triangle indices of a sphere, a box and a flat square, and measures
 * the extent of a mesh. Each maker fills a fresh mesh and hands it out as const, so holders can
 * share it.
 */
#include "engine/Mesh.h"

#include <algorithm>
#include <numbers>

namespace engine {
namespace {
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
}  // namespace

std::shared_ptr<const Mesh> Mesh::Sphere(int rings, int segments) {
    // Smaller counts, zero and negatives included, are raised to the least that still encloses a
    // volume.
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    auto mesh = std::make_shared<Mesh>();
    constexpr float kPi = std::numbers::pi_v<float>;
    // One extra column closes the seam with u = 1 beside u = 0.
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float latitude = kPi / 2 - v * kPi;
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float longitude = (u - 0.5f) * 2 * kPi;
            const Vec3 p{std::cos(latitude) * std::sin(longitude), std::sin(latitude), -std::cos(latitude) * std::cos(longitude)};
            // On a unit sphere around the origin, a point is also its own normal.
            mesh->vertices.push_back({p, p, {u, v}});
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // The corners of one cell: a and b on the upper row, c and d below. With 64 segments a
            // row has 65 vertices, so r = 1, s = 2 gives 67, 68, 132 and 133.
            const uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            // Clockwise seen from outside.
            if (r != 0) mesh->indices.insert(mesh->indices.end(), {a, b, c});
            // At a pole a whole row falls on one point, so one triangle of each cell there would
            // have no area; the first ring leaves out the upper one, the last ring the lower.
            if (r + 1 != static_cast<uint32_t>(rings)) mesh->indices.insert(mesh->indices.end(), {b, d, c});
        }
    }
    return mesh;
}

std::shared_ptr<const Mesh> Mesh::Box() {
    auto mesh = std::make_shared<Mesh>();
    const Vec3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // Right and up as seen from outside the face, so that the corners run clockwise.
        const Vec3 up = std::fabs(n.y) > 0.5f ? Vec3{0, 0, n.y > 0 ? 1.0f : -1.0f} : Vec3{0, 1, 0};
        // The top and bottom faces take their up along z, because a y axis parallel to the normal
        // would make this product zero.
        const Vec3 right = Cross(n, up);
        const uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
        const Vec2 corners[] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        // Corners are not shared between faces, since each face needs its own normal and texture
        // coordinates: 24 vertices in all.
        for (const Vec2& c : corners) {
            const Vec3 p = n * 0.5f + right * (c.x * 0.5f) + up * (c.y * 0.5f);
            mesh->vertices.push_back({p, n, {(c.x + 1) / 2, (1 - c.y) / 2}});
        }
        mesh->indices.insert(mesh->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return mesh;
}

std::shared_ptr<const Mesh> Mesh::Plane() {
    auto mesh = std::make_shared<Mesh>();
    const Vec3 n{0, 1, 0};
    mesh->vertices = {{{-0.5f, 0, -0.5f}, n, {0, 1}}, {{-0.5f, 0, 0.5f}, n, {0, 0}},
                      {{0.5f, 0, 0.5f}, n, {1, 0}},   {{0.5f, 0, -0.5f}, n, {1, 1}}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

Vec3 Mesh::BoundsMin() const {
    if (vertices.empty()) return {};
    // Starting from a real vertex keeps the origin out of the result when the mesh lies away from
    // it.
    Vec3 m = vertices.front().position;
    for (const MeshVertex& v : vertices) m = {std::min(m.x, v.position.x), std::min(m.y, v.position.y), std::min(m.z, v.position.z)};
    return m;
}

Vec3 Mesh::BoundsMax() const {
    // As in BoundsMin, an empty mesh gives zero, so its box has no size.
    if (vertices.empty()) return {};
    Vec3 m = vertices.front().position;
    for (const MeshVertex& v : vertices) m = {std::max(m.x, v.position.x), std::max(m.y, v.position.y), std::max(m.z, v.position.z)};
    return m;
}

}  // namespace engine
