/*
 * Walks a character between the waypoints of its nearest group. Set-up waits for the navigation
 * mesh, then binds core and agent; after that each frame handles death, weapon and aim requests
 * and the patrol, in that order. The agent plans the path while this code turns the body and feeds
 * the core movement input. Characters share waypoints through the occupancy marks on them, so a
 * claim has to be released when another is taken. `agent->updatePosition` says whether the patrol
 * is moving; AlertOnDamage switches it and GiveWay reads it.
 */
#include "framework/npc/NpcBehaviour.h"

#include <algorithm>

#include "framework/core/HumanoidCore.h"
#include "framework/core/RagdollHelper.h"
#include "framework/npc/Waypoint.h"
#include "framework/npc/WaypointGroup.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::RagdollHelper;

namespace Gaitwork::Npc {

SW_REFLECT(NpcBehaviour) {
    type.Field("humanoidCore", &NpcBehaviour::humanoidCore);
    type.Field("agent", &NpcBehaviour::agent);
    type.Field("aiType", &NpcBehaviour::aiType);
    type.Field("agentRotationSpeed", &NpcBehaviour::agentRotationSpeed);
    type.Field("nextWaypoint", &NpcBehaviour::nextWaypoint);
    type.Field("waypoints", &NpcBehaviour::waypoints);
    type.Field("switchWeapon", &NpcBehaviour::switchWeapon);
    type.Field("aim", &NpcBehaviour::aim);
}

namespace {

Transform* Body(const HumanoidCore& core) {
    Animator* animator = core.playerAnimator.Get();
    return animator ? &animator->GetTransform() : nullptr;
}

}  // namespace

// ---- set-up -----------------------------------------------------------------------------------

void NpcBehaviour::OnCreate() {
    // The agent sits on the body, the object of the character's animator.
    const HumanoidCore* core = humanoidCore.Get();
    const Transform* body = core ? Body(*core) : nullptr;
    agent = body ? body->GetObject().GetComponent<NavMeshAgent>() : nullptr;
}

void NpcBehaviour::OnStart() {
    // A level switched on with its characters makes its navigation mesh at the next update:
    // the set-up, which plans on it, waits for that.
    const NavigationSystem* navigation = NavigationSystem::Of(GetWorld());
    if (navigation && navigation->BuildRequested()) {
        setUpWaits_ = true;
        return;
    }
    setUpWaits_ = false;
    SetUp();
}

void NpcBehaviour::SetUp() {
    const char* missing = !humanoidCore                   ? "humanoidCore is not set"
                          : !Body(*humanoidCore)          ? "its core has no playerAnimator"
                          : !agent                        ? "the model object has no NavMeshAgent"
                          : !GetComponent<HumanoidCore>() ? "its object has no HumanoidCore"
                                                          : nullptr;
    if (missing) {
        Log::Error("[NpcBehaviour] \"", GetObject().Name(), "\": ", missing,
                   "; the character stays where it is");
        return;
    }
    started_ = true;
    NavMeshAgent& a = *agent;
    // The body moves the character; the agent only plans, steers and follows it.
    a.followBody = true;
    a.updateRotation = false;
    a.updatePosition = false;
    a.isStopped = false;

    humanoidCore->crouch = false;
    // From here on the core on this object is used, whichever was assigned before; the last test
    // above makes sure there is one.
    humanoidCore = GetComponent<HumanoidCore>();

    switch (aiType) {
        case AITarget::Waypoints:
            a.updatePosition = true;
            waypoints = FindClosestWaypoints();
            SetAgentDestination(NextWaypoint(), false);
            break;
        case AITarget::Idle:
            a.updatePosition = false;
            a.isStopped = true;
            break;
        case AITarget::Target:
        case AITarget::Fleeing:
            break;
    }
    if (!a.IsOnNavMesh()) Log::Error("[NpcBehaviour] Npc is not on a nav mesh.");
}

// `started_` stays false when SetUp finds something missing, which keeps OnFrame from touching the
// character. The references are tested again since they can go later.
bool NpcBehaviour::Bound() const {
    return started_ && humanoidCore && agent && Body(*humanoidCore);
}

// ---- every frame ------------------------------------------------------------------------------

void NpcBehaviour::OnFrame() {
    // OnStart is repeated until no build is pending; it then clears `setUpWaits_` and runs SetUp.
    if (setUpWaits_) OnStart();
    if (!Bound()) return;
    HumanoidCore& core = *humanoidCore;
    if (core.humanoidStatus == HumanoidCore::Status::Dead) {
        if (!stoppedByDeath_) StopForDeath();
        return;
    }
    stoppedByDeath_ = false;
    // A one-time request, cleared once carried out; AlertOnDamage sets it on the first hit.
    if (switchWeapon) {
        core.SwitchWeapon(0);
        switchWeapon = false;
    }
    // Written directly: the aim command's checks and sound are the player's.
    core.isAiming = aim;
    if (aiType == AITarget::Waypoints) WaypointAI();
}

void NpcBehaviour::StopForDeath() {
    // What a death does to a patrol, whoever killed the character: idle for good, the agent
    // stopped and no longer steering the body, no movement input. The claim stays.
    stoppedByDeath_ = true;
    aiType = AITarget::Idle;
    SetAgentDestination(std::nullopt, true);
    humanoidCore->SetXAxis(0.0f);
    humanoidCore->SetYAxis(0.0f);
    // Set directly, as SetAgentDestination leaves the agent untouched when given no destination.
    agent->isStopped = true;
    agent->updatePosition = false;
}

void NpcBehaviour::WaypointAI() {
    HumanoidCore& core = *humanoidCore;
    NavMeshAgent& a = *agent;
    const RagdollHelper* ragdoll = core.ragdollHelper.Get();
    const bool fell = ragdoll && ragdoll->ragdolled();
    // Takes effect from the next frame, when OnFrame no longer calls this method; the block at the
    // end stops the agent in this one.
    if (fell) aiType = AITarget::Idle;

    // False while AlertOnDamage holds the guard: no turning, no input and no arrival check, so the
    // claimed waypoint is kept.
    if (a.updatePosition) {
        if (AtDestination()) {
            // When no waypoint is free the agent keeps its old destination, so this branch can run
            // again next frame and repeat the search.
            SetAgentDestination(NextWaypoint(), false);
            core.SetYAxis(0.0f);
        } else {
            RotateTowards(a.SteeringTarget());
            core.isRunning = true;
            core.runKeyPressed = 2.0f;
            core.SetYAxis(2.0f);
        }
    }

    // A character that fell stops for good: its agent would otherwise go on toward the claimed
    // waypoint and steer the body there once it is up again.
    if (fell) {
        a.isStopped = true;
        a.updatePosition = false;
        core.SetYAxis(0.0f);
    }
}

// ---- the choice of group and waypoint --------------------------------------------------------

WaypointGroup* NpcBehaviour::FindClosestWaypoints() const {
    const Vec3 here = GetTransform().Position();
    std::vector<WaypointsData> groups;
    for (WaypointGroup* group : GetWorld().FindObjectsOfType<WaypointGroup>()) {
        float closest = 0.0f;
        for (const Ref<Waypoint>& waypoint : group->waypoints) {
            const Waypoint* w = waypoint.Get();
            if (!w) continue;
            const float d = Distance(here, w->GetTransform().Position());
            // 0 means no distance yet: for waypoints 8, 3 and 5 m away `closest` becomes 8, then
            // 3, and stays 3.
            if (d < closest || closest == 0.0f) closest = d;
        }
        groups.emplace_back(group, closest);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const WaypointsData& a, const WaypointsData& b) {
                         return a.closestDistance < b.closestDistance;
                     });
    return groups.empty() ? nullptr : groups.front().waypointGroup.Get();
}

