// The ears of the scene: 3D sounds are heard from this object's position and facing. Put it
// on the object of the camera that draws the scene; when several are enabled, the one
// enabled last listens.
#pragma once

#include "platform/core/Component.h"

namespace Engine {

class AudioListener : public Behaviour {
    SW_COMPONENT(AudioListener, Behaviour)
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
