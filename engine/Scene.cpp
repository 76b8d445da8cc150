/*
 * Keeps the build list and the loaded scenes, and turns load and unload requests into changes at
 * one point of the frame. The load and unload calls only record what is wanted; ApplyPending later
 * carries out unloads, then background loads that are due, then the immediate load. Apply builds a
 * scene while it is not live, then makes its roots live and tells the listeners. Objects kept
 * across loads sit in a separate scene outside loaded_, which is why replacing scenes leaves them
 * alone.
 */
#include "engine/Scene.h"

#include <algorithm>
#include "engine/Barrier.h"
#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

Scene::~Scene() = default;

// In a live scene the new root is activated at once; in one still being built it waits for Apply
// to do so. The object has no children yet, so setting its own live_ is enough.
Object* Scene::CreateRoot(std::string name) {
    auto object = std::make_unique<Object>(std::move(name));
    Object* raw = object.get();
    raw->scene_ = this;
    raw->live_ = live_;
    roots_.push_back(std::move(object));
    if (live_) Lifecycle::UpdateActivity(*raw);
    return raw;
}

// Splits at the first slash: "A/B/C" looks for a root "A" and asks it for "B/C". Root names may
// repeat, so when one "A" lacks the rest, the search goes on to the next.
Object* Scene::FindPath(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& root : roots_) {
        if (root->GetName() != first) continue;
        if (slash == std::string_view::npos) return root.get();
        if (Object* found = root->FindPath(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

SceneManager::SceneManager(Runtime& runtime) : runtime_(runtime), kept_(std::make_unique<Scene>("KeptAcrossLoads", -1)) {
    // Apply never runs for this scene, so it has to be live from the start.
    kept_->live_ = true;
}

SceneManager::~SceneManager() = default;

void SceneManager::AddToBuildList(std::string name, Builder builder) {
    buildList_.emplace_back(std::move(name), std::move(builder));
}

// With duplicate names the first entry wins; a later one can be reached by its index alone.
int SceneManager::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].first == name) return static_cast<int>(i);
    return -1;
}

bool SceneManager::LoadNow(std::string_view name, LoadMode mode) {
    const int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the build list");
        return false;
    }
    return LoadNow(index, mode);
}

bool SceneManager::LoadNow(int buildIndex, LoadMode mode) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it is not in the build list");
        return false;
    }
    // Overwrites an earlier request: after LoadNow(1) and LoadNow(2) in the same frame, only scene
    // 2 is loaded.
    pendingNow_ = Pending{buildIndex, mode, nullptr, 0};
    return true;
}

// The caller and the queue share the returned load, so its progress and done flag can be watched
// while frames pass. An unknown name gives null.
std::shared_ptr<SceneLoad> SceneManager::LoadInBackground(std::string_view name, LoadMode mode) {
    const int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the build list");
        return nullptr;
    }
    auto load = std::make_shared<SceneLoad>();
    load->name = std::string(name);
    background_.push_back(Pending{index, mode, load, kBackgroundFrames});
    return load;
}

void SceneManager::Unload(Scene* scene) {
    if (scene != nullptr && scene != kept_.get()) toUnload_.emplace_back(scene);
}

// Moves the whole tree that contains the object, not just the object, since a scene owns roots.
void SceneManager::KeepAcrossLoads(Object& object) {
    // Ancestors are checked as well, because destroying one frees its entire subtree.
    for (const Object* at = &object; at != nullptr; at = at->parent_)
        if (at->destroyMarked_) {
            Log::Error("\"" + object.GetName() + "\" is being destroyed and cannot be kept across loads; "
                       "keep it before destroying it, or keep a new object");
            return;
        }
    Object& root = *object.Root();
    if (root.scene_ == kept_.get()) return;
    auto& from = root.scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == &root; });
    // A root whose Instantiate template is still running is not in the list yet, and the call then
    // changes nothing.
    if (it == from.end()) return;
    // Ownership is taken out before the erase, which would otherwise free the object.
    std::unique_ptr<Object> owned = std::move(*it);
    from.erase(it);
    owned->scene_ = kept_.get();
    Lifecycle::SetLive(*owned, true);
    kept_->roots_.push_back(std::move(owned));
    // Activation comes last, when both root lists are already consistent for the hooks it may run.
    Lifecycle::UpdateActivity(root);
}

// Newest scene first, kept objects last. The last root is looked up afresh on each pass because
// hooks may add or remove roots.
void SceneManager::UnloadAllNow() {
    while (!loaded_.empty()) {
        std::unique_ptr<Scene> scene = std::move(loaded_.back());
        loaded_.pop_back();
        while (scene->RootCount() > 0) runtime_.DestroyTree(scene->Root(scene->RootCount() - 1));
    }
    while (kept_->RootCount() > 0) runtime_.DestroyTree(kept_->Root(kept_->RootCount() - 1));
    // Cleared after the destruction, so loads that hooks asked for on the way are dropped too.
    pendingNow_.reset();
    background_.clear();
}

