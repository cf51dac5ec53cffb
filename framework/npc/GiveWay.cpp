/*
 * Watches the vehicle the player drives and, while the character is in its path, gives the
 * character's agent a destination beside that path. It borrows the agent that NpcBehaviour steers
 * by and leaves the claimed waypoint alone, so the usual arrival handling resumes the patrol.
 */
#include "framework/npc/GiveWay.h"

#include "framework/core/HumanoidCore.h"
#include "framework/npc/NpcBehaviour.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;

namespace Gaitwork::Npc {

SW_REFLECT(GiveWay) {
    type.Field("laneHalfWidth", &GiveWay::laneHalfWidth);
    type.Field("lookAheadTime", &GiveWay::lookAheadTime);
    type.Field("lookAheadDistance", &GiveWay::lookAheadDistance);
    type.Field("minimumSpeed", &GiveWay::minimumSpeed);
    type.Field("margin", &GiveWay::margin);
}

void GiveWay::OnStart() {
    npc_ = GetComponent<NpcBehaviour>();
}

void GiveWay::OnFrame() {
    NpcBehaviour* npc = npc_.Get();
    const HumanoidCore* core = npc ? npc->humanoidCore.Get() : nullptr;
    NavMeshAgent* agent = npc ? npc->agent.Get() : nullptr;
    if (!core || !agent || !core->playerAnimator ||
        npc->aiType != NpcBehaviour::AITarget::Waypoints ||
        core->humanoidStatus == HumanoidCore::Status::Dead || !agent->updatePosition)
        return;
    // The 0.2 m of slack lets the flag clear before NpcBehaviour, which allows none, sees the
    // arrival and sends the agent on.
    if (givingWay_ && agent->RemainingDistance() <= agent->stoppingDistance + 0.2f)
        givingWay_ = false;

    VehicleController* vehicle = VehicleController::ActivePlayer(GetWorld());
    const Rigidbody* body = vehicle ? vehicle->Body() : nullptr;
    if (!body) return;
    const Vec3 v = body->Velocity();
    const Vec3 flat(v.x, 0.0f, v.z);
    const float speed = Length(flat);
    // A positive `minimumSpeed` also keeps the division below away from zero.
    if (speed < minimumSpeed) return;

    const Vec3 along = flat / speed;
    const Vec3 side(along.z, 0.0f, -along.x);
    const Vec3 me = core->playerAnimator->GetTransform().Position();
    const Vec3 rel = me - vehicle->GetTransform().Position();
    const float ahead = glm::dot(rel, along);
    const float across = glm::dot(rel, side);
    // With the default values the lane reaches 10 * 2.5 + 6 = 31 m ahead at 10 m/s.
    if (ahead < 0.0f || ahead > speed * lookAheadTime + lookAheadDistance ||
        std::abs(across) > laneHalfWidth)
        return;
    // Out of the lane on the side the character already leans to (the right when dead ahead).
    const float away = across < 0.0f ? -1.0f : 1.0f;
    // With the defaults the goal is 4.5 m from the vehicle's line: at `across` 1 the step is 3.5 m
    // to the right, at -1 it is 3.5 m to the left.
    const Vec3 out = me + side * (away * (laneHalfWidth + margin) - across);
    if (agent->SetDestination(out)) givingWay_ = true;
}

}  // namespace Gaitwork::Npc
