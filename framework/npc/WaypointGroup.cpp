/*
 * Mirrors the group object's children into its waypoint list, adding a Waypoint component to
 * children without one.
 */
#include "framework/npc/WaypointGroup.h"

#include "framework/npc/Waypoint.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

using namespace Engine;

namespace Gaitwork::Npc {

SW_REFLECT(WaypointGroup) {
    type.Field("waypoints", &WaypointGroup::waypoints);
    type.Field("waypointsColor", &WaypointGroup::waypointsColor);
}

void WaypointGroup::OnFrame() {
    const std::vector<Transform*>& children = GetTransform().Children();
    // Clearing comes before the second test, so that test sees an empty list and the loop refills
    // it; with no children left it stays empty.
    if (children.size() < waypoints.size()) waypoints.clear();
    if (children.size() <= waypoints.size()) return;
    for (Transform* child : children) {
        Object& object = child->GetObject();
        Waypoint* waypoint = object.GetComponent<Waypoint>();
        if (!waypoint) waypoint = object.AddComponent<Waypoint>();
        waypoints.emplace_back(waypoint);
    }
}

}  // namespace Gaitwork::Npc
