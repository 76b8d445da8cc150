/*
 * Runs tweens built from tables of names and values and checks the numbers they produce, the
 * methods they call and what is left when they end. A tween finds its callbacks by name: the
 * Listener and Hooks components register methods, and a table names them under onupdate or
 * oncomplete. Tests advance the runtime at 60 frames a second, so 0.5 s is 30 frames. List shows
 * the tweens of one object and Count takes no object, so a Count of 0 at the end means that
 * nothing was left running.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/Ease.h"
#include "engine/ui/ParamTween.h"
#include "tests/support/TestRuntime.h"

using namespace engine;

namespace {

class Listener : public Component {
public:
    Listener() {
        // std::get throws if the argument holds another type, so updates must carry a double even
        // when the table gives from and to as whole numbers.
        RegisterMethod("UpdateAlpha", [this](const MethodArg& a) { values.push_back(std::get<double>(a)); });
        RegisterMethod("Finished", [this](const MethodArg&) { ++completions; });
    }
    std::vector<double> values;
    int completions = 0;
};

// A method "Done" that runs `body`, e.g. to destroy objects or to throw.
class Hooks : public Component {
public:
    explicit Hooks(std::function<void(Hooks&)> body) {
        // The call is counted before the body runs, because the body may throw or destroy this
        // component.
        RegisterMethod("Done", [this, body](const MethodArg&) { ++calls; body(*this); });
    }
    int calls = 0;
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
        // Half of the 1 s has passed, so the curve is read at 0.5: linear gives 2 + 2 * 0.5 = 3,
        // cubic-in 2 + 2 * 0.125 = 2.25.
        EXPECT_NEAR(listener->values.back(), 2 + 2 * EaseValue(c.ease, 0.5f), 1e-4) << c.code;
        runtime->RunFrames(40);
        EXPECT_DOUBLE_EQ(listener->values.back(), 4) << c.code;
        EXPECT_EQ(listener->completions, 1) << c.code;
        EXPECT_TRUE(ParamTween::List(*object).empty()) << "a finished tween leaves its object";
    }
}

TEST_F(ParamTweenTest, LoopRestartsAndPingPongReturns) {
    // Loop type 2 goes forth and back: at 30 frames a pass, frame 30 gives 1, frame 45 gives 0.5
    // and frame 60 gives 0.
    ParamTween::Value(*object, Params("from", 0, "to", 1, "time", 0.5, "easetype", 21, "looptype", 2,
                                      "onupdate", "UpdateAlpha", "oncomplete", "Finished"));
    runtime->RunFrames(30);   // the end of the first pass
    EXPECT_DOUBLE_EQ(listener->values.back(), 1);
    runtime->RunFrames(15);
    EXPECT_NEAR(listener->values.back(), 0.5, 1e-6) << "on its way back";
    runtime->RunFrames(15);
    EXPECT_DOUBLE_EQ(listener->values.back(), 0);
    EXPECT_EQ(listener->completions, 0) << "a looping tween never completes";
    ASSERT_EQ(ParamTween::List(*object).size(), 1u);
    EXPECT_TRUE(ParamTween::List(*object)[0]->IsRunning());

    Object* other = object->GetScene()->CreateRoot("Other");
    ParamTween::Scale(*other, Params("scale", Vec3{3, 3, 3}, "time", 0.5, "easetype", "linear", "looptype", "loop"));
    runtime->RunFrames(15);
    EXPECT_NEAR(other->localScale.x, 2, 1e-4);
    runtime->RunFrames(15);
    // Frame 30 ended the first pass at 3; 15 frames into the second the scale is halfway from 1 to
    // 3 again.
    runtime->RunFrames(15);
    EXPECT_NEAR(other->localScale.x, 2, 1e-4) << "a loop starts again from the start value";
}

TEST_F(ParamTweenTest, NamedTweensAreListedAndDestroyedAloneWithoutCompleting) {
    auto a = ParamTween::Value(*object, Params("name", "AnimateComponent", "from", 0, "to", 1, "oncomplete", "Finished"));
    auto b = ParamTween::Value(*object, Params("name", "Other", "from", 0, "to", 1, "delay", 0.5));
    Object* elsewhere = object->GetScene()->CreateRoot("Elsewhere");
    // Same name on another object: it must survive the loop below, which takes its tweens from
    // List(*object).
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
    // No table gives a time, so 2 s has to cover the 0.5 s delay and the default length.
    runtime->RunFor(2);
    EXPECT_EQ(listener->completions, 0);
    EXPECT_EQ(ParamTween::Count(), 0u);
    EXPECT_FLOAT_EQ(elsewhere->localPosition.x, 1);
}

TEST_F(ParamTweenTest, DelayLocalMovesOfUiAndTargets) {
    Object* parent = object->GetScene()->CreateRoot("Parent");
    // The offset keeps local and world positions apart: a move to world (0, 10, 0) would leave the
    // child at world x 0, not 100.
    parent->localPosition = {100, 0, 0};
    Object* child = parent->CreateChild("Child");
    // Finished is registered on object and not on the child, so the completion needs
    // oncompletetarget to reach it.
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

TEST_F(ParamTweenTest, MethodsThatDestroyObjectsAtOnceEndTheTweensTheyConcern) {
    Scene& s = *object->GetScene();
    // DestroyNow acts inside the callback, while the tween step that made the call is still going
    // on.
    auto destroyer = [&](Object* o, std::vector<Object*> victims) {
        return o->Add<Hooks>([this, victims](Hooks&) {
            for (Object* v : victims) runtime->DestroyNow(v);
        });
    };
    // "oncomplete" destroys its own object; a second component with the method is not reached.
    Object* self = s.CreateRoot("Self");
    Hooks* first = destroyer(self, {self});
    destroyer(self, {self});
    ParamTween::Value(*self, Params("from", 0, "to", 1, "time", 0.1, "oncomplete", "Done"));
    // "oncomplete" on another object destroys that object and the tween's own, and a third
    // object whose tween comes later in the same step.
    Object* moved = s.CreateRoot("Moved");
    Object* target = s.CreateRoot("Target2");
    Object* later = s.CreateRoot("Later");
    destroyer(target, {moved, later, target});
    ParamTween::Move(*moved, Params("position", Vec3{1, 0, 0}, "time", 0.1, "oncomplete", "Done", "oncompletetarget", target));
    ParamTween::Scale(*later, Params("scale", Vec3{2, 2, 2}, "time", 1.0, "oncomplete", "Finished", "oncompletetarget", object));
    // "onupdate" destroys the tween's object on its last step: the tween ends without completing.
    Object* updated = s.CreateRoot("Updated");
    destroyer(updated, {updated});
    // 1/60 s is a single frame, so the first update is also the last and the destruction falls
    // between it and the completion.
    ParamTween::Value(*updated, Params("from", 0, "to", 1, "time", 1.0 / 60, "onupdate", "Done", "oncomplete", "Finished",
                                       "oncompletetarget", object));
    // Taken before the frames run, since the raw pointers dangle once the objects are gone; a
    // handle can still be asked.
    const Handle<Object> gone[] = {self, moved, target, later, updated};
    const Handle<Hooks> firstHooks = first;
    runtime->RunFrames(10);
    for (const Handle<Object>& h : gone) EXPECT_TRUE(h.IsDestroyed());
    EXPECT_EQ(listener->completions, 0);
    EXPECT_EQ(ParamTween::Count(), 0u);
    EXPECT_FALSE(firstHooks) << "freed with its object";
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(ParamTweenTest, AThrowingMethodIsLoggedWithItsTweenAndTheStepGoesOn) {
    Object* thrower = object->GetScene()->CreateRoot("Thrower");
    auto* hooks = thrower->Add<Hooks>([](Hooks&) { throw 42; });
    // 0.1 s takes six frames. Each update throws, so reaching 6 + 1 = 7 calls shows that a throw
    // neither ends the tween nor skips its completion.
    ParamTween::Value(*thrower, Params("name", "Pulse", "from", 0, "to", 1, "time", 0.1, "onupdate", "Done",
                                       "oncomplete", "Done"));
    ParamTween::Value(*object, Params("from", 0, "to", 1, "time", 0.1, "oncomplete", "Finished"));
    EXPECT_NO_THROW(runtime->RunFrames(10));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "The tween \"Pulse\"'s onupdate call \"Done\" on \"Thrower\" failed"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "The tween \"Pulse\"'s oncomplete call \"Done\" on \"Thrower\" failed"));
    EXPECT_EQ(hooks->calls, 7) << "six updates and the completion";
    EXPECT_EQ(listener->completions, 1) << "the other tween completes in the same step";
    EXPECT_EQ(ParamTween::Count(), 0u);
}

TEST_F(ParamTweenTest, BadTablesFailWithAReasonAndTheObjectsEndTheirTweens) {
    EXPECT_FALSE(ParamTween::Value(*object, Params("to", 1.0)));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "from/to"));
    EXPECT_FALSE(ParamTween::Scale(*object, Params("scale", 2.0)));
    EXPECT_FALSE(ParamTween::Value(*object, Params("from", 0, "to", 1, "easetype", 33)));
    // An unknown key only earns a warning, and the tween still starts.
    ParamTween::Value(*object, Params("from", 0, "to", 1, "onupdate", "Missing", "bogus", 1));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "bogus"));
    runtime->RunFrames(2);
    // One warning is for the key and one for the method, though the tween has run for two frames.
    EXPECT_EQ(log->Count(LogLevel::Warning), 2u) << "a missing method is reported once";
    runtime->Destroy(object);
    runtime->RunFrames(2);
    EXPECT_EQ(ParamTween::Count(), 0u);
}

}  // namespace
