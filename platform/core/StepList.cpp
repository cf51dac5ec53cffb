#include "platform/core/StepList.h"

#include <cassert>

#include "platform/core/Component.h"

namespace Engine {

namespace {
// As for the object list: each close moves at most as many entries as were removed since.
constexpr size_t kMinGaps = 64;
}  // namespace

void StepList::Add(Component& c) {
    c.stepSlot_[which_] = static_cast<uint32_t>(slots_.size());
    slots_.push_back(&c);
}

void StepList::Remove(Component& c) {
    const uint32_t slot = c.stepSlot_[which_];
    assert(slot < slots_.size() && slots_[slot] == &c);
    if (slot >= slots_.size() || slots_[slot] != &c) return;
    slots_[slot] = nullptr;
    ++empty_;
}

void StepList::CloseGaps() {
    if (empty_ < kMinGaps || empty_ <= size()) return;
    size_t to = 0;
    for (Component* c : slots_) {
        if (!c) continue;
        c->stepSlot_[which_] = static_cast<uint32_t>(to);
        slots_[to++] = c;
    }
    slots_.resize(to);
    empty_ = 0;
}

}  // namespace Engine
