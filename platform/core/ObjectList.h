// The world's objects in creation order. Removing one is constant time: its slot is emptied
// and the list closes the gaps only once they outnumber the objects, so that a destroy costs
// the same in a world of a thousand objects as in one of fifty thousand. Iteration skips the
// empty slots.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace Engine {

class Object;

class ObjectList {
public:
    using Slots = std::vector<std::unique_ptr<Object>>;

    class Iterator {
    public:
        using value_type = std::unique_ptr<Object>;
        using reference = const std::unique_ptr<Object>&;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;

        Iterator() = default;
        Iterator(const std::unique_ptr<Object>* at, const std::unique_ptr<Object>* end)
            : at_(at), end_(end) {
            Skip();
        }
        reference operator*() const { return *at_; }
        const std::unique_ptr<Object>* operator->() const { return at_; }
        Iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        void Skip() {
            while (at_ != end_ && !*at_) ++at_;
        }
        const std::unique_ptr<Object>* at_ = nullptr;
        const std::unique_ptr<Object>* end_ = nullptr;
    };

    Iterator begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
    Iterator end() const { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }
    /// Number of objects (empty slots not counted).
    size_t size() const { return slots_.size() - empty_; }
    bool empty() const { return size() == 0; }

    /// Appends an object; returns it.
    Object* Add(std::unique_ptr<Object> object);
    /// Frees an object of the list now (constant time).
    void Free(Object& object);
    /// Closes the gaps when they outnumber the objects; keeps the order. Not while iterating.
    void CloseGaps();

private:
    Slots slots_;
    size_t empty_ = 0;
};

}  // namespace Engine
