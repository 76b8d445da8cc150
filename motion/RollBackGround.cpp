#include "motion/RollBackGround.h"

#include "engine/Runtime.h"

void RollBackGround::OnAfterFrame() {
    engine::WorldRenderer* r = rend.Get();
    if (r == nullptr || !r->material) return;
    // Not wrapped: the texture repeats, and the offset grows with the time since start.
    const float offset = static_cast<float>(GetRuntime().GetClock().Time()) * scrollSpeed;
    r->material->SetTextureOffset(kTexture, {offset, 0});
}
