// The splash a character makes on entering water: on the core's OnSwimEnter the particle
// system `splash` (a child of the character) is moved to the water surface where the body
// entered, turned to spray upward, and bursts, with `fallCount` drops when the body came down faster than
// `fallSpeed`, else `wadeCount` (walking in).
#pragma once

#include "framework/core/HumanoidEvent.h"
#include "platform/core/Component.h"

namespace Engine {
class ParticleSystem;
}

namespace Gaitwork::Player {

class HumanoidCore;

class SwimSplash : public Engine::Behaviour {
    SW_COMPONENT(SwimSplash, Engine::Behaviour)
public:
    /// The drops (scene).
    Engine::Ref<Engine::ParticleSystem> splash;
    /// Downward speed above which the entry is a fall, m/s.
    float fallSpeed = 6.0f;
    int fallCount = 60;
    int wadeCount = 10;

    /// Bursts at the surface below the body now; the count follows the body's fall speed.
    void Burst();

    void OnStart() override;
    void OnDestroy() override;

private:
    Engine::Ref<HumanoidCore> core_;
    HumanoidEvent::Token token_ = 0;
};

}  // namespace Gaitwork::Player
