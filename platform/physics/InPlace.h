// An owning holder that keeps its object inside itself instead of on the heap, so that a
// record holding a Bullet body or a small shape is one allocation, and freeing it frees
// nothing more. It reads like a unique_ptr (get, ->, *, reset, test). A polymorphic base may
// hold a derived object that fits (`Size`, `Align`); one that does not fit is made on the
// heap and handed over with reset(pointer). Internal to the physics module.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace Engine::PhysicsDetail {

template <class T, size_t Size = sizeof(T), size_t Align = alignof(T)>
class InPlace {
public:
    InPlace() = default;
    InPlace(const InPlace&) = delete;
    InPlace& operator=(const InPlace&) = delete;
    ~InPlace() { reset(); }

    /// Destroys what is held and makes a U in place.
    template <class U = T, class... A>
    U* emplace(A&&... args) {
        static_assert(std::is_base_of_v<T, U> || std::is_same_v<T, U>);
        static_assert(sizeof(U) <= Size && alignof(U) <= Align, "does not fit in place");
        reset();
        U* made = ::new (static_cast<void*>(bytes_)) U(std::forward<A>(args)...);
        held_ = made;
        inPlace_ = true;
        return made;
    }
    /// Destroys what is held; then takes over `heap` (made with new), if any.
    void reset(T* heap = nullptr) {
        if (held_) {
            if (inPlace_)
                held_->~T();
            else
                delete held_;
        }
        held_ = heap;
        inPlace_ = false;
    }
    T* get() const { return held_; }
    T* operator->() const { return held_; }
    T& operator*() const { return *held_; }
    explicit operator bool() const { return held_ != nullptr; }

private:
    alignas(Align) unsigned char bytes_[Size];
    T* held_ = nullptr;
    bool inPlace_ = false;
};

}  // namespace Engine::PhysicsDetail
