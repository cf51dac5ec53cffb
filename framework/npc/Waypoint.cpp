/*
 * Exposes a waypoint's claim, the flag and the claimant, to reflection under their field names.
 */
#include "framework/npc/Waypoint.h"

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"

namespace Gaitwork::Npc {

SW_REFLECT(Waypoint) {
    type.Field("isOccupied", &Waypoint::isOccupied);
    type.Field("occupiedBy", &Waypoint::occupiedBy);
}

}  // namespace Gaitwork::Npc
