#pragma once
// Handle<Trip> trip = someTrip;      // weak: does not keep the target alive
// if (Trip* t = trip.Get()) { ... } // empty once the target is destroyed
//
// Every scene object and component is an Entity with a generation-checked id. A handle
// holds (slot, generation); a lookup with a stale generation gives null, so a handle can
// tell "destroyed" from "never set". A slot whose last generation has been used is retired
// rather than wrapped round, so no id is ever given out twice. Only the main thread touches
// the registry.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/Check.h"

namespace engine {

class Entity;

struct EntityId {
    uint32_t slot = 0;        // 0 = never set
    uint32_t generation = 0;
    friend bool operator==(EntityId, EntityId) = default;
};
static_assert(sizeof(EntityId) == 8, "handles are copied everywhere; keep them one word");

struct EntitySlot {
    Entity* entity = nullptr;
    uint32_t generation = 0;
};

class EntityRegistry {
public:
    static EntityId Register(Entity* entity);
    static void Unregister(EntityId id);
    static Entity* Lookup(EntityId id) {
        if (id.slot == 0 || id.slot >= slots_.size()) return nullptr;
        const EntitySlot& s = slots_[id.slot];
        return s.generation == id.generation ? s.entity : nullptr;
    }
    static size_t LiveCount() { return live_; }
    // Tests: gives a free slot the generation that many reuses would have brought it to.
    static void AgeFreeSlotForTests(uint32_t slot, uint32_t generation);

private:
    static inline std::vector<EntitySlot> slots_{EntitySlot{}};  // slot 0 is never used
    static inline std::vector<uint32_t> free_;
    static inline size_t live_ = 0;
};

class Entity {
public:
    Entity() : id_(EntityRegistry::Register(this)) {}
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    virtual ~Entity() { EntityRegistry::Unregister(id_); }
    EntityId Id() const { return id_; }

private:
    EntityId id_;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : id_(target ? static_cast<const Entity*>(target)->Id() : EntityId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Handle(const Handle<U>& other) : id_(other.Id()) {}

    // The target, or null when it was never set or has been destroyed.
    T* Get() const {
        if constexpr (std::is_same_v<T, Entity>) return EntityRegistry::Lookup(id_);
        else return static_cast<T*>(EntityRegistry::Lookup(id_));
    }
    // Reaching through an empty handle is a bug, so it stops with a message; test Get() first.
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }

    bool IsSet() const { return id_.slot != 0; }
    bool IsDestroyed() const { return IsSet() && Get() == nullptr; }
    void Reset() { id_ = {}; }
    EntityId Id() const { return id_; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

private:
    T* Checked() const {
        T* target = Get();
        VELUNOR_CHECK(target != nullptr, IsSet() ? "a handle was used after its target was destroyed"
                                                 : "a handle that was never set was used");
        return target;
    }
    EntityId id_;
};

// Turns a handle to a base type into one to a derived type when the target is one.
template <class U, class T>
Handle<U> HandleCast(const Handle<T>& h) {
    return Handle<U>(dynamic_cast<U*>(h.Get()));
}

// The one owner rule of timers, listeners and asynchronous operations: an empty owner is no
// owner, and the call always runs; a set owner that has been destroyed ends the call silently.
inline bool IsOwnerGone(EntityId owner) { return owner.slot != 0 && EntityRegistry::Lookup(owner) == nullptr; }

}  // namespace engine
