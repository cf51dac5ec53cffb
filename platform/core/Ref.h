// Weak references. Every scene object and component is an Entity with a generational handle;
// Ref<T> stores the handle and resolves it at each use, reading empty once the target has
// been destroyed (also in release builds). A Ref is two integers and never owns its target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Engine {

/// Index into the handle table and the generation of its slot; index 0 is the null handle.
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    friend bool operator==(const Handle&, const Handle&) = default;
};

class Entity;

/// The process-wide table of live entities (the engine's one table of handles).
namespace HandleTable {
Handle Acquire(Entity* entity);
void Release(Handle handle);
/// Live entries, for leak checks in tests.
size_t LiveCount();

namespace Detail {
struct Slot {
    Entity* entity = nullptr;
    uint32_t generation = 1;
};
// The slots, kept here so that resolving a handle is an inline bounds and generation check.
extern Slot* gSlots;
extern uint32_t gSlotCount;
}  // namespace Detail

/// The entity a handle names, or null once that entity is gone.
inline Entity* Resolve(Handle h) {
    if (h.index == 0 || h.index >= Detail::gSlotCount) return nullptr;
    const Detail::Slot& s = Detail::gSlots[h.index];
    return s.generation == h.generation ? s.entity : nullptr;
}
}  // namespace HandleTable

/// Base of everything a Ref can point to.
class Entity {
public:
    Entity() : handle_(HandleTable::Acquire(this)) {}
    virtual ~Entity() { HandleTable::Release(handle_); }
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    Handle GetHandle() const { return handle_; }

private:
    Handle handle_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? static_cast<const Entity*>(target)->GetHandle() : Handle{}) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    /// Builds a Ref from a raw handle; the caller vouches that it names a T.
    static Ref FromHandle(Handle h) {
        Ref r;
        r.handle_ = h;
        return r;
    }

    /// The target, or null once it has been destroyed.
    T* Get() const { return static_cast<T*>(HandleTable::Resolve(handle_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { handle_ = {}; }
    Handle GetHandle() const { return handle_; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    Handle handle_;
};

static_assert(sizeof(Ref<Entity>) == sizeof(Handle), "a Ref is exactly a handle");

}  // namespace Engine
