/*
 * Turns events named in animation clips into calls on the path maker beside this component and on
 * the core above it. Both references are looked up once in OnStart, and each handler does nothing
 * while its reference is empty.
 */
#include "framework/core/AnimationListener.h"

#include "framework/core/HumanoidCore.h"
#include "framework/core/TransformPathMaker.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"

using namespace Engine;

namespace Gaitwork::Player {

SW_REFLECT(AnimationListener) {
    // Clips call these by the quoted name, so renaming one here cuts off the clips that use it.
    type.Op("PlayPathMaker", &AnimationListener::PlayPathMaker);
    type.Op("ResetPathMaker", &AnimationListener::ResetPathMaker);
    type.Op("NextClimbState", &AnimationListener::NextClimbState);
    type.Op("Jump", &AnimationListener::Jump);
    type.Op("ResetAttackState", &AnimationListener::ResetAttackState);
}

void AnimationListener::OnStart() {
    pathMaker = GetObject().GetComponent<TransformPathMaker>();
    humanoidCore = GetObject().GetComponentInParent<HumanoidCore>();
}

void AnimationListener::PlayPathMaker() {
    if (TransformPathMaker* path = pathMaker.Get()) path->Play();
}

void AnimationListener::ResetPathMaker() {
    if (TransformPathMaker* path = pathMaker.Get()) path->Reset();
}

void AnimationListener::NextClimbState() {
    if (TransformPathMaker* path = pathMaker.Get()) path->NextState();
}

void AnimationListener::Jump() {
    if (HumanoidCore* core = humanoidCore.Get()) core->Jump();
}

void AnimationListener::ResetAttackState() {
    HumanoidCore* core = humanoidCore.Get();
    if (!core) return;
    // Cleared before the animator is looked up, so the core leaves its attack state even with no
    // animator set.
    core->isAttacking = false;
    if (Animator* animator = core->playerAnimator.Get()) {
        animator->SetBool(IsAttacking, false);
        animator->SetBool(CanAttackCombo, false);
        animator->SetBool(CanAttackComboFinish, false);
    }
}

}  // namespace Gaitwork::Player
