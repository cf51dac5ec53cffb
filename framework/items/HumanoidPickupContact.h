// Passes the contacts of a character's body to the HumanoidPickup on the character's root:
// the body and its collider live on the model object below the root, where the physics
// reports them. HumanoidPickup puts one on the body's object at start.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace Gaitwork::Player {

class HumanoidPickup;

class HumanoidPickupContact : public Engine::Behaviour {
    SW_COMPONENT(HumanoidPickupContact, Engine::Behaviour)
public:
    /// The pickup that hears the contacts.
    Engine::Ref<HumanoidPickup> pickup;

    void OnCollisionStay(const Engine::Collision& contact) override;
    void OnCollisionExit(const Engine::Collision& contact) override;
};

}  // namespace Gaitwork::Player
