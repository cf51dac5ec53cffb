// The components of one frame step (frame, physics, late or GUI), in the order they were
// registered. Removing one is constant time: its slot is emptied, and the list closes its gaps
// only once they outnumber the components, so that destroying a stepping component costs the
// same however many others step. Walks skip the empty slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

class Component;

class StepList {
public:
    /// `which` names the slot a component keeps for this list (0 to kLists - 1).
    explicit StepList(int which) : which_(which) {}
    static constexpr int kLists = 4;

    void Add(Component& c);
    /// Empties the component's slot (constant time). Not while the list is walked.
    void Remove(Component& c);
    /// Closes the gaps once they outnumber the components; keeps the order.
    void CloseGaps();

    /// Slots, empty ones (null) included, for walks by index.
    size_t SlotCount() const { return slots_.size(); }
    Component* At(size_t i) const { return slots_[i]; }
    /// Number of components in the list.
    size_t size() const { return slots_.size() - empty_; }

private:
    std::vector<Component*> slots_;
    size_t empty_ = 0;
    int which_;
};

}  // namespace Engine
