/*
 * Holds what an agent wants and reads back what the crowd simulation makes of it. SetDestination,
 * Warp and ResetPath change only the agent's own flags and its object; none of them calls the
 * crowd. Queries about motion look up the crowd agent through `crowdIndex_` and fall back on the
 * object's position, zero or an empty path when there is none. CurrentPath and RemainingDistance
 * both take their corners from StraightPath, so they agree on the route.
 */
#include "platform/navigation/NavMeshAgent.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/navigation/NavigationDetail.h"

namespace Engine {

// Only the public settings are registered; the destination and the crowd bookkeeping stay out.
SW_REFLECT(NavMeshAgent) {
    type.Field("speed", &NavMeshAgent::speed);
    type.Field("angularSpeed", &NavMeshAgent::angularSpeed);
    type.Field("acceleration", &NavMeshAgent::acceleration);
    type.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    type.Field("radius", &NavMeshAgent::radius);
    type.Field("height", &NavMeshAgent::height);
    type.Field("updatePosition", &NavMeshAgent::updatePosition);
    type.Field("updateRotation", &NavMeshAgent::updateRotation);
    type.Field("isStopped", &NavMeshAgent::isStopped);
    type.Field("followBody", &NavMeshAgent::followBody);
}

namespace {

// Detour keeps a slot after its agent is removed, so a valid index can still name an empty one:
// the `active` test turns that into null. An index of -1, the starting value, gives null too.
const dtCrowdAgent* CrowdAgent(const NavigationSystem* system, int index) {
    if (!system || index < 0 || !system->Internal()->crowd) return nullptr;
    const dtCrowdAgent* ag = system->Internal()->crowd->getAgent(index);
    return ag && ag->active ? ag : nullptr;
}

}  // namespace

NavigationSystem* NavMeshAgent::System() const {
    return NavigationSystem::Of(GetWorld());
}

void NavMeshAgent::OnEnable() {
    if (NavigationSystem* s = System()) s->Add(this);
}

void NavMeshAgent::OnDisable() {
    if (NavigationSystem* s = System()) s->Remove(this);
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    const NavigationSystem* s = System();
    Vec3 onMesh;
    // Nothing is written until the snap succeeds, so a failed call leaves the former destination
    // in force.
    if (!s || !s->Mesh() || !s->Mesh()->NearestPoint(target, s->Internal()->extents, onMesh))
        return false;
    destination_ = onMesh;
    hasDestination_ = true;
    // PathPending takes a cleared flag as a plan still owed, so polling right after this call does
    // not mistake the old path's state for the new one's.
    targetSent_ = false;
    return true;
}

bool NavMeshAgent::CalculatePath(const Vec3& target, NavMeshPath& path) const {
    path.Clear();
    const NavigationSystem* s = System();
    if (!s || !s->Mesh()) return false;
    s->Mesh()->FindPath(GetTransform().Position(), target, s->Internal()->extents, path);
    return path.status != NavMeshPathStatus::PathInvalid;
}

int NavMeshAgent::StraightPath(float* corners) const {
    const NavigationSystem* s = System();
    const dtCrowdAgent* ag = CrowdAgent(s, crowdIndex_);
    // Any other state, such as crossing an off-mesh link, has no corridor walk to straighten.
    if (!ag || !hasDestination_ || ag->state != DT_CROWDAGENT_STATE_WALKING ||
        ag->corridor.getPathCount() == 0)
        return 0;
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int n = 0;
    // The line ends at the corridor's target, which on a partial path lies short of
    // `destination_`.
    s->Internal()->Query()->findStraightPath(ag->npos, ag->corridor.getTarget(),
                                             ag->corridor.getPath(), ag->corridor.getPathCount(),
                                             corners, flags, refs, &n, kMaxCorners);
    return n;
}

void NavMeshAgent::CurrentPath(NavMeshPath& out) const {
    out.Clear();
    float corners[kMaxCorners * 3];
    const int n = StraightPath(corners);
    // A count above zero proves that the system, the crowd agent and the destination exist, so the
    // code below uses them without null checks.
    if (n == 0) return;
    for (int i = 0; i < n; ++i)
        out.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    const NavigationSystem* s = System();
    const dtCrowdAgent* ag = CrowdAgent(s, crowdIndex_);
    const dtNavMeshQuery* q = s->Internal()->Query();
    const dtPolyRef last = ag->corridor.getLastPoly();
    dtPolyRef destRef = 0;
    float nearest[3];
    q->findNearestPoly(&destination_.x, &s->Internal()->extents.x, s->Internal()->Filter(),
                       &destRef, nearest);
    // Complete means that the corridor ends in the destination's own polygon. `destRef` stays 0
    // when the search finds none, which gives a partial path.
    out.status = last == destRef ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
}

float NavMeshAgent::RemainingDistance() const {
    if (!hasDestination_) return 0.0f;
    const dtCrowdAgent* ag = CrowdAgent(System(), crowdIndex_);
    // Until a corridor fits the destination, the straight line stands in for the path.
    if (!ag || PathPending()) return Distance(GetTransform().Position(), destination_);
    // The corners' lengths added up as they come: no path is built (this is asked every frame).
    float corners[kMaxCorners * 3];
    const int n = StraightPath(corners);
    float total = 0.0f;
    // Corners (0,0,0), (3,0,0), (3,0,4) add up to 3 + 4 = 7, where the straight line would be 5.
    // With fewer than two corners the sum is 0.
    for (int i = 1; i < n; ++i)
        total += Distance(Vec3(corners[i * 3 - 3], corners[i * 3 - 2], corners[i * 3 - 1]),
                          Vec3(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]));
    return total;
}

