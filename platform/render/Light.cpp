/*
 * Exposes the light's settings to reflection by name and keeps the light attached to the world's
 * Renderer between enabling and disabling; in a world without that subsystem both hooks do
 * nothing.
 */
#include "platform/render/Light.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace Engine {

SW_REFLECT(Light) {
    type.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("ambientColor", &Light::ambientColor)
        .Field("ambientIntensity", &Light::ambientIntensity)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength)
        .Field("shadowDistance", &Light::shadowDistance);
}

void Light::OnEnable() {
    if (Renderer* r = GetWorld().GetSubsystem<Renderer>()) r->Attach(*this);
}

void Light::OnDisable() {
    if (Renderer* r = GetWorld().GetSubsystem<Renderer>()) r->Detach(*this);
}

}  // namespace Engine
