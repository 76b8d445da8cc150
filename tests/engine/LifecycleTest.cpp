/*
 * Pins down when component hooks run and when objects really go away. The tests build small trees,
 * attach recorders that write their hooks to a shared journal, run frames and compare the journal
 * with the exact order expected. Some plant hooks that destroy, reactivate or throw, to disturb
 * the runtime while it walks its objects. Handles, not raw pointers, tell afterwards whether
 * something was destroyed, since a pointer may dangle by then.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/ui/ParamTween.h"
#include "tests/support/Recorder.h"
#include "tests/support/TestRuntime.h"

using engine::Handle;
using engine::Object;
using testing::ElementsAre;
using velunor_test::Recorder;

class LifecycleTest : public velunor_test::RuntimeTest {
protected:
    // Recorders get its address and append "name:hook" entries in the order the hooks ran. Tests
    // clear it to look only at what comes next.
    std::vector<std::string> journal;
};

// Creation and enabling go component by component, an object's own before its children's, so c
// comes before b although it was added after the child. Starts, updates and late updates are
// separate passes, so all three have started before the first update. The entries also show that a
// frame has run by the time LoadScene returns.
TEST_F(LifecycleTest, SceneLoadRunsCreationAndEnablingParentFirstThenStartBeforeUpdate) {
    LoadScene("S", [&](engine::Scene& s) {
        Object* root = s.CreateRoot("root");
        root->Add<Recorder>(&journal, "a");
        root->CreateChild("child")->Add<Recorder>(&journal, "b");
        root->Add<Recorder>(&journal, "c");
        EXPECT_TRUE(journal.empty()) << "no hooks while the scene is being built";
    });
    EXPECT_THAT(journal, ElementsAre("a:created", "a:enabled", "c:created", "c:enabled", "b:created", "b:enabled",
                                     "a:started", "c:started", "b:started", "a:update", "c:update", "b:update",
                                     "a:late", "c:late", "b:late"));
}

TEST_F(LifecycleTest, InactiveObjectWaitsForActivationWhichRunsInsideTheCall) {
    Object* obj = nullptr;
    LoadScene("S", [&](engine::Scene& s) {
        obj = s.CreateRoot("late");
        obj->Deactivate();
        obj->Add<Recorder>(&journal, "r");
    });
    runtime->RunFrames(3);
    EXPECT_TRUE(journal.empty());
    obj->Activate();
    EXPECT_THAT(journal, ElementsAre("r:created", "r:enabled"));
    journal.clear();
    // Off and on again before a frame has run since the activation: the start is still owed, and
    // comes once, in the next frame.
    obj->Deactivate();
    obj->Activate();
    EXPECT_THAT(journal, ElementsAre("r:disabled", "r:enabled")) << "created only once";
    journal.clear();
    runtime->Frame();
    EXPECT_THAT(journal, ElementsAre("r:started", "r:update", "r:late"));
}

TEST_F(LifecycleTest, ComponentAddedToLiveObjectGetsHooksAtOnceAndDisabledOneMissesUpdates) {
    engine::Scene& s = LoadScene("S");
    Object* obj = s.CreateRoot("o");
    auto* r = obj->Add<Recorder>(&journal, "r");
    EXPECT_THAT(journal, ElementsAre("r:created", "r:enabled"));
    // Switched off before its first frame, so the start stays pending until a frame finds the
    // component enabled again.
    r->SetEnabled(false);
    journal.clear();
    runtime->RunFrames(2);
    EXPECT_TRUE(journal.empty()) << "a component disabled before its start waits";
    r->SetEnabled(true);
    runtime->Frame();
    EXPECT_THAT(journal, ElementsAre("r:enabled", "r:started", "r:update", "r:late"));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesGoEmpty) {
    engine::Scene& s = LoadScene("S");
    Object* parent = s.CreateRoot("p");
    auto* a = parent->Add<Recorder>(&journal, "a");
    auto* b = parent->CreateChild("c")->Add<Recorder>(&journal, "b");
    Handle<Object> hp = parent;
    Handle<Recorder> ha = a, hb = b;
    Handle<Recorder> never;
    runtime->Frame();
    journal.clear();

    // Destroy only marks the tree: b, later in the same walk, still gets its update, and both get
    // their late update. At the end of the frame the disabled hooks of the whole tree run before
    // the first destroyed hook.
    a->onUpdate = [&](Recorder& self) { engine::Destroy(&self.GetObject()); };
    runtime->Frame();
    EXPECT_THAT(journal, ElementsAre("a:update", "b:update", "a:late", "b:late", "a:disabled", "b:disabled",
                                     "a:destroyed", "b:destroyed"));
    EXPECT_FALSE(hp) ;
    EXPECT_TRUE(hp.IsDestroyed());
    EXPECT_TRUE(hb.IsDestroyed());
    EXPECT_EQ(ha.Get(), nullptr);
    EXPECT_FALSE(never.IsDestroyed()) << "never set is not destroyed";
    EXPECT_FALSE(never.IsSet());
    EXPECT_EQ(s.RootCount(), 0u);
}

TEST_F(LifecycleTest, DestroyNowDuringActivationIsQueuedWithAWarning) {
    engine::Scene& s = LoadScene("S");
    Object* obj = s.CreateRoot("o");
    obj->Deactivate();
    auto* r = obj->Add<Recorder>(&journal, "r");
    // Activate is still walking the object when this hook runs, so DestroyNow queues the request
    // instead of freeing the object. The handle therefore still holds after Activate returns and
    // goes empty in the next frame.
    r->onEnabled = [&](Recorder& self) { runtime->DestroyNow(&self.GetObject()); };
    Handle<Object> h = obj;
    obj->Activate();
    EXPECT_TRUE(h) << "still alive inside the walk";
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "use Destroy from hooks"));
    runtime->Frame();
    EXPECT_TRUE(h.IsDestroyed());
}

TEST_F(LifecycleTest, HookThatThrowsIsLoggedAndTheFrameGoesOn) {
    engine::Scene& s = LoadScene("S");
    Object* obj = s.CreateRoot("o");
    auto* bad = obj->Add<Recorder>(&journal, "bad");
    obj->Add<Recorder>(&journal, "good");
    // This component was added first, so its throw comes before the other one's turn in the same
    // pass. Two "good:update" entries after two frames show that the pass carried on both times.
    bad->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
    runtime->RunFrames(2);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "boom"));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "good:update"), 2);
}

TEST_F(LifecycleTest, TemplateInstantiationRunsHooksOnlyWhenAttached) {
    engine::Scene& s = LoadScene("S");
    Object* parent = s.CreateRoot("p");
    // The builder fills a root that is not in the live tree yet, which is why the journal stays
    // empty inside it. Attaching it to the active parent then runs created and enabled before
    // Instantiate returns; the start waits for a frame.
    Object* made = runtime->Instantiate([&](Object& root) {
        root.Add<Recorder>(&journal, "t");
        root.CreateChild("inner")->Add<Recorder>(&journal, "u");
        EXPECT_TRUE(journal.empty());
    }, parent, "Copy");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(parent->FindPath("Copy/inner")->GetName(), "inner");
    EXPECT_THAT(journal, ElementsAre("t:created", "t:enabled", "u:created", "u:enabled"));
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisables) {
    engine::Scene& s = LoadScene("S");
    Object* off = s.CreateRoot("off");
    off->Deactivate();
    Object* obj = s.CreateRoot("o");
    obj->Add<Recorder>(&journal, "r");
    journal.clear();
    // The move changes only whether the object is active in the tree; its own flag stays set. Once
    // it is a child of off, putting off under it would close a loop, so that call returns false.
    ASSERT_TRUE(obj->SetParent(off));
    EXPECT_THAT(journal, ElementsAre("r:disabled"));
    EXPECT_FALSE(obj->IsActiveInTree());
    EXPECT_TRUE(obj->IsActiveSelf());
    EXPECT_FALSE(off->SetParent(obj)) << "cycles are refused";
}

TEST(TransformTest, WorldPositionFollowsParentsAndRoundTrips) {
    Object parent("p");
    parent.localPosition = {10, 0, 0};
    parent.localScale = {2, 2, 2};
    parent.localRotation = engine::Quat::FromEuler({0, 0, 90});
    Object* kid = parent.CreateChild("k");
    kid->localPosition = {1, 0, 0};
    // The child's x of 1 is scaled to 2, turned 90 degrees about z onto the y axis and moved by
    // the parent's 10, which gives (10, 2). SetWorldPosition has to undo the same steps in
    // reverse.
    const engine::Vec3 w = kid->WorldPosition();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    kid->SetWorldPosition({0, 0, 0});
    const engine::Vec3 back = kid->WorldPosition();
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
}

TEST_F(LifecycleTest, NamedMethodsAreCalledByNameWithTheirArgument) {
    struct Fader : engine::Component {
        double alpha = -1;
        Fader() {
            // The argument must hold a double: std::get throws if the variant holds another type.
            RegisterMethod("UpdateAlpha", [this](const engine::MethodArg& a) { alpha = std::get<double>(a); });
        }
    };
    engine::Scene& s = LoadScene("S");
    auto* f = s.CreateRoot("o")->Add<Fader>();
    EXPECT_TRUE(f->HasMethod("UpdateAlpha"));
    EXPECT_TRUE(f->CallMethod("UpdateAlpha", 0.25));
    EXPECT_DOUBLE_EQ(f->alpha, 0.25);
    EXPECT_FALSE(f->CallMethod("updatealpha", 1.0)) << "method names are exact";
}

TEST_F(LifecycleTest, FindSeesComponentsAddedOrRemovedAfterAnEarlierLookup) {
    struct Marker : engine::Component {};
    engine::Scene& s = LoadScene("S");
    Object* o = s.CreateRoot("o");
    EXPECT_EQ(o->Find<Marker>(), nullptr);
    auto* marker = o->Add<Marker>();
    EXPECT_EQ(o->Find<Marker>(), marker) << "a remembered miss is forgotten when a component is added";
    EXPECT_EQ(o->Find<engine::Component>(), marker);
    o->RemoveComponent(marker);
    runtime->Frame();
    EXPECT_EQ(o->Find<Marker>(), nullptr);
}

namespace {

// Destroys its own object at once when its named method "Close" is called, the way a tween
// or an animation event calls a component by name.
class Closer : public engine::Component {
public:
    Closer() {
        RegisterMethod("Close", [this](const engine::MethodArg&) { engine::Runtime::Current().DestroyNow(&GetObject()); });
    }
};

}  // namespace

TEST_F(LifecycleTest, DestroyNowInsideAFrameFreesNothingTheFrameStillWalks) {
    // Each case makes a hook destroy the parent at once; the runtime (or the caller, for the
    // tween hook) goes on reading the caller afterwards, so freeing it there is a use after free.
    struct Parts {
        Object* parent;
        Recorder* p;
        Recorder* c;
    };
    struct Case {
        const char* name;
        std::function<void(LifecycleTest&, Parts&)> arrange;
    };
    const Case cases[] = {
        {"each frame of the object",
         [](LifecycleTest& t, Parts& x) { x.p->onUpdate = [&t, o = x.parent](Recorder&) { t.runtime->DestroyNow(o); }; }},
        {"each frame of its child",
         [](LifecycleTest& t, Parts& x) { x.c->onUpdate = [&t, o = x.parent](Recorder&) { t.runtime->DestroyNow(o); }; }},
        {"after each frame of the object",
         [](LifecycleTest& t, Parts& x) { x.p->onLate = [&t, o = x.parent](Recorder&) { t.runtime->DestroyNow(o); }; }},
        {"after each frame of its child",
         [](LifecycleTest& t, Parts& x) { x.c->onLate = [&t, o = x.parent](Recorder&) { t.runtime->DestroyNow(o); }; }},
        {"when disabled of a removed component",
         [](LifecycleTest& t, Parts& x) {
             x.p->onDisabled = [&t, o = x.parent](Recorder&) { t.runtime->DestroyNow(o); };
             x.parent->RemoveComponent(x.p);
         }},
        {"a named method called from the tween step",
         [](LifecycleTest& t, Parts& x) {
             x.parent->Add<Closer>();
             // A handle, because the hook may still be registered during the cases that follow,
             // when this object is gone; Get then gives null and the loop is skipped.
             Handle<Object> target = x.parent;
             t.runtime->AddTweenHook([target](double) {
                 Object* o = target.Get();
                 // The loop reads the component count again after Close has called DestroyNow, so
                 // the object has to outlive the whole loop.
                 for (size_t i = 0; o != nullptr && i < o->ComponentCount(); ++i) o->ComponentAt(i)->CallMethod("Close");
             });
         }},
        {"the \"oncomplete\" method of a table-of-parameters tween",
         [](LifecycleTest&, Parts& x) {
             // The tween calls every component of the object that has the method, and goes on
             // looking at the object after each call.
             x.parent->Add<Closer>();
             ASSERT_TRUE(engine::ParamTween::Value(*x.parent, engine::Params("from", 0, "to", 1, "time", 0, "oncomplete", "Close")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene& s = LoadScene(c.name);
        Parts x{s.CreateRoot("parent"), nullptr, nullptr};
        x.p = x.parent->Add<Recorder>(&journal, "p");
        x.c = x.parent->CreateChild("child")->Add<Recorder>(&journal, "c");
        runtime->Frame();
        Handle<Object> parent = x.parent;
        Handle<Recorder> child = x.c;
        // Arranged after one full frame, so the recorders have already started and the planted
        // hooks meet an ordinary running frame.
        c.arrange(*this, x);
        runtime->Frame();
        EXPECT_TRUE(parent.IsDestroyed());
        EXPECT_TRUE(child.IsDestroyed());
        EXPECT_EQ(s.RootCount(), 0u);
    }
}

TEST_F(LifecycleTest, DestroyNowFromEachFrameTakesEffectAtTheEndOfTheUpdateStep) {
    engine::Scene& s = LoadScene("S");
    Object* o = s.CreateRoot("o");
    auto* r = o->Add<Recorder>(&journal, "r");
    runtime->Frame();
    journal.clear();
    Handle<Recorder> h = r;
    // DestroyNow inside the update pass is held back only until that pass ends. That is sooner
    // than Destroy, which lets the object have its late update first, so "r:late" is missing here.
    r->onUpdate = [&](Recorder& self) {
        runtime->DestroyNow(&self.GetObject());
        EXPECT_TRUE(h) << "still there for the rest of the step";
    };
    runtime->Frame();
    EXPECT_THAT(journal, ElementsAre("r:update", "r:disabled", "r:destroyed")) << "no late update after the step";
}

TEST_F(LifecycleTest, DisabledHookThatReactivatesItsObjectLeavesItWholeAndActive) {
    engine::Scene& s = LoadScene("S");
    Object* o = s.CreateRoot("o");
    auto* a = o->Add<Recorder>(&journal, "a");
    auto* b = o->Add<Recorder>(&journal, "b");
    Object* child = o->CreateChild("child");
    auto* c = child->Add<Recorder>(&journal, "c");
    runtime->Frame();
    journal.clear();
    // The flag lives in the hook: it runs again when the runtime ends, after this body.
    a->onDisabled = [once = true](Recorder& self) mutable {
        if (std::exchange(once, false)) self.GetObject().Activate();
    };
    // Deactivate reaches a first, and its hook turns the object on again in the middle of the
    // walk. The rest of the walk must then be dropped: b and c are not disabled and keep their
    // places, while a went off and on and joins the end of the update order.
    o->Deactivate();
    EXPECT_TRUE(o->IsActiveSelf());
    EXPECT_TRUE(o->IsActiveInTree());
    EXPECT_TRUE(child->IsActiveInTree());
    for (Recorder* r : {a, b, c}) EXPECT_TRUE(r->IsActiveAndEnabled());
    EXPECT_EQ(runtime->ActiveComponentCount(), 3u);
    journal.clear();
    runtime->Frame();
    EXPECT_THAT(journal, ElementsAre("b:update", "c:update", "a:update", "b:late", "c:late", "a:late"))
        << "in the order enabled: only a went off and on";
}

TEST_F(LifecycleTest, AnObjectBeingDestroyedCannotBeBroughtBack) {
    struct Case {
        const char* name;
        std::function<void(LifecycleTest&, Recorder& first)> arrange;
        const char* logged;  // an error that says why, if any
    };
    const Case cases[] = {
        {"its flag turned off and on from \"when destroyed\"",
         [](LifecycleTest&, Recorder& first) {
             first.onDestroyed = [](Recorder& self) {
                 self.GetObject().Deactivate();
                 self.GetObject().Activate();
             };
         },
         nullptr},
        {"kept across loads from \"when disabled\"",
         [](LifecycleTest& t, Recorder& first) {
             // Keeping would put the object among the kept roots in the middle of its destruction.
             // The call has to log an error instead, and the count of kept roots stays 0.
             first.onDisabled = [&t](Recorder& self) { t.runtime->GetScenes().KeepAcrossLoads(self.GetObject()); };
         },
         "is being destroyed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene& s = LoadScene(c.name);
        Object* o = s.CreateRoot("o");
        auto* first = o->Add<Recorder>(&journal, "a");
        o->Add<Recorder>(&journal, "b");
        Object* child = o->CreateChild("child");
        // The child is off before its recorder is added, so c gets no created hook, and must get
        // no disabled or destroyed hook either.
        child->Deactivate();
        child->Add<Recorder>(&journal, "c");  // never created
        Handle<Object> h = o;
        runtime->Frame();
        c.arrange(*this, *first);
        journal.clear();
        // Called between frames, yet the object still lives through the next one: its updates and
        // late updates come before the destruction at the end.
        engine::Destroy(o);
        runtime->Frame();
        EXPECT_TRUE(h.IsDestroyed());
        EXPECT_THAT(journal, ElementsAre("a:update", "b:update", "a:late", "b:late", "a:disabled", "b:disabled",
                                         "a:destroyed", "b:destroyed"));
        if (c.logged != nullptr) {
            EXPECT_TRUE(log->Contains(engine::LogLevel::Error, c.logged));
        }
        EXPECT_EQ(runtime->GetScenes().Kept().RootCount(), 0u);
    }
}

TEST_F(LifecycleTest, ComponentDestroyedDuringTheDestroyStepGetsNoMoreUpdates) {
    struct Case {
        const char* name;
        // Arranges that `victim` is destroyed from a hook that runs in the destroy step.
        std::function<void(Object& trigger, Recorder& victim)> arrange;
    };
    const Case cases[] = {
        {"from \"when destroyed\" of a destroyed object",
         [](Object& trigger, Recorder& victim) {
             Handle<Recorder> v = &victim;
             // This hook runs when the destroy step is already under way, so the victim is added
             // late and still has to go in the same step.
             trigger.Find<Recorder>()->onDestroyed = [v](Recorder&) { engine::Destroy(v.Get()); };
             engine::Destroy(&trigger);
         }},
        {"from \"when destroyed\" of a removed component",
         [](Object& trigger, Recorder& victim) {
             Handle<Recorder> v = &victim;
             Recorder* r = trigger.Find<Recorder>();
             r->onDestroyed = [v](Recorder&) { engine::Destroy(v.Get()); };
             trigger.RemoveComponent(r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene& s = LoadScene(c.name);
        Object* trigger = s.CreateRoot("trigger");
        trigger->Add<Recorder>(&journal, "t");
        auto* victim = s.CreateRoot("other")->Add<Recorder>(&journal, "v");
        runtime->Frame();
        Handle<Recorder> h = victim;
        c.arrange(*trigger, *victim);
        runtime->Frame();
        EXPECT_TRUE(h.IsDestroyed()) << "in the same step";
        journal.clear();
        // One more frame with the victim gone: an entry left behind in the update order would show
        // up here as "v:update".
        runtime->Frame();
        EXPECT_THAT(journal, testing::Not(testing::Contains("v:update")));
    }
}
