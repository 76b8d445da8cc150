#pragma once
// A loaded scene with a 1080 x 1920 screen-overlay canvas at scale 1 and a UiInput.
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiRect.h"
#include "tests/support/TestRuntime.h"

namespace velunor_test {

class UiTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        runtime->GetScreen().SetNativeSize(1080, 1920);
        scene = &LoadScene("Ui");
        canvasObject = scene->CreateRoot("Canvas");
        canvas = canvasObject->Add<engine::Canvas>();
        canvasObject->Add<engine::UiRect>();
        scene->CreateRoot("Input")->Add<engine::UiInput>();
    }
    // A child rectangle of the given size centred at a point of its parent (centre anchors).
    engine::UiRect* Box(engine::Object* parent, const char* name, engine::Vec2 size, engine::Vec2 at = {}) {
        engine::Object* o = parent->CreateChild(name);
        auto* r = o->Add<engine::UiRect>();
        r->sizeDelta = size;
        r->SetAnchoredPosition(at);
        return r;
    }
    void Tap(engine::Vec2 at, int tapCount = 1) {
        runtime->GetInput().Queue({.id = 0, .position = at, .phase = engine::TouchPhase::Began, .tapCount = tapCount});
        runtime->Frame();
        runtime->GetInput().Queue({.id = 0, .position = at, .phase = engine::TouchPhase::Ended, .tapCount = tapCount});
        runtime->Frame();
    }

    engine::Scene* scene = nullptr;
    engine::Object* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
};

}  // namespace velunor_test
