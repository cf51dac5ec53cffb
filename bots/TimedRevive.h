// A scene control of the test area: it revives the character of its object once it has lain
// dead for `delay` seconds, so a character killed by a hazard stands up again.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Gaitwork::Player {
class HumanoidHealth;
}

class TimedRevive : public Engine::Behaviour {
    SW_COMPONENT(TimedRevive, Engine::Behaviour)
public:
    /// The health revived; the one on this object when not set.
    Engine::Ref<Gaitwork::Player::HumanoidHealth> health;
    /// s dead before the revival.
    float delay = 4.0f;

    void OnStart() override;
    void OnFrame() override;

private:
    float deadFor_ = 0.0f;
};
