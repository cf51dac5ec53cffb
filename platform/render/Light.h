// The scene's light: a directional light (the sun) shining along its object's forward axis,
// with a shadow map, plus the ambient light of the scene. The first enabled light on an
// active object is used; without one the renderer uses a default sun.
#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace Engine {

class Light : public Behaviour {
    SW_COMPONENT(Light, Behaviour)
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};          // colour of the sunlight
    float intensity = 1.0f;                         // factor of the direct light
    Color ambientColor{0.55f, 0.62f, 0.72f, 1.0f};  // light from the sky on every surface
    float ambientIntensity = 0.6f;                  // factor of the ambient light
    bool shadows = true;                            // whether the light casts shadows
    float shadowStrength = 0.75f;  // 0: shadows invisible, 1: no direct light in shadow
    float shadowDistance = 40.0f;  // shadows are drawn within this distance of the camera, metres

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
