// A patrol route: the group object's direct children are its waypoints. Each frame the group
// keeps `waypoints` equal to the Waypoint components of its children, in child order, giving a
// child without one a new Waypoint, so placing an object under the group makes it a waypoint.
//
// The upkeep compares counts only: with fewer children than entries the list is cleared and
// refilled at once; with more, every child is appended after the entries already there, and
// the next frame (now with more entries than children) clears and refills it. A child added to
// a group of three therefore gives one frame of seven entries.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace Gaitwork::Npc {

class Waypoint;

class WaypointGroup : public Engine::Behaviour {
    SW_COMPONENT(WaypointGroup, Engine::Behaviour)
public:
    /// The group's waypoints, in child order.
    std::vector<Engine::Ref<Waypoint>> waypoints;
    /// Colour of the waypoints in an editor's drawing; the game does not draw them.
    Engine::Color waypointsColor{1.0f, 0.0f, 1.0f, 1.0f};

    void OnFrame() override;
};

}  // namespace Gaitwork::Npc
