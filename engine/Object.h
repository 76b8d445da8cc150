#pragma once
// Object* globe = scene.CreateRoot("Globe");
// auto* spin = globe->Add<Spinner>();       // hooks run at once when the object is live and active
// Handle<Spinner> later = spin;             // keep handles, never raw pointers, across frames
//
// The lifecycle, written down once (Lifecycle.cpp is the only code that calls the hooks):
//  - An object is "live" once it belongs to a loaded scene (or to the objects kept across
//    loads) and is not being built by a template. It is "active in the hierarchy" when it is
//    live, its own flag is on and its parent is active in the hierarchy.
//  - Becoming active in the hierarchy (activation, a scene load, instantiation, reparenting
//    under an active parent) runs, inside that call, for the object and then for each child
//    in order, depth first: for each component in order, "when created" (first time only)
//    and then "when enabled" (if the component is enabled). A component added to an active
//    object gets both at once; one added to an inactive object waits.
//  - "When it starts" runs once, in the next frame's start step, before the first
//    "each frame"; a component disabled before that step waits until it is enabled again.
//  - "Each frame" and "after each frame" run in the frame's update and late-update steps
//    for every started, active and enabled component, in the order they were enabled.
//  - Stopping being active in the hierarchy runs "when disabled" for each enabled component
//    of the object, then for each child, and ends every routine started on those components.
//    A "when disabled" that makes the object active again ends that walk: the activation
//    has already enabled everything the walk had disabled.
//  - Destroy marks the object; at the end of the frame it stops being live and is
//    deactivated (as above; nothing can make it active again, nor keep it across loads), then
//    "when destroyed" runs for every component that was created (object first, then the
//    children), its tweens stop, it leaves its parent and its memory is freed, so every
//    handle to it or its components reads as empty. Whatever those hooks mark, remove or
//    destroy goes in the same end-of-frame step. Removing a component works the same way.
//  - DestroyNow does the same without waiting for the end of the frame. Inside a frame it
//    takes effect when the current step ends (the step may still be walking the object, its
//    components or the code that asked), so the object stays whole until then; outside a
//    frame it is at once, unless the lifecycle is walking the tree, which queues it to the
//    end of the next frame.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class Scene;
class Runtime;

// A rectangle transform (engine/ui/UiRect.h) places its object from anchors in the parent's
// rectangle. Attaching one registers it here, so that world values refresh localPosition from
// it first and UI panels move like any other object.
class RectPlacement {
public:
    virtual void RefreshPlacement() = 0;

protected:
    ~RectPlacement() = default;
};

class Object final : public Entity {
public:
    explicit Object(std::string name);
    ~Object() override;

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::string tag;

    // Active flag of this object and the effective activity in the hierarchy.
    bool IsActiveSelf() const { return activeSelf_; }
    bool IsActiveInTree() const { return activeInTree_; }
    // Destroyed, or due to be at the end of the current step or frame.
    bool IsBeingDestroyed() const { return destroyMarked_; }
    void SetActiveFlag(bool on);
    void Activate() { SetActiveFlag(true); }
    void Deactivate() { SetActiveFlag(false); }

    // Hierarchy.
    Object* GetParent() const { return parent_; }
    Scene* GetScene() const { return scene_; }
    size_t ChildCount() const { return children_.size(); }
    Object* Child(size_t i) const { return children_[i].get(); }
    Object* CreateChild(std::string name);
    // Finds a descendant by a "/"-separated path of names ("Header/MenuButton").
    Object* FindPath(std::string_view path) const;
    // Moves this object under another (or to its scene's roots when null), keeping its
    // local values. Refused with an error while the lifecycle walks the tree.
    bool SetParent(Object* newParent);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    Object* Root();

    // Components.
    template <class T, class... Args>
    T* Add(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned));
        return raw;
    }
    // The first component that is a T. Lookups are remembered per type until the object's
    // components change: layout and placement ask every frame, and a dynamic_cast per
    // component each time is most of their cost.
    template <class T>
    T* Find() const {
        static_assert(std::is_base_of_v<Component, T>);
        const std::type_info* key = &typeid(T);
        for (const auto& [k, c] : findCache_)
            if (k == key) return static_cast<T*>(c);
        T* found = nullptr;
        for (const auto& c : components_)
            if ((found = dynamic_cast<T*>(c.get())) != nullptr) break;
        findCache_.emplace_back(key, found);
        return found;
    }
    template <class T>
    T* FindInChildren(bool includeInactive = false) const {
        if (auto* t = Find<T>()) return t;
        for (const auto& child : children_) {
            if (!includeInactive && !child->activeSelf_) continue;
            if (auto* t = child->FindInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void FindAllInTree(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : children_) child->FindAllInTree(out);
    }
    size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(size_t i) const { return components_[i].get(); }
    // Removes a component at the end of the frame ("when disabled", "when destroyed").
    void RemoveComponent(Component* component);

    // Transform: local values, with world values derived through the parents.
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale{1, 1, 1};
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 world);
    Quat WorldRotation() const;
    Vec3 LossyScale() const;
    RectPlacement* Placement() const { return placement_; }
    // Called by a rectangle transform when it goes away.
    void ClearPlacement(const RectPlacement* placement) { if (placement_ == placement) placement_ = nullptr; }

private:
    friend class Lifecycle;
    friend class Scene;
    friend class Runtime;
    friend class SceneManager;

    void AttachComponent(std::unique_ptr<Component> component);

    std::string name_;
    bool activeSelf_ = true;
    bool activeInTree_ = false;
    bool live_ = false;
    bool destroyMarked_ = false;
    Object* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::vector<std::pair<const std::type_info*, Component*>> findCache_;
    RectPlacement* placement_ = nullptr;  // the rectangle transform among the components, if any
};

}  // namespace engine
