#include "platform/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/animation/Animator.h"
#include "platform/core/World.h"

namespace Engine {

void AnimationSystem::Animate(World& world) {
    const float dt = world.GetTime().deltaTime;
    bool dead = false;
    // By index: an event may switch other animators on (appended, evaluated this frame too).
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].Get();
        if (!a) {
            dead = true;
            continue;
        }
        a->Evaluate(dt);
    }
    if (dead)
        animators_.erase(std::remove_if(animators_.begin(), animators_.end(),
                                        [](const Ref<Animator>& r) { return !r; }),
                         animators_.end());
}

void AnimationSystem::Add(Animator& animator) {
    for (const auto& r : animators_)
        if (r.Get() == &animator) return;
    animators_.emplace_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    // Cleared in place so that an evaluation walking the list keeps its indices.
    for (auto& r : animators_)
        if (r.Get() == &animator) r.Reset();
}

}  // namespace Engine
