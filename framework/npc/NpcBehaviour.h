// Drives a computer-controlled character (a HumanoidCore of type Npc). Patrolling, it walks the
// waypoints of the nearest WaypointGroup in the order of their names, wrapping from the last to
// the first: it claims the waypoint it heads for so that other characters pass it by, skips
// waypoints without a complete path, and runs along the path its navigation agent plans,
// turning the body toward the next corner. It also switches the character to its first weapon
// and holds its aim on request.
//
// The character's rigid body is its one mover: the agent on the model object plans and steers
// (`followBody`), the core runs the body along the agent's velocity, and the agent follows the
// body (docs/navigation.md).
#pragma once

#include <optional>
#include <vector>

#include "framework/npc/WaypointGroup.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/navigation/NavMeshPath.h"

namespace Engine {
class NavMeshAgent;
class Object;
}  // namespace Engine

namespace Gaitwork::Player {
class HumanoidCore;
}

namespace Gaitwork::Npc {

class Waypoint;

class NpcBehaviour : public Engine::Behaviour {
    SW_COMPONENT(NpcBehaviour, Engine::Behaviour)
public:
    /// What the character does; only `Waypoints` has a behaviour.
    SW_NESTED_ENUM(AITarget, Idle, Waypoints, Target, Fleeing)

    /// A candidate group and the distance from the character to its nearest waypoint (0 when
    /// not measured, or when the group has no waypoints).
    struct WaypointsData {
        WaypointsData(WaypointGroup* wg, float dist) : waypointGroup(wg), closestDistance(dist) {}
        Engine::Ref<WaypointGroup> waypointGroup;
        float closestDistance = 0.0f;
    };

    /// The character. Set in the scene: its animator's object carries the agent. Replaced at
    /// set-up by the core on this object.
    Engine::Ref<Player::HumanoidCore> humanoidCore;
    /// The navigation agent on the character's model object, found when created.
    Engine::Ref<Engine::NavMeshAgent> agent;
    AITarget aiType = AITarget::Waypoints;
    /// Turning rate factor of the body toward the path (per second).
    float agentRotationSpeed = 5.0f;
    /// The waypoint claimed and headed for.
    Engine::Ref<Waypoint> nextWaypoint;
    /// The group being patrolled; set-up replaces it by the nearest group.
    Engine::Ref<WaypointGroup> waypoints;
    /// One-shot request: switch the character to weapon slot 0.
    bool switchWeapon = false;
    /// The character's aim state, copied every frame.
    bool aim = false;

    /// Stops or goes on (`stopAgent`) and heads for `destination`, or for the last destination
    /// that had a path when it has none; without a destination nothing changes.
    void SetAgentDestination(std::optional<Engine::Vec3> destination, bool stopAgent);
    /// The last destination for which a path was found (the origin before any).
    const Engine::Vec3& LastCorrectDestination() const { return lastCorrectDestination; }

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    void SetUp();
    void StopForDeath();
    void WaypointAI();
    WaypointGroup* FindClosestWaypoints() const;
    std::optional<Engine::Vec3> NextWaypoint();
    bool IsPathPossible(const Engine::Vec3& path);
    bool AtDestination() const;
    void RotateTowards(const Engine::Vec3& target);
    /// The agent and the core, when set-up found both; otherwise the behaviour does nothing.
    bool Bound() const;

    Engine::Vec3 lastCorrectDestination{0.0f};
    // Scratch of the waypoint choice, kept to reuse its memory.
    Engine::NavMeshPath path_;
    std::vector<Waypoint*> candidates_;
    // The "no waypoint to head for" warning is given once per wait.
    bool waiting_ = false;
    bool started_ = false;
    bool setUpWaits_ = false;
    bool stoppedByDeath_ = false;
};

}  // namespace Gaitwork::Npc
