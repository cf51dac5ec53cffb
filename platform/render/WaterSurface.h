// A water surface drawn by the renderer: a rectangle of `size` on the object's XZ plane, centred
// on its origin, with moving waves and a tint that deepens from the edges inward (shallow water
// near the shore, deep water in the middle), see-through where shallow. It only draws: what
// floats or swims in it is the physics' and the game's.
#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace Engine {

class WaterSurface : public Behaviour {
    SW_COMPONENT(WaterSurface, Behaviour)
public:
    /// Extent along the object's X and Z, metres.
    Vec2 size{10.0f, 10.0f};
    /// Colour and opacity (alpha) at the edge...
    Color shallowColor{0.30f, 0.62f, 0.62f, 0.35f};
    /// ...and from `shoreWidth` inward.
    Color deepColor{0.05f, 0.20f, 0.30f, 0.88f};
    /// Metres from the edge over which the tint goes from shallow to deep.
    float shoreWidth = 2.0f;
    /// Height of the waves (crest over rest), metres; their length, metres; their speed, m/s.
    float waveHeight = 0.05f;
    float waveLength = 2.5f;
    float waveSpeed = 1.0f;

    /// The wave height above the object's origin at a world point, at game time `time` (what
    /// the renderer draws there).
    float WaveAt(float x, float z, float time) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
