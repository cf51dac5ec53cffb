// One point of a patrol route: a direct child of a WaypointGroup's object. It records which
// computer-controlled character has claimed it, so that the others pass it by; only the patrol
// logic of NpcBehaviour sets and clears the claim.
#pragma once

#include "platform/core/Component.h"

namespace Engine {
class Object;
}

namespace Gaitwork::Npc {

class Waypoint : public Engine::Behaviour {
    SW_COMPONENT(Waypoint, Engine::Behaviour)
public:
    /// A character has claimed this waypoint.
    bool isOccupied = false;
    /// The object of the claiming character's NpcBehaviour.
    Engine::Ref<Engine::Object> occupiedBy;
};

}  // namespace Gaitwork::Npc
