/*
 * Builds, combines and applies rotation quaternions, and converts them to and from Euler angles in
 * degrees.
 */
#include "engine/Math.h"

#include <numbers>

namespace engine {
namespace {
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 here.
    return d < 0 ? d + 360.0f : d;
}
}  // namespace

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    const float len = axis.Length();
    // A zero axis gives the identity rotation. Other axes need not have unit length, as the sine
    // is divided by the length.
    if (len == 0) return {};
    const float half = degrees * kDeg * 0.5f, s = std::sin(half) / len;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quat Quat::FromEuler(Vec3 e) {
    return AngleAxis(e.y, {0, 1, 0}) * AngleAxis(e.x, {1, 0, 0}) * AngleAxis(e.z, {0, 0, 1});
}

Vec3 Quat::ToEuler() const {
    // Inverse of FromEuler's y * x * z order.
    const float sinX = 2.0f * (w * x - y * z);
    float ex;
    // Rounding can push the sine past 1, where asin would return NaN, so the angle is pinned to 90
    // degrees with the sine's sign.
    if (std::fabs(sinX) >= 1.0f) ex = std::copysign(90.0f, sinX);
    else ex = std::asin(sinX) / kDeg;
    const float ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y)) / kDeg;
    const float ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z)) / kDeg;
    return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 operator*(Quat q, Vec3 v) {
    const Vec3 u{q.x, q.y, q.z};
    auto cross = [](Vec3 a, Vec3 b) { return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
    // A shorter form of q * v * inverse(q), which holds for unit quaternions only.
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

}  // namespace engine
