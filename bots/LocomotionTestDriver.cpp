/*
 * Walks a character through a list of points, giving each leg its own gait, by writing the
 * movement inputs of its HumanoidCore every frame. OnStart resets the progress, and OnFrame steers
 * toward the current point and calls BeginLeg once per leg to set the gait. A leg ends on arrival
 * or time-out, after which the character stands for the pause before the next one begins.
 */
#include "bots/LocomotionTestDriver.h"

#include <cmath>

#include "framework/core/HumanoidCore.h"
#include "framework/core/RagdollHelper.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::RagdollHelper;

SW_REFLECT(LocomotionTestDriver) {
    type.Field("core", &LocomotionTestDriver::core);
    type.Field("route", &LocomotionTestDriver::route);
    type.Field("gaits", &LocomotionTestDriver::gaits);
    type.Field("loop", &LocomotionTestDriver::loop);
    type.Field("reachDistance", &LocomotionTestDriver::reachDistance);
    type.Field("pause", &LocomotionTestDriver::pause);
    type.Field("giveUpAfter", &LocomotionTestDriver::giveUpAfter);
}

void LocomotionTestDriver::OnStart() {
    // A core already assigned is kept; otherwise the one on this object is used.
    if (!core) core = GetObject().GetComponent<HumanoidCore>();
    leg_ = 0;
    reached_ = 0;
    legBegun_ = false;
}

void LocomotionTestDriver::BeginLeg() {
    HumanoidCore& c = *core;
    // Legs past the end of the gait list are walked: with three points and one gait, the second
    // and third use Walk.
    const Gait gait = leg_ < gaits.size() ? gaits[leg_] : Gait::Walk;
    c.PlayerRun(gait == Gait::Run);
    if (gait == Gait::Crouch) {
        if (!c.crouch) c.SetCrouch();
    } else if (c.crouch) {
        c.SetStand();
    }
    if (gait == Gait::Jump) c.Jump();
    legBegun_ = true;
    legTime_ = 0.0f;
}

void LocomotionTestDriver::OnFrame() {
    HumanoidCore* c = core.Get();
    if (!c || !c->playerAnimator || !c->transformToRotate) return;
    const float dt = GetWorld().GetTime().deltaTime;

    auto stop = [c] {
        c->moveAxis = Vec3(0.0f);
        c->SetXAxis(0.0f);
        c->SetYAxis(0.0f);
    };
    // Limp (after a fall): still, and asking to stand up, as the jump key does, until the
    // body has come to rest and gets up.
    if (const RagdollHelper* ragdoll = c->ragdollHelper.Get();
        ragdoll && ragdoll->state == RagdollHelper::RagdollState::ragdolled) {
        stop();
        c->SetStand();
        return;
    }
    // Without looping, the leg index stays at the route's size after the last point, so the
    // character stands still from then on.
    if (route.empty() || leg_ >= route.size() || pauseLeft_ > 0.0f) {
        pauseLeft_ -= dt;
        stop();
        return;
    }
    const Vec3 at = c->playerAnimator->GetTransform().Position();
    Vec3 toward = route[leg_] - at;
    // Height is dropped, so arrival is judged by horizontal distance and the body turns without
    // tilting.
    toward.y = 0.0f;
    const Vec3 direction = Normalized(toward);
    Transform& turn = c->transformToRotate->GetTransform();
    const Quat facing = LookRotation(direction, Axis::Up);

    // A jump leg first turns toward its point and waits until the character stands in its
    // locomotion again, then jumps along its travel.
    if (!legBegun_) {
        const Gait gait = leg_ < gaits.size() ? gaits[leg_] : Gait::Walk;
        if (gait == Gait::Jump) {
            // A dot product of 0.995 allows about 5.7 degrees of error.
            const bool aligned = Dot(turn.Forward(), direction) > 0.995f;
            if (!aligned || !c->grounded || !c->inMoveState) {
                stop();
                turn.SetRotation(Lerp(turn.Rotation(), facing, dt * 10.0f));
                return;
            }
            // Must be set before BeginLeg, which triggers the jump, because stop() zeroed it while
            // waiting.
            c->moveAxis = direction;
        }
        BeginLeg();
    }

    legTime_ += dt;
    // Zero or less disables the time-out. Time spent limp or lining up a jump does not count,
    // since those frames return earlier.
    const bool givenUp = giveUpAfter > 0.0f && legTime_ >= giveUpAfter;
    if (Length(toward) <= reachDistance || givenUp) {
        // A leg that timed out advances the route but is not counted as reached.
        if (!givenUp) ++reached_;
        ++leg_;
        if (leg_ >= route.size() && loop) leg_ = 0;
        legBegun_ = false;
        pauseLeft_ = pause;
        stop();
        return;
    }
    c->moveAxis = direction;
    c->SetXAxis(0.0f);
    c->SetYAxis(1.0f);
    // Turning a body's transform teleports it in the physics world: leave it once it faces.
    if (std::abs(glm::dot(turn.Rotation(), facing)) < 0.9999999f)
        turn.SetRotation(Lerp(turn.Rotation(), facing, dt * 10.0f));
}
