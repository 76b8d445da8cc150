/*
 * Builds and tears down the services and drives them frame by frame. Frame runs a fixed series of
 * steps behind barriers, and a step ends by freeing what DestroyNow queued during it, while
 * Destroy waits for the frame's last step. Both routes meet in DestroyTree, which runs the hooks
 * and then erases the object from its owner's list. The queues hold handles, so an entry whose
 * target has already gone is skipped. frameDepth_ and walkDepth_ decide whether DestroyNow may act
 * at once.
 */
#include "engine/Runtime.h"

#include <algorithm>

#include "engine/Barrier.h"
#include "engine/Check.h"
#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/UsageEvents.h"
#include "engine/Workers.h"

namespace engine {
namespace {
// The innermost running runtime; previous_ links it to the one it displaced, so nested runtimes
// form a stack.
Runtime* g_current = nullptr;
}

// The folder is read from options_ because the parameter has been moved from by then; options_ is
// declared first, so it is ready for the initialisers after it.
Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)),
      dataFolder_(options_.dataFolder.empty() ? DataFolder() : options_.dataFolder),
      clock_(options_.fixedStep ? Clock::Fixed(*options_.fixedStep) : Clock::Real()) {
    // Made current before the services exist, so code that their construction runs already finds
    // this runtime through Current().
    previous_ = g_current;
    g_current = this;
    scheduler_ = std::make_unique<Scheduler>(clock_);
    scenes_ = std::make_unique<SceneManager>(*this);
    tweens_ = std::make_unique<Tweens>();
    resources_.SetAssetsFolder(options_.assetsFolder.empty() ? Resources::FindAssetsFolder() : options_.assetsFolder);
    settings_ = Settings::Open(dataFolder_ / "settings.db");
    Settings::SetCurrent(settings_.get());
    events_ = UsageEvents::Open(dataFolder_ / "events.jsonl");
    // The callback reads platform_, which is declared before events_ and so is destroyed after it.
    events_->SetWallClock([this] { return platform_.Now(); });
    UsageEvents::SetCurrent(events_.get());
}

Runtime::~Runtime() {
    // Everything goes through the lifecycle, so "when destroyed" runs and handles go empty.
    scenes_->UnloadAllNow();
    // Must follow the unload, because destruction hooks may still call GetScheduler(), which
    // dereferences this pointer. Left to member destruction, the scheduler would go after the
    // tweens, settings and events instead of before them.
    scheduler_.reset();
    if (&Settings::Current() == settings_.get()) Settings::SetCurrent(nullptr);
    if (&UsageEvents::Current() == events_.get()) UsageEvents::SetCurrent(nullptr);
    // Restoring the previous one would otherwise leave a dangling current runtime.
    VELUNOR_CHECK(g_current == this, "runtimes must end in the reverse order of their making");
    g_current = previous_;
}

Runtime& Runtime::Current() {
    VELUNOR_CHECK(g_current != nullptr,
                  "Runtime::Current() was called with no runtime running; make an engine::Runtime first");
    return *g_current;
}

bool Runtime::HasCurrent() { return g_current != nullptr; }

// Two separate barriers, so that a step that throws still gets its queued destructions carried
// out.
template <class Fn>
void Runtime::Step(const char* what, Fn&& fn) {
    // The calls into user code inside a step have barriers of their own; this one keeps
    // whatever slips past them (or the runtime's own code) from ending the frame.
    Barrier([what] { return what; }, fn);
    Barrier([what] { return std::string("Destroying at the end of a step (") + what + ")"; },
            [this] { DestroyQueuedNow(); });
}

void Runtime::Frame() {
    // While this is above zero, DestroyNow queues instead of freeing, which keeps objects in
    // memory until the running step has finished with them.
    ++frameDepth_;
    scheduler_->BeginFrame();  // waits begun from here on belong to this frame
    Step("Applying a pending scene load", [&] { scenes_->ApplyPending(); });                  // 1
    Step("Advancing the frame clock", [&] { clock_.Advance(); });                             // 2
    Step("Reading input", [&] { input_.ReadQueued(clock_.Time()); });                         // 3
    Step("The network pump", [&] { if (networkPump_) networkPump_(); });                      // 4
    Step("Retrying stored settings", [&] { settings_->Retry(clock_.Time()); });
    Step("Handing over what workers finished", [&] { Workers::Get().HandOver(); });
    Step("Starting components", [&] { Lifecycle::RunStarts(*this); });                        // 5
    Step("The per-frame updates", [&] { Lifecycle::RunUpdates(*this, false); });              // 6
    Step("Resuming routines and timers", [&] { scheduler_->ResumeDue(); });                   // 7
    Step("The tween step", [&] {                                                              // 8
        tweens_->Advance(clock_.DeltaTime());
        // The count is taken before the loop, so a hook added by a hook waits for the next frame.
        // Indexing matters too: push_back on a deque invalidates iterators but leaves the running
        // element in place.
        for (size_t i = 0, n = tweenHooks_.size(); i < n; ++i)
            Barrier([] { return "A tween hook"; }, [&] { tweenHooks_[i](clock_.DeltaTime()); });
    });
    Step("The late updates", [&] {                                                            // 9
        Lifecycle::RunUpdates(*this, true);
        for (size_t i = 0, n = frameHooks_.size(); i < n; ++i)
            Barrier([] { return "A frame hook"; }, [&] { frameHooks_[i](); });
        screen_.Tick();
    });
    Step("The draw hook", [&] { if (draw_) draw_(); });                                       // 10
    Step("Resuming end-of-frame waits", [&] { scheduler_->ResumeEndOfFrame(); });             // 11
    Step("Destroying what was marked", [&] {                                                  // 12
        // Destruction comes before compaction, so that holes it leaves in the update lists are
        // closed in the same step.
        DestroyMarked();
        CompactUpdateList();
    });
    --frameDepth_;
}

