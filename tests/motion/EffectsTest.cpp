#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/WorldRenderer.h"
#include "engine/WorldSprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "motion/FadeinImage.h"
#include "motion/ResizeToFill.h"
#include "motion/RollBackGround.h"
#include "motion/Rotate.h"
#include "motion/TextOrientation.h"
#include "motion/TouchAreaRescale.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class EffectsTest : public velunor_test::UiTest {};

TEST_F(EffectsTest, FaderStepsItsSpritesTowardsWhiteAndClamps) {
    const Color grey{0.2f, 0.4f, 0.6f, 0.5f};
    std::vector<Handle<FadeinImage>> fades;
    std::vector<WorldSprite*> sprites;
    for (const char* name : {"CandleA", "CandleB"}) {
        Object* o = scene->CreateRoot(name);
        o->Deactivate();
        sprites.push_back(o->Add<WorldSprite>());
        sprites.back()->color = grey;
        fades.push_back(o->Add<FadeinImage>());
        o->Activate();
    }
    scene->CreateRoot("OldFader")->Add<ImageFader>();
    ImageFader* fader = scene->CreateRoot("Fader")->Add<ImageFader>();
    ASSERT_EQ(ImageFader::instance.Get(), fader) << "the last one created";
    fader->images = fades;

    fader->RaiseBright();
    EXPECT_FLOAT_EQ(fader->currentColor, 0.027f);
    EXPECT_NEAR(sprites[1]->color.r, 0.2f + 0.8f * 0.027f, 1e-6);
    EXPECT_NEAR(sprites[1]->color.a, 0.5f + 0.5f * 0.027f, 1e-6);

    for (int i = 1; i < 37; ++i) fader->RaiseBright();
    EXPECT_NEAR(fader->currentColor, 0.999f, 1e-4);
    EXPECT_LT(sprites[0]->color.r, 1.0f);
    fader->RaiseBright();
    EXPECT_FLOAT_EQ(fader->currentColor, 1);
    EXPECT_EQ(sprites[0]->color, (Color{1, 1, 1, 1}));

    fader->currentColor = 0;
    sprites[0]->color = Color{0, 0, 0, 0};
    fader->LowerBright();
    EXPECT_FLOAT_EQ(fader->currentColor, 0);
    EXPECT_EQ(sprites[0]->color, grey) << "the untinted colour is applied again";
    fades[0]->UpdateFade(-3);
    EXPECT_EQ(sprites[0]->color, grey);
}

TEST_F(EffectsTest, ResizeToFillWidthFollowsTheFrameHeight) {
    struct Case { float frameHeight; float width; };
    for (const Case c : {Case{400, 1400}, Case{401, 701.75f}, Case{100, 350}}) {
        UiRect* frame = Box(canvasObject, "Slideshow", {300, c.frameHeight});
        UiRect* picture = Box(frame->GetObject().CreateChild("Row"), "Picture", {50, 80});
        picture->GetObject().Deactivate();
        picture->GetObject().Add<Image>();
        auto* fill = picture->GetObject().Add<ResizeToFill>();
        fill->transformParent = frame;
        picture->GetObject().Activate();
        runtime->Frame();
        EXPECT_FLOAT_EQ(picture->sizeDelta.x, c.width) << c.frameHeight;
        EXPECT_FLOAT_EQ(picture->sizeDelta.y, 80);

        frame->sizeDelta.y = 800;
        log->Clear();
        fill->SetImage();
        EXPECT_FLOAT_EQ(picture->sizeDelta.x, 1400);
        EXPECT_TRUE(log->Contains("300 x 800"));
        runtime->DestroyNow(&frame->GetObject());
    }
}

TEST_F(EffectsTest, ResizeToFillWithoutAFrameWarnsAndLeavesThePicture) {
    UiRect* picture = Box(canvasObject, "Picture", {50, 80});
    picture->GetObject().Add<Image>();
    picture->GetObject().Add<ResizeToFill>();
    runtime->Frame();
    EXPECT_FLOAT_EQ(picture->sizeDelta.x, 50);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "ResizeToFill"));
}

TEST_F(EffectsTest, RotateSpinsAHundredDegreesPerSecondInTheWorld) {
    Object* parent = scene->CreateRoot("Stand");
    parent->localRotation = Quat::FromEuler({0, 50, 0});
    Object* globe = parent->CreateChild("Globe");
    globe->localRotation = Quat::FromEuler({20, 0, 0});
    globe->Add<Rotate>();
    runtime->RunFrames(60);
    const Vec3 e = globe->WorldRotation().ToEuler();
    EXPECT_NEAR(e.x, 20, 1e-2);
    EXPECT_NEAR(e.y, 150, 1e-2);
    EXPECT_NEAR(e.z, 0, 1e-2);
}

TEST_F(EffectsTest, TextTouchAreaAndBackground) {
    Text* text = Box(canvasObject, "Label", {200, 40})->GetObject().Add<Text>();
    auto* orient = scene->CreateRoot("Orientation")->Add<TextOrientation>();
    orient->text = text;
    orient->RotateText(90);
    EXPECT_EQ(text->GetObject().localRotation, Quat::FromEuler({0, 0, 90}));

    Object* area = scene->CreateRoot("TouchArea");
    area->localScale = {1, 1, 3};
    area->Add<TouchAreaRescale>();

    Object* backdrop = scene->CreateRoot("Backdrop");
    auto* roll = backdrop->Add<RollBackGround>();
    roll->rend = backdrop->Add<WorldRenderer>();
    roll->scrollSpeed = 0.5f;
    runtime->RunFor(3);
    EXPECT_EQ(area->localScale, (Vec3{1080, 1920, 3}));
    const float expected = static_cast<float>(runtime->GetClock().Time()) * 0.5f;
    EXPECT_FLOAT_EQ(roll->rend->material->TextureOffset("_MainTex").x, expected);
    EXPECT_GT(expected, 1) << "not wrapped";
    EXPECT_FLOAT_EQ(roll->rend->material->TextureOffset("_MainTex").y, 0);
}

}  // namespace
