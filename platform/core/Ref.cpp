#include "platform/core/Ref.h"

#include <vector>

namespace Engine::HandleTable {
namespace {

struct Slot {
    Entity* entity = nullptr;
    uint32_t generation = 1;
};

struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 is the null handle
    std::vector<uint32_t> freeList;
    size_t live = 0;
};

Table& T() {
    static Table table;
    return table;
}

}  // namespace

Handle Acquire(Entity* entity) {
    Table& t = T();
    uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].entity = entity;
    ++t.live;
    return {index, t.slots[index].generation};
}

void Release(Handle h) {
    Table& t = T();
    if (h.index == 0 || h.index >= t.slots.size()) return;
    Slot& s = t.slots[h.index];
    if (s.generation != h.generation) return;
    s.entity = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    t.freeList.push_back(h.index);
    --t.live;
}

Entity* Resolve(Handle h) {
    const Table& t = T();
    if (h.index == 0 || h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.entity : nullptr;
}

size_t LiveCount() {
    return T().live;
}

}  // namespace Engine::HandleTable
