#include "engine/Runtime.h"

#include <algorithm>
#include <cassert>

#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/UsageEvents.h"
#include "engine/Workers.h"

namespace engine {
namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)),
      dataFolder_(options_.dataFolder.empty() ? DataFolder() : options_.dataFolder),
      clock_(options_.fixedStep ? Clock::Fixed(*options_.fixedStep) : Clock::Real()) {
    previous_ = g_current;
    g_current = this;
    scheduler_ = std::make_unique<Scheduler>(clock_);
    scenes_ = std::make_unique<SceneManager>(*this);
    tweens_ = std::make_unique<Tweens>();
    resources_.SetAssetsFolder(options_.assetsFolder.empty() ? Resources::FindAssetsFolder() : options_.assetsFolder);
    settings_ = Settings::Open(dataFolder_ / "settings.db");
    Settings::SetCurrent(settings_.get());
    events_ = UsageEvents::Open(dataFolder_ / "events.jsonl");
    events_->SetWallClock([this] { return platform_.Now(); });
    UsageEvents::SetCurrent(events_.get());
}

Runtime::~Runtime() {
    // Everything goes through the lifecycle, so "when destroyed" runs and handles go empty.
    scenes_->UnloadAllNow();
    scheduler_.reset();
    if (&Settings::Current() == settings_.get()) Settings::SetCurrent(nullptr);
    if (&UsageEvents::Current() == events_.get()) UsageEvents::SetCurrent(nullptr);
    g_current = previous_;
}

Runtime& Runtime::Current() {
    assert(g_current != nullptr && "no runtime is running");
    return *g_current;
}

bool Runtime::HasCurrent() { return g_current != nullptr; }

void Runtime::Frame() {
    scenes_->ApplyPending();              // 1
    clock_.Advance();                     // 2
    input_.ReadQueued(clock_.Time());     // 3
    if (networkPump_) networkPump_();     // 4
    settings_->Retry(clock_.Time());
    Workers::Get().HandOver();            // 4, then what workers finished
    Lifecycle::RunStarts(*this);          // 5
    Lifecycle::RunUpdates(*this, false);  // 6
    scheduler_->ResumeDue();              // 7
    tweens_->Advance(clock_.DeltaTime()); // 8
    for (auto& hook : tweenHooks_) hook(clock_.DeltaTime());
    Lifecycle::RunUpdates(*this, true);   // 9
    for (auto& hook : frameHooks_) hook();
    screen_.Tick();
    if (draw_) draw_();                   // 10
    scheduler_->ResumeEndOfFrame();       // 11
    DestroyMarked();                      // 12
    CompactUpdateList();
}

void Runtime::RunFrames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

void Runtime::RunFor(double seconds) {
    const double until = clock_.Time() + seconds - 1e-9;
    do Frame();
    while (clock_.Time() < until);
}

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

void Runtime::Destroy(Object* object) {
    if (object == nullptr || object->destroyMarked_) return;
    object->destroyMarked_ = true;
    destroyQueue_.emplace_back(object);
}

void Runtime::Destroy(Component* component) {
    if (component == nullptr || component->destroyed_) return;
    componentDestroyQueue_.emplace_back(component);
}

void Runtime::DestroyNow(Object* object) {
    if (object == nullptr) return;
    if (walkDepth_ > 0) {
        Log::Warning("\"" + object->GetName() + "\" was destroyed while activation or destruction was running; "
                     "it goes at the end of the frame (use Destroy from hooks)");
        object->destroyMarked_ = false;
        Destroy(object);
        return;
    }
    object->destroyMarked_ = true;
    Lifecycle::DestroyHooks(*object);
    // A hook may have moved it; find where it lives now.
    auto& siblings = object->parent_ != nullptr ? object->parent_->children_ : object->scene_->roots_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == object; });
    if (it != siblings.end()) siblings.erase(it);  // frees the subtree
}

Object* Runtime::Instantiate(const std::function<void(Object&)>& build, Object* parent, std::string name) {
    Scene* scene = parent != nullptr ? parent->scene_ : scenes_->Active();
    if (scene == nullptr) scene = &scenes_->Kept();
    auto root = std::make_unique<Object>(std::move(name));
    Object* raw = root.get();
    raw->scene_ = scene;
    try {
        build(*raw);
    } catch (const std::exception& e) {
        Log::Error("A template failed while it was built: " + std::string(e.what()));
        return nullptr;
    }
    raw->parent_ = parent;
    if (parent != nullptr) parent->children_.push_back(std::move(root));
    else scene->roots_.push_back(std::move(root));
    Lifecycle::SetLive(*raw, parent != nullptr ? parent->live_ : scene->live_);
    Lifecycle::UpdateActivity(*raw);
    return raw;
}

void Runtime::DestroyMarked() {
    for (auto& handle : std::exchange(componentDestroyQueue_, {})) {
        Component* c = handle.Get();
        if (c == nullptr) continue;
        Lifecycle::DestroyComponentHooks(*c);
        Object& owner = c->GetObject();
        auto& list = owner.components_;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
        if (it != list.end()) {
            owner.findCache_.clear();
            list.erase(it);
        }
    }
    // Objects marked while these are destroyed go in the same step.
    while (!destroyQueue_.empty()) {
        auto queue = std::exchange(destroyQueue_, {});
        for (auto& handle : queue)
            if (Object* o = handle.Get()) DestroyNow(o);
    }
}

}  // namespace engine
