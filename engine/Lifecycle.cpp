/*
 * Takes components through creation, enabling, starting, per-frame calls, disabling and
 * destruction, and carries activity changes down the object tree. UpdateActivity compares the
 * wanted state with activeInTree_ and walks the subtree when they differ. Enable enters a
 * component in the runtime's lists, which RunStarts and RunUpdates work through. Hooks may change
 * the tree in mid-walk, so the activity walks go by index and look at the flags again after a
 * hook.
 */
#include "engine/Lifecycle.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/Barrier.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"

namespace engine {
namespace {

// A hook that throws is logged and the lifecycle goes on: no exception leaves a frame.
template <class Fn>
void Guarded(Component& c, const char* hook, Fn&& fn) {
    Barrier([&] { return std::string("\"") + hook + "\" of a component on \"" + c.GetObject().GetName() + "\""; }, fn);
}

// The component is null when it left its list during the very call that threw, since LeaveLists
// clears the slot; the message then names no object.
void ReportFailure(const Component* c, bool late, const char* what) {
    std::string where = c != nullptr ? " on \"" + c->GetObject().GetName() + "\"" : std::string();
    Log::Error(std::string("\"") + (late ? "after each frame" : "each frame") + "\" of a component" + where +
               " failed: " + what);
}

}  // namespace

// Holds walkDepth_ one higher for as long as a walk runs; the destructor lowers it again on early
// returns too.
struct Lifecycle::WalkGuard {
    Runtime& rt;
    explicit WalkGuard(Runtime& r) : rt(r) { ++rt.walkDepth_; }
    ~WalkGuard() { --rt.walkDepth_; }
};

// Sets flags only and runs no hook. Children copy the scene from their parent, so the top object's
// scene_ must be right before the call.
void Lifecycle::SetLive(Object& o, bool live) {
    o.live_ = live;
    for (auto& child : o.children_) {
        child->scene_ = o.scene_;
        SetLive(*child, live);
    }
}

void Lifecycle::UpdateActivity(Object& o) {
    const bool parentActive = o.parent_ == nullptr || o.parent_->activeInTree_;
    const bool should = o.live_ && o.activeSelf_ && parentActive;
    // No change means no hooks, so repeated calls are harmless to the enabled and disabled
    // pairing.
    if (should == o.activeInTree_) return;
    WalkGuard guard(Runtime::Current());
    if (should) BecomeActive(o);
    else BecomeInactive(o);
}

void Lifecycle::BecomeActive(Object& o) {
    // Set before the hooks run, so that a component added by one of them is created and enabled
    // through ComponentAdded; the loop then finds nothing left to do for it.
    o.activeInTree_ = true;
    // Indices, not iterators: hooks may add components and children.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.destroyed_) continue;
        if (!c.created_) {
            c.created_ = true;
            Guarded(c, "when created", [&] { c.OnCreated(); });
            if (!o.activeInTree_) return;  // the hook deactivated its own object
        }
        if (c.enabled_ && !c.activeEnabled_) {
            Enable(c);
            if (!o.activeInTree_) return;
        }
    }
    for (size_t i = 0; i < o.children_.size(); ++i) {
        Object& child = *o.children_[i];
        if (child.activeSelf_ && child.live_ && !child.activeInTree_) BecomeActive(child);
        if (!o.activeInTree_) return;
    }
}

void Lifecycle::BecomeInactive(Object& o) {
    o.activeInTree_ = false;
    // A hook that makes the object active again has already brought back what this walk
    // had turned off; going on would leave it active with parts of it disabled.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.activeEnabled_) {
            Disable(c);
            if (o.activeInTree_) return;
        }
        // Routines stop with the object, even those of a component that was already disabled.
        // Disabling through SetEnabled alone does not stop them.
        StopRoutines(c);
    }
    for (size_t i = 0; i < o.children_.size(); ++i) {
        Object& child = *o.children_[i];
        if (child.activeInTree_) BecomeInactive(child);
        if (o.activeInTree_) return;
    }
}

void Lifecycle::Enable(Component& c) {
    Runtime& rt = Runtime::Current();
    // The flag, count and lists are settled before the hook runs, so an OnEnabled that disables
    // its own component finds complete entries to take back.
    c.activeEnabled_ = true;
    ++rt.updateCount_;
    if (!c.noUpdate_) {
        c.updateIndex_ = static_cast<int32_t>(rt.updateList_.size());
        rt.updateList_.push_back(&c);
    }
    if (!c.noLate_) {
        c.lateIndex_ = static_cast<int32_t>(rt.lateList_.size());
        rt.lateList_.push_back(&c);
    }
    // A component switched off and on again before its start is still marked as pending, so it is
    // not queued twice.
    if (!c.started_ && !c.pendingStart_) {
        c.pendingStart_ = true;
        rt.pendingStart_.emplace_back(&c);
    }
    Guarded(c, "when enabled", [&] { c.OnEnabled(); });
}

void Lifecycle::Disable(Component& c) {
    Runtime& rt = Runtime::Current();
    c.activeEnabled_ = false;
    --rt.updateCount_;
    LeaveLists(c, true, true);
    Guarded(c, "when disabled", [&] { c.OnDisabled(); });
}

