// Removes its own object `time` seconds of scaled game time after it is created (at the end of
// that frame with 0).
#pragma once

#include "platform/core/Component.h"

namespace Gaitwork::Core::Helpers {

class DestroyAfterTime : public Engine::Behaviour {
    SW_COMPONENT(DestroyAfterTime, Engine::Behaviour)
public:
    /// Delay before the object removes itself, seconds.
    float time = 0.0f;

    void OnCreate() override;
};

}  // namespace Gaitwork::Core::Helpers