std::optional<Vec3> NpcBehaviour::NextWaypoint() {
    const WaypointGroup* group = waypoints.Get();
    // A patrol needs two entries to move between. The claim held so far is left as it is on this
    // return.
    if (!group || group->waypoints.size() < 2) {
        Log::Error("[NextWaypoint] Could not set next waypoint!");
        return std::nullopt;
    }

    Object* self = &GetObject();
    candidates_.clear();
    for (const Ref<Waypoint>& ref : group->waypoints) {
        Waypoint* w = ref.Get();
        if (!w) continue;
        // The character's own waypoint counts as free. Without that it would drop out of the list
        // and the search below could not step on from it.
        const bool free = !w->isOccupied || w->occupiedBy.Get() == self;
        if (free && IsPathPossible(w->GetTransform().Position())) candidates_.push_back(w);
    }
    // The patrol follows the object names, compared as text: "P10" comes before "P2".
    std::stable_sort(candidates_.begin(), candidates_.end(),
                     [](const Waypoint* a, const Waypoint* b) {
                         return a->GetObject().Name() < b->GetObject().Name();
                     });

    // Released before the empty case returns, so a waiting character blocks no one. `nextWaypoint`
    // itself still points to the old waypoint, which the search below needs.
    if (Waypoint* previous = nextWaypoint.Get()) {
        previous->isOccupied = false;
        previous->occupiedBy = nullptr;
    }

    if (candidates_.empty()) {
        // Every waypoint is held by another character or has no complete path: wait where we
        // are, holding nothing, and look again at the next arrival check.
        nextWaypoint = nullptr;
        if (!waiting_)
            Log::Warning("[NpcBehaviour] \"", self->Name(),
                         "\" finds no free waypoint with a path in \"", group->GetObject().Name(),
                         "\"; it waits and looks again");
        waiting_ = true;
        return std::nullopt;
    }
    waiting_ = false;

    // With candidates A, B, C: after B comes index 2, after C the patrol wraps to 0. It also
    // starts at 0 with no previous waypoint or one that is no longer a candidate.
    size_t index = 0;
    const auto at = std::find(candidates_.begin(), candidates_.end(), nextWaypoint.Get());
    if (nextWaypoint && at != candidates_.end() && at + 1 != candidates_.end())
        index = static_cast<size_t>(at - candidates_.begin()) + 1;
    Waypoint* chosen = candidates_[index];
    nextWaypoint = chosen;
    chosen->isOccupied = true;
    chosen->occupiedBy = self;
    return chosen->GetTransform().Position();
}

