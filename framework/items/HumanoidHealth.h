// The hit points of one character, player or computer-controlled, and its death and revival.
// Weapons and projectiles damage it, health items heal it, and the HUD listens to the change
// event of the player. Death makes the body go limp through the core's ragdoll switch and
// stops the core's physics-step work (its status becomes `Dead`); revival stands it up again.
#pragma once

#include "framework/core/HumanoidEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Gaitwork::Player {

class HumanoidCore;

class HumanoidHealth : public Engine::Behaviour {
    SW_COMPONENT(HumanoidHealth, Engine::Behaviour)
public:
    static constexpr const char* Version = "1.0.0";

    /// The character's core on the same object, found at start.
    Engine::Ref<HumanoidCore> humanoidCore;
    /// Current hit points.
    int health = 100;
    /// The ceiling of healing and the hit points after a revival.
    int maxHealth = 100;
    /// Set by Kill, cleared by Revive.
    bool isDead = false;
    /// Announces the new health; raised only for a character of type Player.
    HumanoidEventOf<int> OnHealthChange;

    bool IsDead() const { return isDead; }
    int GetHealth() const { return health; }
    /// Sets the hit points as given: no bound, no death, no event.
    void SetHealth(int hp) { health = hp; }
    /// A living character gains hp, up to maxHealth, and the change is announced. The amount
    /// is not checked: a negative heal lowers the health without killing.
    void Heal(int hp);
    /// A living character loses hp and dies at 0 or below; the change is announced (a
    /// killing blow announces 0 twice, from Kill and from here). A negative damage raises the
    /// health past maxHealth.
    void Damage(int hp);
    /// Health 0, status `Dead`, the body limp (unless it is already), announced. A
    /// computer-controlled character also stops: its movement input and its navigation agent.
    void Kill();
    /// A dead character gets maxHealth, status `Active`, a fresh core start-up and its ragdoll
    /// ended; announced. Does nothing to a living character.
    void Revive();

    void OnStart() override;

private:
    // Raises OnHealthChange with the current health, for a player with subscribers only.
    void Announce();
    void StopComputerCharacter(HumanoidCore& core);
};

}  // namespace Gaitwork::Player
