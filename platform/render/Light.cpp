/*
 * Lists the light's fields for reflection and keeps it attached to the world's Renderer only
 * between OnEnable and OnDisable.
 */
#include "platform/render/Light.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace Engine {

SW_REFLECT(Light) {
    type.Field("color", &Light::color);
    type.Field("intensity", &Light::intensity);
    type.Field("ambientColor", &Light::ambientColor);
    type.Field("ambientIntensity", &Light::ambientIntensity);
    type.Field("shadows", &Light::shadows);
    type.Field("shadowStrength", &Light::shadowStrength);
    type.Field("shadowDistance", &Light::shadowDistance);
}

void Light::OnEnable() {
    // A world without a Renderer gives null here, and the light is then simply not attached.
    if (Renderer* r = GetWorld().GetSubsystem<Renderer>()) r->Attach(*this);
}

void Light::OnDisable() {
    if (Renderer* r = GetWorld().GetSubsystem<Renderer>()) r->Detach(*this);
}

}  // namespace Engine