void SceneManager::AddLoadedListener(EntityId owner, LoadedListener listener) {
    listeners_.emplace_back(owner, std::move(listener));
}

void SceneManager::ApplyPending() {
    for (const Handle<Scene>& handle : std::exchange(toUnload_, {})) {
        Scene* scene = handle.Get();
        if (scene == nullptr) continue;  // already gone, perhaps replaced by one at its address
        auto it = std::find_if(loaded_.begin(), loaded_.end(), [&](const auto& p) { return p.get() == scene; });
        if (it == loaded_.end()) continue;
        std::unique_ptr<Scene> owned = std::move(*it);
        loaded_.erase(it);
        while (owned->RootCount() > 0) runtime_.DestroyTree(owned->Root(owned->RootCount() - 1));
    }
    // Background loads finish after a few frames; the earliest that finishes is applied.
    for (size_t i = 0; i < background_.size();) {
        Pending& p = background_[i];
        // If kBackgroundFrames were 3, progress would read 0.3, then 0.6, then 1.0 once the scene
        // is applied. The index stays put after an erase because the next entry slides into its
        // place.
        if (--p.framesLeft > 0) {
            p.load->progress = 0.9f * (1.0f - static_cast<float>(p.framesLeft) / kBackgroundFrames);
            ++i;
            continue;
        }
        // Copied and erased before Apply, whose hooks may start another background load and
        // reallocate the vector under p.
        Pending done = p;
        background_.erase(background_.begin() + static_cast<long>(i));
        Apply(done);
        done.load->progress = 1.0f;
        // Set after Apply, so whoever waits on the load finds the scene built and live.
        done.load->done = true;
    }
    if (pendingNow_) {
        Pending p = *pendingNow_;
        // Emptied first, so a LoadNow made by a hook or listener during Apply survives until the
        // next frame.
        pendingNow_.reset();
        Apply(p);
    }
}

// The index was checked when the request was recorded, and AddToBuildList only appends, so it
// still names the same entry.
void SceneManager::Apply(const Pending& pending) {
    // Copies: a builder or a hook may add to the build list, which would move the entry.
    const std::string name = buildList_[pending.buildIndex].first;
    const Builder builder = buildList_[pending.buildIndex].second;
    // Made first, so that objects made with no parent while the old scenes go and while this
    // one is built belong to it; they get their hooks when the load completes.
    auto scene = std::make_unique<Scene>(name, pending.buildIndex);
    Scene* raw = scene.get();
    incoming_ = raw;
    if (pending.mode == LoadMode::Replace) {
        while (!loaded_.empty()) {
            std::unique_ptr<Scene> old = std::move(loaded_.back());
            loaded_.pop_back();
            while (old->RootCount() > 0) runtime_.DestroyTree(old->Root(old->RootCount() - 1));
        }
    }
    // The result is ignored: a builder that throws still gets its scene loaded, with the objects
    // made up to that point.
    Barrier([&] { return "The builder of scene '" + name + "'"; }, [&] { builder(*raw); });
    incoming_ = nullptr;
    loaded_.push_back(std::move(scene));
    // Set before the hooks run, so a root they create here with CreateRoot is activated at once;
    // it is not in the snapshot below.
    raw->live_ = true;
    // A snapshot: hooks may move roots to the kept objects or destroy them.
    std::vector<Handle<Object>> roots;
    for (const auto& root : raw->roots_) roots.emplace_back(root.get());
    for (auto& handle : roots) {
        Object* root = handle.Get();
        if (root == nullptr) continue;
        Lifecycle::SetLive(*root, true);
        Lifecycle::UpdateActivity(*root);
    }
    // Listeners whose owner is gone are dropped; one with no owner stays.
    std::erase_if(listeners_, [](const auto& l) { return IsOwnerGone(l.first); });
    // Called from a copy, because a listener may add another and move the vector's elements; the
    // new one first hears the next load. The owner is tested again in the loop, as an earlier
    // listener may have destroyed it.
    auto listeners = listeners_;
    for (auto& entry : listeners) {
        if (IsOwnerGone(entry.first)) continue;
        // A named variable, not a structured binding: clang 14 cannot capture those.
        auto& listener = entry.second;
        Barrier([&] { return "A scene-loaded listener (scene '" + name + "')"; }, [&] { listener(*raw); });
    }
}

}  // namespace engine
