// The animation facility in the frame loop: evaluates every enabled Animator once per frame,
// after the frame steps and timed sequences and before the late steps.
#pragma once

#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"

namespace Engine {

class Animator;

class AnimationSystem : public Subsystem {
public:
    /// Evaluates the enabled animators in the order they were switched on.
    void Animate(World& world) override;
    /// The same with a given step in seconds (what Animate does with the frame's delta time).
    void Evaluate(float dt);
    /// Called by an animator when it is switched on; a second call changes nothing.
    void Add(Animator& animator);
    /// Called by an animator when it is switched off or destroyed.
    void Remove(Animator& animator);
    /// Number of animators currently evaluated.
    size_t Count() const { return animators_.size(); }

private:
    // Prefetch stage 0 (the animator), 1 (its pose) or 2 (its bones) of animator i, if any.
    void Fetch(size_t i, int stage) const;
    std::vector<Ref<Animator>> animators_;
};

}  // namespace Engine
