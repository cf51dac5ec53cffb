/*
 * Relays physics contacts only while `pickup` refers to a live component; before it is set, or
 * once that component is gone, a contact is dropped silently.
 */
#include "framework/items/HumanoidPickupContact.h"

#include "framework/items/HumanoidPickup.h"

using namespace Engine;

namespace Gaitwork::Player {

SW_REFLECT(HumanoidPickupContact) {
    type.Field("pickup", &HumanoidPickupContact::pickup);
}

void HumanoidPickupContact::OnCollisionStay(const Collision& contact) {
    if (HumanoidPickup* p = pickup.Get()) p->ContactStay(contact);
}

void HumanoidPickupContact::OnCollisionExit(const Collision& contact) {
    if (HumanoidPickup* p = pickup.Get()) p->ContactExit(contact);
}

}  // namespace Gaitwork::Player
