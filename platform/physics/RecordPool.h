// Records made and freed in large numbers (a scene's colliders and bodies) come from blocks of
// slots: making one takes a free slot, freeing one runs its destructor and puts the slot back,
// so that loading and unloading thousands of them costs no allocation per record once the
// blocks exist. The blocks stay until the pool goes (the next scene reuses them). Under the
// address sanitizer a free slot reads as freed memory. Internal to the physics module.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SW_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SW_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SW_POOL_POISON(p, n) ((void)(p), (void)(n))
#define SW_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Engine::PhysicsDetail {

template <class T>
class RecordPool {
public:
    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
    /// Every record made here must have been freed.
    ~RecordPool() {
        for (auto& block : blocks_) SW_POOL_UNPOISON(block.get(), kBlock * sizeof(Slot));
    }

    template <class... A>
    T* Make(A&&... args) {
        if (!free_) Grow();
        Slot* slot = free_;
        SW_POOL_UNPOISON(slot, sizeof(Slot));
        free_ = slot->next;
        return ::new (static_cast<void*>(slot->bytes)) T(std::forward<A>(args)...);
    }
    /// Destroys a record made here; its slot is reused by the next Make.
    void Free(T* rec) {
        if (!rec) return;
        rec->~T();
        Slot* slot = reinterpret_cast<Slot*>(rec);
        slot->next = free_;
        free_ = slot;
        SW_POOL_POISON(slot, sizeof(Slot));
    }

private:
    union Slot {
        Slot* next;
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    static constexpr size_t kBlock = 256;
    void Grow() {
        blocks_.push_back(std::make_unique_for_overwrite<Slot[]>(kBlock));
        Slot* block = blocks_.back().get();
        for (size_t i = kBlock; i-- > 0;) {
            block[i].next = free_;
            free_ = &block[i];
            SW_POOL_POISON(&block[i], sizeof(Slot));
        }
    }
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    Slot* free_ = nullptr;
};

}  // namespace Engine::PhysicsDetail
