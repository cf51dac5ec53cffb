/*
 * Hands out slots for entities and takes them back through a free list. A slot's generation
 * changes at release, so old handles stop resolving even after the slot is reused.
 */
#include "platform/core/Ref.h"

#include <vector>

namespace Engine::HandleTable {

Detail::Slot* Detail::gSlots = nullptr;
uint32_t Detail::gSlotCount = 0;

namespace {

using Detail::Slot;

struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 is the null handle
    std::vector<uint32_t> freeList;
    size_t live = 0;
    // Clearing the count makes handles resolve to null once the table is gone at exit.
    ~Table() {
        Detail::gSlots = nullptr;
        Detail::gSlotCount = 0;
    }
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
        // push_back may move the slots, so the pointer used for resolving is published again.
        Detail::gSlots = t.slots.data();
        Detail::gSlotCount = static_cast<uint32_t>(t.slots.size());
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
    // After {5, 1} is released, the next entity in slot 5 gets {5, 2}.
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    t.freeList.push_back(h.index);
    --t.live;
}

size_t LiveCount() {
    return T().live;
}

}  // namespace Engine::HandleTable
