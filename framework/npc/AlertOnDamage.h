// A guard's answer to being shot at: when its character loses health, it draws its first weapon
// and holds its aim where it stands for `alertTime` seconds, then goes on with its patrol.
#pragma once

#include "platform/core/Component.h"

namespace Gaitwork::Player {
class HumanoidHealth;
}

namespace Gaitwork::Npc {

class NpcBehaviour;

class AlertOnDamage : public Engine::Behaviour {
    SW_COMPONENT(AlertOnDamage, Engine::Behaviour)
public:
    /// How long the guard stands aiming after the last hit, seconds.
    float alertTime = 4.0f;

    /// True while the guard stands aiming.
    bool Alerted() const { return alertLeft_ > 0.0f; }

    void OnStart() override;
    void OnFrame() override;

private:
    Engine::Ref<NpcBehaviour> npc_;
    Engine::Ref<Player::HumanoidHealth> health_;
    int lastHealth_ = 0;
    float alertLeft_ = 0.0f;
};

}  // namespace Gaitwork::Npc
