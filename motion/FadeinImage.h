#pragma once
// ImageFader::instance->images = {candleA, candleB}; ImageFader::instance->RaiseBright();
//
// A group of sprites brightened or darkened together, a step at a time (a candle lit or out).
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/WorldSprite.h"
#include "engine/ui/Color.h"

class FadeinImage : public engine::Component {
public:
    // Blends the sprite from its colour at creation (0) to opaque white (1).
    void UpdateFade(float percent);

protected:
    void OnCreated() override;

private:
    engine::Handle<engine::WorldSprite> rend;
    engine::Color startColor;
};

class ImageFader : public engine::Component {
public:
    static constexpr float kStep = 0.027f;
    static inline engine::Handle<ImageFader> instance;  // the last one created

    float currentColor = 0;  // 0 untinted .. 1 white
    std::vector<engine::Handle<FadeinImage>> images;

    void RaiseBright() { Step(kStep); }
    void LowerBright() { Step(-kStep); }

protected:
    void OnCreated() override { instance = this; }

private:
    void Step(float by);
};
