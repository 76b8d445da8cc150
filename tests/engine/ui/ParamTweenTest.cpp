#include <gtest/gtest.h>

#include <cmath>

#include "engine/Ease.h"
#include "engine/ui/ParamTween.h"
#include "tests/support/TestRuntime.h"

using namespace engine;

namespace {

class Listener : public Component {
public:
    Listener() {
        RegisterMethod("UpdateAlpha", [this](const MethodArg& a) { values.push_back(std::get<double>(a)); });
        RegisterMethod("Finished", [this](const MethodArg&) { ++completions; });
    }
    std::vector<double> values;
    int completions = 0;
};

class ParamTweenTest : public velunor_test::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        object = LoadScene("S").CreateRoot("Target");
        listener = object->Add<Listener>();
    }
    Object* object = nullptr;
    Listener* listener = nullptr;
};

TEST_F(ParamTweenTest, ValueTweenFollowsTheCodedCurveAndCompletesOnce) {
    struct Case { int code; Ease ease; };
    for (const Case c : {Case{21, Ease::Linear}, Case{16, Ease::ExpoOut}, Case{3, Ease::CubicIn}, Case{24, Ease::BounceOut}}) {
        listener->values.clear();
        listener->completions = 0;
        // Keys in any case, as the older library took them.
        ASSERT_TRUE(ParamTween::Value(*object, Params("NAME", "Fade", "from", 2.0, "To", 4.0, "time", 1.0, "easeType",
                                                      c.code, "onupdate", "UpdateAlpha", "onComplete", "Finished")));
        runtime->RunFrames(30);
        ASSERT_FALSE(listener->values.empty());
        EXPECT_NEAR(listener->values.back(), 2 + 2 * EaseValue(c.ease, 0.5f), 1e-4) << c.code;
        runtime->RunFrames(40);
        EXPECT_DOUBLE_EQ(listener->values.back(), 4) << c.code;
        EXPECT_EQ(listener->completions, 1) << c.code;
        EXPECT_TRUE(ParamTween::List(*object).empty()) << "a finished tween leaves its object";
    }
}

TEST_F(ParamTweenTest, LoopRestartsAndPingPongReturns) {
    ParamTween::Value(*object, Params("from", 0, "to", 1, "time", 0.5, "easetype", 21, "looptype", 2,
                                      "onupdate", "UpdateAlpha", "oncomplete", "Finished"));
    runtime->RunFrames(30);   // the end of the first pass
    EXPECT_DOUBLE_EQ(listener->values.back(), 1);
    runtime->RunFrames(15);
    EXPECT_NEAR(listener->values.back(), 0.5, 1e-6) << "on its way back";
    runtime->RunFrames(15);
    EXPECT_DOUBLE_EQ(listener->values.back(), 0);
    EXPECT_EQ(listener->completions, 2) << "every pass completes";
    ASSERT_EQ(ParamTween::List(*object).size(), 1u);
    EXPECT_TRUE(ParamTween::List(*object)[0]->IsRunning());

    Object* other = object->GetScene()->CreateRoot("Other");
    ParamTween::Scale(*other, Params("scale", Vec3{3, 3, 3}, "time", 0.5, "easetype", "linear", "looptype", "loop"));
    runtime->RunFrames(15);
    EXPECT_NEAR(other->localScale.x, 2, 1e-4);
    runtime->RunFrames(15);
    runtime->RunFrames(15);
    EXPECT_NEAR(other->localScale.x, 2, 1e-4) << "a loop starts again from the start value";
}

TEST_F(ParamTweenTest, NamedTweensAreListedAndDestroyedAloneWithoutCompleting) {
    auto a = ParamTween::Value(*object, Params("name", "AnimateComponent", "from", 0, "to", 1, "oncomplete", "Finished"));
    auto b = ParamTween::Value(*object, Params("name", "Other", "from", 0, "to", 1, "delay", 0.5));
    Object* elsewhere = object->GetScene()->CreateRoot("Elsewhere");
    ParamTween::Move(*elsewhere, Params("name", "AnimateComponent", "position", Vec3{1, 0, 0}));
    runtime->Frame();
    auto listed = ParamTween::List(*object);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]->Name(), "AnimateComponent");
    EXPECT_TRUE(listed[0]->IsRunning());
    EXPECT_FALSE(listed[1]->IsRunning()) << "still in its delay";
    for (auto& t : listed)
        if (t->Name() == "AnimateComponent") t->Destroy();
    EXPECT_EQ(ParamTween::List(*object).size(), 1u) << "destroyed at once";
    runtime->RunFor(2);
    EXPECT_EQ(listener->completions, 0);
    EXPECT_EQ(ParamTween::Count(), 0u);
    EXPECT_FLOAT_EQ(elsewhere->localPosition.x, 1);
}

TEST_F(ParamTweenTest, DelayLocalMovesOfUiAndTargets) {
    Object* parent = object->GetScene()->CreateRoot("Parent");
    parent->localPosition = {100, 0, 0};
    Object* child = parent->CreateChild("Child");
    ParamTween::Move(*child, Params("position", Vec3{0, 10, 0}, "islocal", true, "time", 1.0, "delay", 0.5,
                                    "easetype", 21, "oncomplete", "Finished", "oncompletetarget", object));
    runtime->RunFor(0.5);
    EXPECT_FLOAT_EQ(child->localPosition.y, 0) << "nothing moves during the delay";
    runtime->RunFor(0.5);
    EXPECT_NEAR(child->localPosition.y, 5, 1e-3);
    runtime->RunFor(0.6);
    EXPECT_FLOAT_EQ(child->WorldPosition().x, 100);
    EXPECT_FLOAT_EQ(child->localPosition.y, 10);
    EXPECT_EQ(listener->completions, 1) << "the completion goes to the named target";
}

TEST_F(ParamTweenTest, BadTablesFailWithAReasonAndTheObjectsEndTheirTweens) {
    EXPECT_FALSE(ParamTween::Value(*object, Params("to", 1.0)));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "from/to"));
    EXPECT_FALSE(ParamTween::Scale(*object, Params("scale", 2.0)));
    EXPECT_FALSE(ParamTween::Value(*object, Params("from", 0, "to", 1, "easetype", 33)));
    ParamTween::Value(*object, Params("from", 0, "to", 1, "onupdate", "Missing", "bogus", 1));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "bogus"));
    runtime->RunFrames(2);
    EXPECT_EQ(log->Count(LogLevel::Warning), 2u) << "a missing method is reported once";
    runtime->Destroy(object);
    runtime->RunFrames(2);
    EXPECT_EQ(ParamTween::Count(), 0u);
}

}  // namespace
