/*
 * Links the core's swim-enter event to a particle burst. Start-up finds the core on the same
 * object and subscribes; each event then runs the burst, which reads the core afresh for place and
 * speed. Destruction ends the subscription with the stored token.
 */
#include "framework/core/SwimSplash.h"

#include "framework/core/HumanoidCore.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"

using namespace Engine;

namespace Gaitwork::Player {

SW_REFLECT(SwimSplash) {
    type.Field("splash", &SwimSplash::splash);
    type.Field("fallSpeed", &SwimSplash::fallSpeed);
    type.Field("fallCount", &SwimSplash::fallCount);
    type.Field("wadeCount", &SwimSplash::wadeCount);
    type.Op("Burst", &SwimSplash::Burst);
}

void SwimSplash::OnStart() {
    HumanoidCore* core = GetObject().GetComponent<HumanoidCore>();
    // A nonzero token means a handler is already subscribed; a second one would double every
    // burst.
    if (!core || token_) return;
    core_ = core;
    token_ = core->OnSwimEnter.Subscribe([this] { Burst(); });
}

void SwimSplash::OnDestroy() {
    // The handler holds a bare `this`, so it must not outlive the component.
    if (HumanoidCore* core = core_.Get()) core->OnSwimEnter.Unsubscribe(token_);
    token_ = 0;
}

void SwimSplash::Burst() {
    const HumanoidCore* core = core_.Get();
    ParticleSystem* drops = splash.Get();
    if (!core || !drops || !core->playerAnimator) return;
    const Vec3 p = core->playerAnimator->GetTransform().Position();
    // The drops' cone opens along the system's forward axis: turned to point straight up,
    // whatever the body's turn.
    drops->GetTransform().SetPositionAndRotation(
        Vec3(p.x, core->advancedSettings.swimWaterLevel, p.z), Euler(-90.0f, 0.0f, 0.0f));
    const Rigidbody* body = core->rb.Get();
    // With fallSpeed 6, a vertical velocity of -8 gives fallCount; -3, exactly -6 or a missing
    // body gives wadeCount.
    const bool fall = body && body->Velocity().y < -fallSpeed;
    drops->Emit(fall ? fallCount : wadeCount);
}

}  // namespace Gaitwork::Player
