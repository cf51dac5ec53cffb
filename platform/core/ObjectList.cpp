#include "platform/core/ObjectList.h"

#include <cassert>

#include "platform/core/Object.h"

namespace Engine {

namespace {
// Gaps are closed when there are more of them than objects, and at least this many: each
// close then pays for as many frees as it moves objects.
constexpr size_t kMinGaps = 64;
}  // namespace

Object* ObjectList::Add(std::unique_ptr<Object> object) {
    Object* raw = object.get();
    raw->listIndex_ = slots_.size();
    slots_.push_back(std::move(object));
    return raw;
}

void ObjectList::Free(Object& object) {
    assert(object.listIndex_ < slots_.size() && slots_[object.listIndex_].get() == &object);
    // Moved out first: the object's destructor may look at the list, and must not see itself.
    std::unique_ptr<Object> owned = std::move(slots_[object.listIndex_]);
    ++empty_;
    owned.reset();
}

void ObjectList::CloseGaps() {
    if (empty_ < kMinGaps || empty_ <= size()) return;
    size_t to = 0;
    for (size_t from = 0; from < slots_.size(); ++from) {
        if (!slots_[from]) continue;
        slots_[from]->listIndex_ = to;
        if (to != from) slots_[to] = std::move(slots_[from]);
        ++to;
    }
    slots_.resize(to);
    empty_ = 0;
}

}  // namespace Engine
