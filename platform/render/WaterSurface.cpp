/*
 * Lists the water's settings for reflection, feeds the wave settings to the shared wave sum, and
 * keeps the surface attached to the world's Renderer while it is enabled. In a world without a
 * renderer both hooks do nothing.
 */
#include "platform/render/WaterSurface.h"

#include <cmath>

#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "platform/render/WaterShader.h"

namespace Engine {

SW_REFLECT(WaterSurface) {
    type.Field("size", &WaterSurface::size);
    type.Field("shallowColor", &WaterSurface::shallowColor);
    type.Field("deepColor", &WaterSurface::deepColor);
    type.Field("shoreWidth", &WaterSurface::shoreWidth);
    type.Field("waveHeight", &WaterSurface::waveHeight);
    type.Field("waveLength", &WaterSurface::waveLength);
    type.Field("waveSpeed", &WaterSurface::waveSpeed);
}

// Neither `size` nor the object's position enters, so points outside the rectangle get a height
// too.
float WaterSurface::WaveAt(float x, float z, float time) const {
    return WaterWaves::Height(x, z, time, waveHeight, waveLength, waveSpeed);
}

void WaterSurface::OnEnable() {
    if (Renderer* r = GetWorld().GetSubsystem<Renderer>()) r->Attach(*this);
}

void WaterSurface::OnDisable() {
    if (Renderer* r = GetWorld().GetSubsystem<Renderer>()) r->Detach(*this);
}

}  // namespace Engine
