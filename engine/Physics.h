#pragma once
// Ray ray = ScreenPointToRay(*camera, touch.position, {float(screen.Width()), float(screen.Height())});
// if (auto hit = runtime.GetPhysics().RayCast(ray)) Log::Info(hit->object->tag);
//
// The runtime's ray casts against the colliders of the loaded scenes (engine/Collider.h):
// the nearest hit, with its object (and so its tag), collider, point, normal and distance.
// The same headless and on the desktop: nothing here depends on drawing.
#include <limits>
#include <optional>
#include <vector>

#include "engine/Collider.h"
#include "engine/Math.h"

namespace engine {

class Camera;
class Object;
class SceneManager;

struct RayHit {
    Object* object = nullptr;
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

class Physics {
public:
    std::optional<RayHit> RayCast(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity()) const;
    size_t ColliderCount() const { return colliders_.size(); }

private:
    friend class Collider;
    void Add(Collider* collider) { colliders_.push_back(collider); }
    void Remove(Collider* collider);
    std::vector<Collider*> colliders_;  // the active and enabled ones, in the order enabled
};

// A field of view that a projection can use: at least 1 degree and below 180, so that a
// camera zoomed to 0 still projects (and casts rays) instead of collapsing.
float UsableFieldOfView(float degrees);

// The ray from the camera through a screen point (pixels, origin at the bottom left) of a
// screen of `screenSize` pixels.
Ray ScreenPointToRay(const Camera& camera, Vec2 point, Vec2 screenSize);

// The scenes' main camera: the active, enabled camera on an object tagged "MainCamera", or
// else the first active, enabled camera; null when there is none.
Camera* FindMainCamera(const SceneManager& scenes);

}  // namespace engine
