// Records made and freed in large numbers (a scene's colliders and bodies) come from blocks of
// slots: making one takes a freed slot if there is one, else the next untouched slot of the
// newest block; freeing one runs its destructor and puts the slot back, so that loading and
// unloading thousands of them costs no allocation per record once the blocks exist. Each
// block is twice the one before, up to a cap: a small scene keeps a small pool, and a large
// one has its records in a few large blocks of their own (apart from the small allocations
// of the objects around them, which an unload frees among its records), not in many blocks
// scattered among those allocations. A new block's slots are not touched until they are
// taken. The blocks stay until the pool goes (the next scene reuses them). Under the address
// sanitizer a free slot reads as freed memory. Internal to the physics module.
#pragma once

#include <algorithm>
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
        for (size_t i = 0; i < blocks_.size(); ++i)
            SW_POOL_UNPOISON(blocks_[i].get(), sizes_[i] * sizeof(Slot));
    }

    template <class... A>
    T* Make(A&&... args) {
        Slot* slot = free_;
        if (slot) {
            SW_POOL_UNPOISON(slot, sizeof(Slot));
            free_ = slot->next;
        } else {
            if (untouched_ == end_) Grow();
            slot = untouched_++;
            SW_POOL_UNPOISON(slot, sizeof(Slot));
        }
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
    static constexpr size_t kFirstBlock = 64, kLastBlock = 4096;  // slots
    void Grow() {
        const size_t n = blocks_.empty() ? kFirstBlock : std::min(2 * size_, kLastBlock);
        // Default-initialised: a slot is written when it is taken.
        blocks_.push_back(std::unique_ptr<Slot[]>(new Slot[n]));
        sizes_.push_back(n);
        size_ = n;
        untouched_ = blocks_.back().get();
        end_ = untouched_ + n;
        SW_POOL_POISON(untouched_, n * sizeof(Slot));
    }
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::vector<size_t> sizes_;  // slots of each block, for the sanitizer
    Slot* free_ = nullptr;
    Slot* untouched_ = nullptr;  // the newest block's slots not taken yet, up to end_
    Slot* end_ = nullptr;
    size_t size_ = 0;  // slots of the newest block
};

}  // namespace Engine::PhysicsDetail
