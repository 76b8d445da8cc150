#include "motion/Rotate.h"

#include "engine/Object.h"
#include "engine/Runtime.h"

void Rotate::OnStarted() { angle = object().WorldRotation().ToEuler(); }

void Rotate::EachFrame() {
    angle.y += static_cast<float>(runtime().clock().DeltaTime()) * kDegreesPerSecond;
    const engine::Quat world = engine::Quat::FromEuler(angle);
    engine::Object* parent = object().parent();
    object().localRotation = parent != nullptr ? parent->WorldRotation().Inverse() * world : world;
}
