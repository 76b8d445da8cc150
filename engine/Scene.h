#pragma once
// runtime.GetScenes().AddToBuildList("Menu", BuildMenu);   // index = order of adding
// runtime.GetScenes().LoadNow("Menu");                      // replaces at the next frame
// auto load = runtime.GetScenes().LoadInBackground("AR");   // co_await WaitFor(load)
//
// A scene owns its root objects. The objects kept across loads live in a scene of their own
// that is never unloaded. Scenes are entities, so a Handle<Scene> reads as empty once the
// scene is unloaded, even if another is later made at the same address.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class Runtime;

class Scene final : public Entity {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene() override;

    const std::string& GetName() const { return name_; }
    int GetBuildIndex() const { return buildIndex_; }
    bool IsLoaded() const { return live_; }

    // Roots made while the scene is being built get their hooks when the load completes;
    // roots made in a loaded scene get them at once.
    Object* CreateRoot(std::string name);
    size_t RootCount() const { return roots_.size(); }
    Object* Root(size_t i) const { return roots_[i].get(); }
    // Finds an object by a "/"-separated path from a root ("Canvas/Header/Bell").
    Object* FindPath(std::string_view path) const;

    template <class T>
    void FindAll(std::vector<T*>& out) const {
        for (const auto& root : roots_) root->FindAllInTree(out);
    }

private:
    friend class Runtime;
    friend class SceneManager;
    friend class Lifecycle;
    friend class Object;

    std::string name_;
    int buildIndex_;
    bool live_ = false;
    std::vector<std::unique_ptr<Object>> roots_;
};

enum class LoadMode { Replace, Add };

// A background load, which a routine can wait on.
class SceneLoad : public Waitable {
public:
    bool IsDone() const override { return done; }
    float progress = 0;
    bool done = false;
    bool failed = false;
    std::string name;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    using LoadedListener = std::function<void(Scene&)>;

    explicit SceneManager(Runtime& runtime);
    ~SceneManager();

    void AddToBuildList(std::string name, Builder builder);
    int BuildIndexOf(std::string_view name) const;  // -1 when absent
    size_t BuildListSize() const { return buildList_.size(); }

    // Both take effect at the start of the next frame. An unknown name or index is logged
    // and changes nothing; the result says whether the load was queued.
    bool LoadNow(std::string_view name, LoadMode mode = LoadMode::Replace);
    bool LoadNow(int buildIndex, LoadMode mode = LoadMode::Replace);
    // Completes a few frames later; the returned load then reads as done. Null when unknown.
    std::shared_ptr<SceneLoad> LoadInBackground(std::string_view name, LoadMode mode = LoadMode::Replace);

    // Unloads a loaded scene at the start of the next frame, if it is still loaded then.
    void Unload(Scene* scene);

    // The scenes now loaded, in load order (not counting the objects kept across loads).
    const std::vector<std::unique_ptr<Scene>>& Loaded() const { return loaded_; }
    Scene* Active() const { return loaded_.empty() ? nullptr : loaded_.back().get(); }
    Scene& Kept() { return *kept_; }
    // Where an object made with no parent belongs: while a load is applied (the old scenes
    // going, the new one being built), the incoming scene; otherwise the active one.
    Scene* GetSceneForNewObjects() const { return incoming_ != nullptr ? incoming_ : Active(); }

    // Moves a root object to the scene that is never unloaded.
    void KeepAcrossLoads(Object& object);

    // Heard after every completed load; ends when the owner is gone (IsOwnerGone).
    void AddLoadedListener(EntityId owner, LoadedListener listener);

    template <class T>
    std::vector<T*> FindAll() const {
        std::vector<T*> out;
        kept_->FindAll(out);
        for (const auto& s : loaded_) s->FindAll(out);
        return out;
    }
    template <class T>
    T* FindFirstActive() const {
        for (T* t : FindAll<T>())
            if (t->GetObject().IsActiveInTree()) return t;
        return nullptr;
    }

    // Destroys every scene's objects at once, the kept ones too (the runtime's end).
    void UnloadAllNow();

    // Frame step 1: applies a pending load; also advances background loads.
    void ApplyPending();
    static constexpr int kBackgroundFrames = 3;

private:
    struct Pending {
        int buildIndex;
        LoadMode mode;
        std::shared_ptr<SceneLoad> load;  // null for a load at once
        int framesLeft = 0;
    };
    void Apply(const Pending& pending);

    Runtime& runtime_;
    std::vector<std::pair<std::string, Builder>> buildList_;
    std::vector<std::unique_ptr<Scene>> loaded_;
    std::unique_ptr<Scene> kept_;
    Scene* incoming_ = nullptr;  // the scene being loaded, during Apply
    std::optional<Pending> pendingNow_;
    std::vector<Pending> background_;
    std::vector<Handle<Scene>> toUnload_;
    std::vector<std::pair<EntityId, LoadedListener>> listeners_;
};

}  // namespace engine
