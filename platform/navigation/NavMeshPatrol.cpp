/*
 * Sends the agent on the same object from point to point, keeping the current index and whether
 * its destination was accepted between frames.
 */
#include "platform/navigation/NavMeshPatrol.h"

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/navigation/NavMeshAgent.h"

namespace Engine {

SW_REFLECT(NavMeshPatrol) {
    type.Field("points", &NavMeshPatrol::points);
    type.Field("arriveDistance", &NavMeshPatrol::arriveDistance);
}

void NavMeshPatrol::OnFrame() {
    NavMeshAgent* agent = GetObject().GetComponent<NavMeshAgent>();
    if (!agent || points.empty()) return;
    // With arriveDistance 0.5 and a stoppingDistance of 2, arrival counts from 2 on.
    const bool arrived =
        sent_ && !agent->PathPending() &&
        agent->RemainingDistance() <= std::max(arriveDistance, agent->stoppingDistance);
    if (sent_ && !arrived) return;
    if (arrived) next_ = (next_ + 1) % static_cast<int>(points.size());
    sent_ = agent->SetDestination(points[static_cast<size_t>(next_)]);
    // A refused point is skipped; the next frame tries the following one.
    if (!sent_) next_ = (next_ + 1) % static_cast<int>(points.size());
}

}  // namespace Engine
