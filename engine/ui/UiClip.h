#pragma once
// picture->Add<UiClip>();   // the picture's children show only inside its rectangle
//
// A rectangular mask: the object's descendants are drawn only inside its rectangle on the
// screen. Clips nest (the inner one is cut by the outer), as a scroll view's viewport clips
// its content.
#include "engine/Component.h"

namespace engine {

class UiClip : public Component {};

}  // namespace engine