Vec3 NavMeshAgent::Velocity() const {
    const dtCrowdAgent* ag = CrowdAgent(System(), crowdIndex_);
    return ag ? Vec3(ag->vel[0], ag->vel[1], ag->vel[2]) : Vec3(0.0f);
}

bool NavMeshAgent::PathPending() const {
    if (!hasDestination_ || isStopped) return false;
    const dtCrowdAgent* ag = CrowdAgent(System(), crowdIndex_);
    if (!ag) return System() && System()->Mesh();  // joins the crowd at the next update
    if (!targetSent_) return true;
    // Planning is spread over crowd updates, and these states span it from request to answer. A
    // failed request does not count as pending.
    return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

Vec3 NavMeshAgent::SteeringTarget() const {
    const dtCrowdAgent* ag = CrowdAgent(System(), crowdIndex_);
    if (!ag || ag->ncorners == 0) return GetTransform().Position();
    return Vec3(ag->cornerVerts[0], ag->cornerVerts[1], ag->cornerVerts[2]);
}

bool NavMeshAgent::IsOnNavMesh() const {
    const NavigationSystem* s = System();
    if (!s || !s->Mesh()) return false;
    // Standing on the mesh: a polygon within the agent's radius across and half its height
    // up or down.
    // (The search finds polygons whose bounds reach the box; their nearest point may still lie
    // outside it.)
    const Vec3 reach(radius, height * 0.5f, radius);
    const Vec3 p = GetTransform().Position();
    Vec3 nearest;
    if (!s->Mesh()->NearestPoint(p, reach, nearest)) return false;
    const Vec2 across(nearest.x - p.x, nearest.z - p.z);
    // The box is square but the agent is round: with a radius of 0.5, an offset of (0.3, 0.4)
    // gives 0.25 and passes, while (0.5, 0.5) gives 0.5 and fails. The small term absorbs rounding
    // at the rim.
    return glm::dot(across, across) <= radius * radius + 1e-6f &&
           std::abs(nearest.y - p.y) <= reach.y;
}

bool NavMeshAgent::Warp(const Vec3& position) {
    const NavigationSystem* s = System();
    Vec3 onMesh;
    if (!s || !s->Mesh() || !s->Mesh()->NearestPoint(position, s->Internal()->extents, onMesh))
        return false;
    GetTransform().SetPosition(onMesh);
    ResetPath();
    return true;
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    // The next update sees the target dropped and stops the crowd agent.
}

}  // namespace Engine