void Runtime::RunFrames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

// Runs at least one frame, even for zero or negative seconds. The 1e-9 absorbs rounding: if ten
// steps of 0.1 add up to 0.9999999999999999, RunFor(1.0) from time 0 stops there instead of
// running an eleventh frame.
void Runtime::RunFor(double seconds) {
    const double until = clock_.Time() + seconds - 1e-9;
    do Frame();
    while (clock_.Time() < until);
}

// Closes the holes in place and keeps the order, rewriting the index a component stores of its own
// position. [A, null, C] becomes [A, C], and C's index drops from 2 to 1. Nothing may be walking
// the lists meanwhile, since entries shift.
void Runtime::CompactUpdateList() {
    if (!updateListHoles_) return;
    auto compact = [](std::vector<Component*>& list, int32_t Component::*index) {
        size_t out = 0;
        for (Component* c : list) {
            if (c == nullptr) continue;
            c->*index = static_cast<int32_t>(out);
            list[out++] = c;
        }
        list.resize(out);
    };
    compact(updateList_, &Component::updateIndex_);
    compact(lateList_, &Component::lateIndex_);
    updateListHoles_ = false;
}

// A repeated call returns early on the mark, so the object is queued once by this route.
void Runtime::Destroy(Object* object) {
    if (object == nullptr || object->destroyMarked_) return;
    object->destroyMarked_ = true;
    destroyQueue_.emplace_back(object);
}

// Sets no mark, so two calls in a frame queue the component twice; the second handle is empty by
// the time DestroyMarked reaches it.
void Runtime::Destroy(Component* component) {
    if (component == nullptr || component->destroyed_) return;
    componentDestroyQueue_.emplace_back(component);
}

void Runtime::DestroyNow(Object* object) {
    if (object == nullptr) return;
    if (frameDepth_ > 0) {
        // The step may still be walking this object, its components or the code that asked.
        object->destroyMarked_ = true;
        destroyAtStepEnd_.emplace_back(object);
        return;
    }
    if (walkDepth_ > 0) {
        Log::Warning("\"" + object->GetName() + "\" was destroyed while activation or destruction was running; "
                     "it goes at the end of the frame (use Destroy from hooks)");
        // Destroy ignores a marked object, so the mark has to be cleared for the request to be
        // queued.
        object->destroyMarked_ = false;
        Destroy(object);
        return;
    }
    DestroyTree(object);
}

// Hooks run first, while the object still has its parent and scene. The caller must not touch the
// object afterwards, because erasing its unique_ptr frees it.
void Runtime::DestroyTree(Object* object) {
    object->destroyMarked_ = true;
    Lifecycle::DestroyHooks(*object);
    // A hook may have moved it; find where it lives now.
    auto& siblings = object->parent_ != nullptr ? object->parent_->children_ : object->scene_->roots_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == object; });
    if (it != siblings.end()) siblings.erase(it);  // frees the subtree
}

// The template runs on a detached object that is not yet live; only then is the object attached,
// made live and activated. Activation therefore sees the finished subtree in its final place.
Object* Runtime::Instantiate(const std::function<void(Object&)>& build, Object* parent, std::string name) {
    Scene* scene = parent != nullptr ? parent->scene_ : scenes_->GetSceneForNewObjects();
    if (parent == nullptr && scene == nullptr) {
        Log::Error("\"" + name + "\" was not made: no scene is loaded for it to belong to; load a scene first, "
                   "or give it a parent (objects are kept across loads only when asked)");
        return nullptr;
    }
    auto root = std::make_unique<Object>(std::move(name));
    Object* raw = root.get();
    raw->scene_ = scene;
    // On failure the local unique_ptr still owns the half-built object and frees it on return; it
    // was never attached, so no list needs mending.
    if (!Barrier([&] { return "The template of \"" + raw->GetName() + "\""; }, [&] { build(*raw); })) return nullptr;
    raw->parent_ = parent;
    if (parent != nullptr) parent->children_.push_back(std::move(root));
    else scene->roots_.push_back(std::move(root));
    Lifecycle::SetLive(*raw, parent != nullptr ? parent->live_ : scene->live_);
    Lifecycle::UpdateActivity(*raw);
    return raw;
}

void Runtime::DestroyMarked() {
    // Whatever the hooks of these mark, remove or destroy goes in this same step, so
    // nothing marked gets another frame of updates.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty() || !destroyAtStepEnd_.empty()) {
        // Swapping the queue out lets hooks append to the member while this batch is walked; the
        // outer loop then picks up the additions.
        for (auto& handle : std::exchange(componentDestroyQueue_, {})) {
            Component* c = handle.Get();
            if (c == nullptr) continue;
            Lifecycle::DestroyComponentHooks(*c);
            Object& owner = c->GetObject();
            auto& list = owner.components_;
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
            if (it != list.end()) {
                // Cleared before the erase, so no cached lookup can keep pointing at the freed
                // component.
                owner.findCache_.clear();
                list.erase(it);
            }
        }
        for (auto& handle : std::exchange(destroyQueue_, {}))
            if (Object* o = handle.Get()) DestroyTree(o);
        DestroyQueuedNow();
    }
}

// Loops until a round adds nothing, since a hook may call DestroyNow again. If a parent and its
// child are both queued, parent first, freeing the parent empties the child's handle and the
// second entry is skipped.
void Runtime::DestroyQueuedNow() {
    while (!destroyAtStepEnd_.empty())
        for (auto& handle : std::exchange(destroyAtStepEnd_, {}))
            if (Object* o = handle.Get()) DestroyTree(o);
}

}  // namespace engine
