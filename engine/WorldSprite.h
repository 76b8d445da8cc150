#pragma once
// auto* candleGlow = candle->Add<WorldSprite>(); candleGlow->color = {1, 0.8f, 0.6f, 1};
//
// A sprite drawn in the 3D world at its object's transform, tinted by a colour. Data only:
// the desktop shell draws it.
#include "engine/Component.h"
#include "engine/Resources.h"
#include "engine/ui/Color.h"

namespace engine {

class WorldSprite : public Component {
public:
    Sprite sprite;
    Color color;
};

}  // namespace engine
