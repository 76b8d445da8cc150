#pragma once
// auto* roll = backdrop->Add<RollBackGround>(); roll->rend = backdrop->Find<WorldRenderer>();
//
// Scrolls a material's main texture sideways at a constant rate for a moving background.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/WorldRenderer.h"

class RollBackGround : public engine::Component {
public:
    static constexpr const char* kTexture = "_MainTex";

    float scrollSpeed = 0.01f;  // texture widths per second
    engine::Handle<engine::WorldRenderer> rend;

protected:
    void OnAfterFrame() override;
};
