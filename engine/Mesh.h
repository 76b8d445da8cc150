#pragma once
// auto sphere = Mesh::Sphere(48, 96);            // radius 1, equirectangular texture coordinates
// renderer->mesh = sphere;                       // meshes are immutable and shared
//
// Triangles in the object's space, for the 3D world. Data only: the desktop shell uploads a
// mesh once and draws it wherever it is used. Faces wind clockwise seen from outside, as the
// world is left-handed (x right, y up, z forward).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;   // v = 0 at the top of the picture
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;   // three per triangle

    // A sphere of radius 1 around the origin; u follows longitude from the -z side (u = 0.5
    // faces -z, the way a camera in front looks), v latitude from the north pole (+y).
    static std::shared_ptr<const Mesh> Sphere(int rings = 32, int segments = 64);
    // A cube of side 1 around the origin, each face with the whole texture.
    static std::shared_ptr<const Mesh> Box();
    // A square of side 1 in the x-z plane facing up (+y).
    static std::shared_ptr<const Mesh> Plane();

    // The smallest box around the vertices: lower and upper corners.
    Vec3 BoundsMin() const;
    Vec3 BoundsMax() const;
};

}  // namespace engine
