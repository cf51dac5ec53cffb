// Receives the animation events of the character's clips on its model object and passes them
// on: the climb's events move the path maker, the jump event and the end of an unarmed attack
// reach the core.
#pragma once

#include <cstdint>

#include "platform/animation/NameHash.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace Gaitwork::Player {

class HumanoidCore;
class TransformPathMaker;

class AnimationListener : public Engine::Behaviour {
    SW_COMPONENT(AnimationListener, Engine::Behaviour)
public:
    // Animator parameter hashes of the attack flags, computed once by the compiler.
    static constexpr int32_t IsAttacking = Engine::NameHash("CanAttack");
    static constexpr int32_t CanAttackCombo = Engine::NameHash("CanAttackCombo");
    static constexpr int32_t CanAttackComboFinish = Engine::NameHash("CanAttackComboFinish");

    /// The path maker on this object and the core on the parent, found at start.
    Engine::Ref<TransformPathMaker> pathMaker;
    Engine::Ref<HumanoidCore> humanoidCore;

    void OnStart() override;

private:
    // Event operations, called by name from the clips.
    void PlayPathMaker();
    void ResetPathMaker();
    void NextClimbState();
    void Jump();
    void ResetAttackState();
};

}  // namespace Gaitwork::Player
