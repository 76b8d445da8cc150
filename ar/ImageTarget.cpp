/*
 * Turns the stored camera-space pose into a world pose and writes it to the object.
 */
#include "ar/ImageTarget.h"

#include "engine/Object.h"

void ImageTarget::Place(const engine::Object* camera) {
    engine::Vec3 position = pose_.position;
    engine::Quat rotation = pose_.rotation;
    if (camera != nullptr) {
        const engine::Quat eye = camera->WorldRotation();
        position = camera->WorldPosition() + eye * position;
        rotation = eye * rotation;
    }
    engine::Object& self = GetObject();
    self.SetWorldPosition(position);
    const engine::Object* parent = self.GetParent();
    // Only a local rotation is written, so the parent's world rotation is divided out first.
    self.localRotation = parent != nullptr ? parent->WorldRotation().Inverse() * rotation : rotation;
}
