/*
 * Sets a label's angle outright; calls do not add up.
 */
#include "motion/TextOrientation.h"

#include "engine/Object.h"

void TextOrientation::RotateText(float rotate) {
    euler.z = rotate;
    if (engine::Text* label = text.Get()) label->GetObject().localRotation = engine::Quat::FromEuler(euler);
}