bool NpcBehaviour::IsPathPossible(const Vec3& path) {
    agent->CalculatePath(path, path_);
    // A partial path, which ends short of the waypoint, does not count.
    return path_.status == NavMeshPathStatus::PathComplete;
}

// ---- the agent --------------------------------------------------------------------------------

void NpcBehaviour::SetAgentDestination(std::optional<Vec3> destination, bool stopAgent) {
    NavMeshAgent* a = agent.Get();
    if (!destination || !a) return;
    a->isStopped = stopAgent;
    // A refused point sends the agent back to the last one it accepted.
    if (a->SetDestination(*destination))
        lastCorrectDestination = *destination;
    else
        a->SetDestination(lastCorrectDestination);
}

bool NpcBehaviour::AtDestination() const {
    const NavMeshAgent& a = *agent;
    // A squared speed of 0.1 is about 0.32 m/s. A pending path is excluded because its remaining
    // distance is not settled yet.
    return a.RemainingDistance() <= a.stoppingDistance && SqrLength(a.Velocity()) <= 0.1f &&
           !a.PathPending();
}

void NpcBehaviour::RotateTowards(const Vec3& target) {
    agent->updateRotation = false;
    Transform& body = *Body(*humanoidCore);
    Vec3 direction = Normalized(target - body.Position());
    // Dropping the height keeps the body upright when the corner lies higher or lower.
    direction.y = 0.0f;
    // Standing on the corner (or right above it) gives no direction: keep the heading.
    if (IsZero(direction)) return;
    const Quat look = LookRotation(direction, Axis::Up);
    // Turns by a share of the remaining angle: a rotation speed of 5 and a frame of 0.02 s give a
    // tenth. The interpolation is unclamped, so a product above 1 would turn past the target.
    body.SetRotation(
        SlerpUnclamped(body.Rotation(), look, GetWorld().GetTime().deltaTime * agentRotationSpeed));
}

}  // namespace Gaitwork::Npc
