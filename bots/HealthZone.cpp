/*
 * Contact callbacks mark a character as touched; each physics step then drops the unmarked, clears
 * the marks for the next round and gives the doses that fall due.
 */
#include "bots/HealthZone.h"

#include <algorithm>

#include "framework/items/HumanoidHealth.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

using namespace Engine;
using Gaitwork::Player::HumanoidHealth;

SW_REFLECT(HealthZone) {
    type.Field("damage", &HealthZone::damage);
    type.Field("heal", &HealthZone::heal);
    type.Field("interval", &HealthZone::interval);
}

void HealthZone::Touch(Collider& other) {
    HumanoidHealth* health = other.GetObject().GetComponentInParent<HumanoidHealth>();
    if (!health) return;
    for (Occupant& o : occupants_)
        if (o.health == health) {
            o.touched = true;
            return;
        }
    // Starts with a full interval to wait, since the first dose is given right here.
    occupants_.push_back({health, true, interval});
    Dose(*health);
}

void HealthZone::OnPhysicsStep() {
    const float dt = GetWorld().GetTime().deltaTime;
    // Gone from the last step's contacts: out of the volume (or destroyed).
    std::erase_if(occupants_, [](const Occupant& o) { return !o.touched || !o.health; });
    for (Occupant& o : occupants_) {
        o.touched = false;
        o.untilNext -= dt;
        if (o.untilNext > 0.0f) continue;
        // Adding to the overshoot keeps the average rate: at -0.01 s with an interval of 0.5, the
        // next wait is 0.49 s. The floor of dt holds a zero interval to one dose per step.
        o.untilNext = std::max(o.untilNext + interval, dt);
        Dose(*o.health);
    }
}

void HealthZone::Dose(HumanoidHealth& health) const {
    if (damage != 0) health.Damage(damage);
    if (heal != 0) health.Heal(heal);
}
