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
    /// Called by an animator when it is switched on; a second call changes nothing.
    void Add(Animator& animator);
    /// Called by an animator when it is switched off or destroyed.
    void Remove(Animator& animator);
    /// Number of animators currently evaluated.
    size_t Count() const { return animators_.size(); }

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace Engine