void Lifecycle::StopRoutines(Component& c) {
    if (c.routines_.empty()) return;
    // The member is emptied before the first Stop, so a change to it meanwhile cannot disturb this
    // loop.
    for (RoutineId id : std::exchange(c.routines_, {})) Runtime::Current().GetScheduler().Stop(id);
}

void Lifecycle::ComponentAdded(Component& c) {
    Object& o = c.GetObject();
    if (!o.activeInTree_) return;
    WalkGuard guard(Runtime::Current());
    c.created_ = true;
    Guarded(c, "when created", [&] { c.OnCreated(); });
    // All conditions are read again because OnCreated may have deactivated the object, or enabled
    // or destroyed the component.
    if (o.activeInTree_ && c.enabled_ && !c.activeEnabled_ && !c.destroyed_) Enable(c);
}

void Lifecycle::SetEnabled(Component& c, bool on) {
    c.enabled_ = on;
    Object& o = c.GetObject();
    // On an inactive object only the wish is stored; BecomeActive reads enabled_ later.
    if (!o.activeInTree_ || !c.created_ || c.destroyed_) return;
    if (on && !c.activeEnabled_) Enable(c);
    if (!on && c.activeEnabled_) Disable(c);
}

void Lifecycle::Start(Component& c) {
    // Cleared even when the start is skipped: a component disabled before its turn can then be
    // queued again by its next Enable.
    c.pendingStart_ = false;
    if (c.started_ || !c.activeEnabled_ || c.destroyed_) return;
    c.started_ = true;
    Guarded(c, "when it starts", [&] { c.OnStarted(); });
}

void Lifecycle::LeaveLists(Component& c, bool update, bool late) {
    Runtime& rt = Runtime::Current();
    if (update && c.updateIndex_ >= 0) {
        // The slot is nulled, not erased, because the other components store their own indices:
        // removing entry 2 of 5 leaves 3 and 4 in place, and a walk under way skips the hole.
        rt.updateList_[c.updateIndex_] = nullptr;
        c.updateIndex_ = -1;
        rt.updateListHoles_ = true;
    }
    if (late && c.lateIndex_ >= 0) {
        rt.lateList_[c.lateIndex_] = nullptr;
        c.lateIndex_ = -1;
        rt.updateListHoles_ = true;
    }
}

void Lifecycle::RunStarts(Runtime& rt) {
    // Components enabled while others start begin in the next frame's start step.
    auto pending = std::exchange(rt.pendingStart_, {});
    for (auto& handle : pending)
        if (Component* c = handle.Get()) Start(*c);
}

void Lifecycle::RunUpdates(Runtime& rt, bool late) {
    // The hot loop of the frame: one try around the whole walk instead of one per call.
    // Components enabled during the walk are appended and wait for the next frame.
    std::vector<Component*>& list = late ? rt.lateList_ : rt.updateList_;
    const size_t count = list.size();
    // Declared outside the try so that it survives a throw: if entry 3 of 10 throws, it is
    // reported and the walk resumes at 4.
    size_t i = 0;
    while (i < count) {
        try {
            for (; i < count; ++i) {
                Component* c = list[i];
                // An enabled component whose start has not run yet is passed over, so OnStarted
                // comes before its first frame call.
                if (c == nullptr || !c->started_) continue;
                if (late) {
                    c->OnAfterFrame();
                    if (c->noLate_) LeaveLists(*c, false, true);
                } else {
                    c->OnFrame();
                    if (c->noUpdate_) LeaveLists(*c, true, false);
                }
            }
        } catch (const std::exception& e) {
            ReportFailure(list[i], late, e.what());
            ++i;
        } catch (...) {
            ReportFailure(list[i], late, "unknown exception");
            ++i;
        }
    }
}

void Lifecycle::DestroyHooks(Object& o) {
    Runtime& rt = Runtime::Current();
    WalkGuard guard(rt);
    // No longer live, so that no hook can make the dying subtree active again.
    if (o.live_) SetLive(o, false);
    // The whole subtree is disabled before the first OnDestroyed runs; after that an object's own
    // components go before its children.
    if (o.activeInTree_) BecomeInactive(o);
    for (size_t i = 0; i < o.components_.size(); ++i) DestroyComponentHooks(*o.components_[i]);
    for (size_t i = 0; i < o.children_.size(); ++i) {
        o.children_[i]->destroyMarked_ = true;
        DestroyHooks(*o.children_[i]);
    }
    rt.GetTweens().StopAll(o);
}

void Lifecycle::DestroyComponentHooks(Component& c) {
    if (c.destroyed_) return;
    if (c.activeEnabled_) Disable(c);
    StopRoutines(c);
    // Set before the hook, so destroying the component again from inside OnDestroyed returns at
    // the top. A component that was never created gets no destroy hook.
    c.destroyed_ = true;
    if (c.created_) Guarded(c, "when destroyed", [&] { c.OnDestroyed(); });
}

}  // namespace engine
