/*
 * Finds the nearest collider along a ray and builds such rays from screen points. Colliders enter
 * and leave the physics list as they are enabled and disabled. RayCast normalises the direction,
 * then has each listed collider move the ray into its own local space, where the shape's
 * IntersectLocal does the test. The resulting distance is used unchanged, while the normal is
 * turned back to world space. The tests report only entries from outside, so a ray starting inside
 * a shape misses it.
 */
#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Camera.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/WorldRenderer.h"

namespace engine {
namespace {

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back unchanged instead of dividing by zero; RayCast relies on this to reject
// a ray without direction.
Vec3 Normalised(Vec3 v) {
    const float len = v.Length();
    return len > 0 ? v * (1 / len) : v;
}
Vec3 Divide(Vec3 a, Vec3 b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }

// Slab test against an axis-aligned box; the normal is that of the face entered.
std::optional<Collider::Entry> RayBox(Vec3 o, Vec3 d, Vec3 lo, Vec3 hi) {
    // The span [enter, leave] shrinks with each axis, and the ray hits only if something remains.
    // With a zero direction enter stays at minus infinity, which ends as a miss.
    float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
    Vec3 normal;
    const float origin[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z};
    const float mins[3] = {lo.x, lo.y, lo.z}, maxs[3] = {hi.x, hi.y, hi.z};
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to these faces never crosses them, so it must already lie between them.
        if (dir[axis] == 0) {
            if (origin[axis] < mins[axis] || origin[axis] > maxs[axis]) return std::nullopt;
            continue;
        }
        // From -5 moving by +1 towards a box from -1 to 1, t0 is 4 and t1 is 6, and the normal is
        // -1. From 5 moving by -1 they come out as 6 and 4, so they swap and the normal is +1.
        float t0 = (mins[axis] - origin[axis]) / dir[axis], t1 = (maxs[axis] - origin[axis]) / dir[axis];
        float sign = -1;
        if (t0 > t1) std::swap(t0, t1), sign = 1;
        if (t0 > enter) {
            enter = t0;
            normal = {};
            (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) = sign;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return std::nullopt;
    }
    if (enter < 0) return std::nullopt;  // behind the origin, or starting inside
    return Collider::Entry{enter, normal};
}

}  // namespace

void Collider::OnEnabled() { GetRuntime().GetPhysics().Add(this); }
void Collider::OnDisabled() { GetRuntime().GetPhysics().Remove(this); }

std::optional<Collider::Entry> Collider::Intersect(const Ray& ray) const {
    const Object& o = GetObject();
    const Vec3 scale = o.LossyScale();
    if (scale.x == 0 || scale.y == 0 || scale.z == 0) return std::nullopt;  // flattened to nothing
    const Quat toLocal = o.WorldRotation().Inverse();
    // An affine change of space keeps the ray's parameter, so distances stay world distances.
    const Vec3 origin = Divide(toLocal * (ray.origin - o.WorldPosition()), scale);
    // The direction is not normalised again. At scale 2, a ray starting 10 units from a sphere of
    // local radius 1 has local origin -5 and step 0.5, so it enters at (5 - 1) / 0.5 = 8, the true
    // world distance.
    const Vec3 direction = Divide(toLocal * ray.direction, scale);
    auto entry = IntersectLocal(origin, direction);
    if (!entry) return std::nullopt;
    // A normal goes back to the world by the inverse transpose: divide by the scale, then turn.
    entry->normal = Normalised(o.WorldRotation() * Divide(entry->normal, scale));
    return entry;
}

// Solves the quadratic for the distance to the surface and takes the smaller root, the entry
// point. From z = -5 along +z to a unit sphere at the origin: a = 1, b = -10, c = 24, disc = 4, t
// = (10 - 2) / 2 = 4. Since d may be scaled, a cannot be assumed to be 1.
std::optional<Collider::Entry> SphereCollider::IntersectLocal(Vec3 o, Vec3 d) const {
    const Vec3 oc = o - center;
    const float a = Dot(d, d), b = 2 * Dot(oc, d), c = Dot(oc, oc) - radius * radius;
    if (a == 0 || c < 0) return std::nullopt;  // no direction, or starting inside
    const float disc = b * b - 4 * a * c;
    if (disc < 0) return std::nullopt;
    const float t = (-b - std::sqrt(disc)) / (2 * a);
    if (t < 0) return std::nullopt;
    return Entry{t, Normalised(o + d * t - center)};
}

std::optional<Collider::Entry> BoxCollider::IntersectLocal(Vec3 o, Vec3 d) const {
    const Vec3 half = size * 0.5f;
    return RayBox(o, d, center - half, center + half);
}

// Tests the box around the mesh, not its triangles, so a ray through an empty corner of that box
// still hits.
std::optional<Collider::Entry> MeshBoundsCollider::IntersectLocal(Vec3 o, Vec3 d) const {
    const WorldRenderer* renderer = GetObject().Find<WorldRenderer>();
    if (renderer == nullptr || !renderer->mesh || renderer->mesh->vertices.empty()) return std::nullopt;
    return RayBox(o, d, renderer->mesh->BoundsMin(), renderer->mesh->BoundsMax());
}

void Physics::Remove(Collider* collider) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), collider), colliders_.end());
}

std::optional<RayHit> Physics::RayCast(const Ray& given, float maxDistance) const {
    // A unit direction makes the ray's parameter a world distance, comparable with maxDistance.
    const Ray ray{given.origin, Normalised(given.direction)};
    if (ray.direction.Length() == 0) return std::nullopt;
    std::optional<RayHit> nearest;
    for (Collider* c : colliders_) {
        auto entry = c->Intersect(ray);
        if (!entry || entry->distance > maxDistance) continue;
        // On equal distances the collider enabled earlier is kept.
        if (nearest && entry->distance >= nearest->distance) continue;
        nearest = RayHit{&c->GetObject(), c, ray.origin + ray.direction * entry->distance, entry->normal, entry->distance};
    }
    return nearest;
}

float UsableFieldOfView(float degrees) {
    // Clamping would let NaN through, so values that are not finite are replaced first.
    if (!std::isfinite(degrees)) return 60;
    return std::clamp(degrees, 1.0f, 179.0f);
}

Ray ScreenPointToRay(const Camera& camera, Vec2 point, Vec2 screenSize) {
    const Object& eye = camera.GetObject();
    const float w = std::max(screenSize.x, 1.0f), h = std::max(screenSize.y, 1.0f);
    // Dividing by 360 halves the angle and converts it to radians. The angle is vertical: at 60
    // degrees half is about 0.577, so on a 1920 by 1080 screen the middle of the right edge gives
    // x of about 1.026 and y = 0.
    const float half = std::tan(UsableFieldOfView(camera.fieldOfView) * std::numbers::pi_v<float> / 360);
    const float x = (2 * point.x / w - 1) * half * (w / h), y = (2 * point.y / h - 1) * half;
    return {eye.WorldPosition(), Normalised(eye.WorldRotation() * Vec3{x, y, 1})};
}

// A tagged camera ends the search at once; otherwise the first usable one is remembered as the
// fallback.
Camera* FindMainCamera(const SceneManager& scenes) {
    Camera* first = nullptr;
    for (Camera* c : scenes.FindAll<Camera>()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->GetObject().tag == "MainCamera") return c;
        if (first == nullptr) first = c;
    }
    return first;
}

}  // namespace engine
