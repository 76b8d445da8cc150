#pragma once
// candle->Add<SphereCollider>()->radius = 0.3f;
// model->Add<MeshBoundsCollider>();            // the box around the object's mesh
//
// Shapes that ray casts hit (engine/Physics.h). Each lives in its object's space: the
// object's position, rotation and scale place it. A collider takes part while it is active
// and enabled.
#include <optional>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // of length 1
};

class Collider : public Component {
public:
    // Where the ray first enters the shape: the distance along the ray and the surface's
    // outward direction there, in the world. Nothing when it misses or starts inside.
    struct Entry {
        float distance;
        Vec3 normal;
    };
    std::optional<Entry> Intersect(const Ray& worldRay) const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    // The same in the object's own space, where the ray's parameter is the world distance.
    virtual std::optional<Entry> IntersectLocal(Vec3 origin, Vec3 direction) const = 0;
};

class SphereCollider : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;

protected:
    std::optional<Entry> IntersectLocal(Vec3 origin, Vec3 direction) const override;
};

class BoxCollider : public Collider {
public:
    Vec3 center;
    Vec3 size{1, 1, 1};

protected:
    std::optional<Entry> IntersectLocal(Vec3 origin, Vec3 direction) const override;
};

// The box around the mesh of the object's WorldRenderer, read at every cast, so a mesh
// changed later is followed; without a mesh it hits nothing.
class MeshBoundsCollider : public Collider {
protected:
    std::optional<Entry> IntersectLocal(Vec3 origin, Vec3 direction) const override;
};

}  // namespace engine
