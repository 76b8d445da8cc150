#pragma once
// label->Add<TextOrientation>()->text = caption;  // then RotateText(90) from the UI
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/ui/Text.h"

class TextOrientation : public engine::Component {
public:
    engine::Handle<engine::Text> text;

    // Turns the label in the screen plane to `rotate` degrees.
    void RotateText(float rotate);

private:
    engine::Vec3 euler;
};
