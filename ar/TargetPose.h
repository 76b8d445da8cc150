#pragma once
// TargetPose pose{.position = {0, 0, 0.5f}, .rotation = Quat::FromEuler({0, 30, 0})};
// if (!IsFinite(pose)) return;   // a broken estimate is dropped, never applied
//
// Where a printed image is, seen from the AR camera: its centre, and a rotation that takes
// the image's own axes (x to its right, z to its top, y out of its face) into the camera's.
#include <cmath>

#include "engine/Math.h"

struct TargetPose {
    engine::Vec3 position;
    engine::Quat rotation;
};

inline bool IsFinite(const TargetPose& p) {
    const float values[] = {p.position.x, p.position.y, p.position.z,
                            p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w};
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}
