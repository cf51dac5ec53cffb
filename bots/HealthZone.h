// A volume of the test area that hurts or heals the characters inside it: a pit of spikes, a
// healing station. Every character whose collider (its body, or any of its ragdoll bones)
// is in the trigger gets `damage` taken and `heal` given at once on entering and then every
// `interval` seconds while it stays. Presence is what the last physics step's contacts showed
// (any of the character's colliders counts, once), so a body rebuilt or switched between its
// capsule and its bones never loses or doubles its place.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Gaitwork::Player {
class HumanoidHealth;
}

class HealthZone : public Engine::Behaviour {
    SW_COMPONENT(HealthZone, Engine::Behaviour)
public:
    /// Hit points taken from each character inside, each dose.
    int damage = 0;
    /// Hit points given to each character inside, each dose.
    int heal = 0;
    /// s between two doses; at least one physics step.
    float interval = 0.5f;

    /// Characters inside now.
    size_t Occupants() const { return occupants_.size(); }

    void OnTriggerEnter(Engine::Collider& other) override { Touch(other); }
    void OnTriggerStay(Engine::Collider& other) override { Touch(other); }
    void OnPhysicsStep() override;
    void OnDisable() override { occupants_.clear(); }

private:
    struct Occupant {
        Engine::Ref<Gaitwork::Player::HumanoidHealth> health;
        bool touched = true;     // a collider of it touched the volume in the last step
        float untilNext = 0.0f;  // s until its next dose
    };
    // Notes the character of a collider in the volume; a newcomer gets its first dose.
    void Touch(Engine::Collider& other);
    void Dose(Gaitwork::Player::HumanoidHealth& health) const;

    std::vector<Occupant> occupants_;
};
