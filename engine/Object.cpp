/*
 * Keeps the scene's object tree and derives world transforms from it. A parent owns its children,
 * a scene owns its roots, and the back pointers parent_ and scene_ are plain, so moving an object
 * means moving its owning pointer and updating both. Changes of flag, parent or components are
 * stored first and then handed to Lifecycle, which runs the hooks. World values are not stored but
 * computed by recursion up the parents.
 */
#include "engine/Object.h"

#include <algorithm>

#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace engine {

Object::Object(std::string name) : name_(std::move(name)) {}

Object::~Object() {
    // Children first, then components; every entity unregisters itself, so handles go empty.
    children_.clear();
    // The cache holds raw pointers into components_, so it is emptied before they are freed.
    findCache_.clear();
    components_.clear();
}

void Object::SetActiveFlag(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    Lifecycle::UpdateActivity(*this);
}

// The child takes its parent, scene and live state before any hook can run. Under a parent that is
// not live, no activity update happens here.
Object* Object::CreateChild(std::string name) {
    auto child = std::make_unique<Object>(std::move(name));
    Object* raw = child.get();
    raw->parent_ = this;
    raw->scene_ = scene_;
    raw->live_ = live_;
    children_.push_back(std::move(child));
    if (live_) Lifecycle::UpdateActivity(*raw);
    return raw;
}

// "Header/MenuButton" first matches "Header", then the remaining "MenuButton", whose missing slash
// ends the loop. An empty path returns this object. Among children with the same name the first
// wins, and inactive ones are found too.
Object* Object::FindPath(std::string_view path) const {
    const Object* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        for (const auto& child : at->children_)
            if (child->name_ == part) { next = child.get(); break; }
        if (next == nullptr) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Object*>(at);
}

Object* Object::Root() {
    Object* at = this;
    while (at->parent_ != nullptr) at = at->parent_;
    return at;
}

bool Object::SetParent(Object* newParent) {
    if (Runtime::HasCurrent() && Runtime::Current().IsWalkingTree()) {
        Log::Error("An object cannot change its parent while activation or destruction is running; "
                   "change it from a routine or in the next frame");
        return false;
    }
    // The walk starts at newParent itself, so it catches both self-parenting and a cycle through a
    // descendant.
    for (Object* p = newParent; p != nullptr; p = p->parent_)
        if (p == this) {
            Log::Error("An object cannot become a child of itself or of its descendants");
            return false;
        }
    if (newParent == parent_) return true;
    auto& from = parent_ != nullptr ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == this; });
    if (it == from.end()) return false;
    // Ownership is held here between the two lists; erasing the entry without taking it out first
    // would delete this object.
    std::unique_ptr<Object> self = std::move(*it);
    from.erase(it);
    Scene* scene = newParent != nullptr ? newParent->scene_ : scene_;
    parent_ = newParent;
    scene_ = scene;
    if (newParent != nullptr) newParent->children_.push_back(std::move(self));
    else scene->roots_.push_back(std::move(self));
    // Activity depends on being live, so the live state is settled before activity is worked out.
    Lifecycle::SetLive(*this, newParent != nullptr ? newParent->live_ : scene->live_);
    Lifecycle::UpdateActivity(*this);
    return true;
}

int Object::SiblingIndex() const {
    const auto& list = parent_ != nullptr ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

// The index is the final position: in A B C D, moving A to 2 first leaves B C D, then gives B C A
// D. Clamping to size - 1 keeps the insertion valid after the removal shortens the list.
void Object::SetSiblingIndex(int index) {
    auto& list = parent_ != nullptr ? parent_->children_ : scene_->roots_;
    const int from = SiblingIndex();
    if (from < 0) return;
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto self = std::move(list[from]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(self));
}

void Object::AttachComponent(std::unique_ptr<Component> component) {
    // Failed lookups are remembered as null too, so a new component would stay invisible to Find
    // without this.
    findCache_.clear();
    Component* raw = component.get();
    raw->object_ = this;
    if (auto* placement = dynamic_cast<RectPlacement*>(raw); placement != nullptr && placement_ == nullptr)
        placement_ = placement;
    components_.push_back(std::move(component));
    Lifecycle::ComponentAdded(*raw);
}

void Object::RemoveComponent(Component* component) {
    if (component != nullptr && &component->GetObject() == this) Runtime::Current().Destroy(component);
}

// Refreshing comes first because it may rewrite localPosition. With an unrotated parent at x = 10
// and scale 2, local x = 3 gives 3 * 2 + 10 = 16.
Vec3 Object::WorldPosition() const {
    if (placement_ != nullptr) placement_->RefreshPlacement();
    if (parent_ == nullptr) return localPosition;
    return parent_->WorldRotation() * (localPosition * parent_->LossyScale()) + parent_->WorldPosition();
}

// Undoes WorldPosition in reverse order: subtract, turn back, divide by scale, so 16 becomes (16 -
// 10) / 2 = 3. An axis with zero scale has no inverse and gets 0.
void Object::SetWorldPosition(Vec3 world) {
    if (parent_ == nullptr) { localPosition = world; return; }
    const Vec3 scale = parent_->LossyScale();
    const Vec3 rel = parent_->WorldRotation().Inverse() * (world - parent_->WorldPosition());
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    localPosition = {div(rel.x, scale.x), div(rel.y, scale.y), div(rel.z, scale.z)};
}

Quat Object::WorldRotation() const {
    return parent_ == nullptr ? localRotation : parent_->WorldRotation() * localRotation;
}

Vec3 Object::LossyScale() const {
    return parent_ == nullptr ? localScale : parent_->LossyScale() * localScale;
}

}  // namespace engine
