/*
 * Spins the object in world space.
 */
#include "motion/Rotate.h"

#include "engine/Object.h"
#include "engine/Runtime.h"

void Rotate::OnStarted() { angle = GetObject().WorldRotation().ToEuler(); }

void Rotate::OnFrame() {
    angle.y += static_cast<float>(GetRuntime().GetClock().DeltaTime()) * kDegreesPerSecond;
    const engine::Quat world = engine::Quat::FromEuler(angle);
    engine::Object* parent = GetObject().GetParent();
    // Taking out the parent's rotation leaves the local part, so a turning parent does not add to
    // the spin.
    GetObject().localRotation = parent != nullptr ? parent->WorldRotation().Inverse() * world : world;
}
