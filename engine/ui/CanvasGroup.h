#pragma once
// auto* group = panel->Add<CanvasGroup>(); group->alpha = 0;   // fades the subtree
//
// Opacity and touch rules for a subtree. Opacities multiply down the tree; a group that is
// not interactable, or that does not block touches, keeps touches from the subtree's controls.
#include "engine/Component.h"

namespace engine {

class Object;

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksTouches = true;

    // The product of the opacities of the enabled groups on the object and its parents.
    static float EffectiveAlpha(const Object& object);
};

}  // namespace engine
