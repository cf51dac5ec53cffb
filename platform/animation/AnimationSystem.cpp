#include "platform/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/animation/Animator.h"
#include "platform/core/World.h"

namespace Engine {

void AnimationSystem::Animate(World& world) {
    Evaluate(world.GetTime().deltaTime);
}

void AnimationSystem::Evaluate(float dt) {
    bool dead = false;
    // By index: an event may switch other animators on (appended, evaluated this frame too).
    // The memory of the animators ahead is asked for while this one evaluates, so that a
    // crowd's data arrives in time instead of being waited for animator by animator: three
    // ahead the animator itself, two ahead its flat pose (found through the animator), one
    // ahead its bones (found through the pose). Each is resolved again at its turn, as an
    // evaluation's events may switch others off.
    const size_t count = animators_.size();
    for (size_t i = 0; i < count && i < 3; ++i) Fetch(i, 2 - static_cast<int>(i));
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].Get();
        if (!a) {
            dead = true;
            continue;
        }
        Fetch(i + 3, 0);
        Fetch(i + 2, 1);
        Fetch(i + 1, 2);
        a->Evaluate(dt);
    }
    if (dead)
        animators_.erase(std::remove_if(animators_.begin(), animators_.end(),
                                        [](const Ref<Animator>& r) { return !r; }),
                         animators_.end());
}

void AnimationSystem::Fetch(size_t i, int stage) const {
    if (i >= animators_.size()) return;
    const Animator* a = animators_[i].Get();
    if (!a) return;
    if (stage == 0) {
        const char* p = reinterpret_cast<const char*>(a);
        for (size_t k = 0; k < sizeof(Animator); k += 64) __builtin_prefetch(p + k);
    } else if (stage == 1) {
        a->PrefetchPose();
    } else {
        a->PrefetchBones();
    }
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
