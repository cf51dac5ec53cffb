/*
 * Computes the water's waves twice from the same three sine trains: Height on the CPU for a single
 * point, and the vertex shader for each grid point, where the slope also gives the normal. The
 * fragment shader then tints, lights and fogs the result. A change to the trains or the phase
 * formula must be made in both places.
 */
#include "platform/render/WaterShader.h"

#include <cmath>

namespace Engine {

// The wave trains: direction (x, z), share of the height, factor on the wave number. The
// shader's copy below must match.
namespace {
// The shares 0.5, 0.3 and 0.2 sum to 1, so the water never rises more than `height` above rest.
// Directions are about unit length; otherwise the wavelengths would change.
constexpr float kTrains[3][4] = {
    {0.80f, 0.60f, 0.50f, 1.00f}, {-0.45f, 0.89f, 0.30f, 1.70f}, {0.20f, -0.98f, 0.20f, 2.60f}};
constexpr float kTau = 6.28318530718f;
}  // namespace

float WaterWaves::Height(float x, float z, float t, float height, float length, float speed) {
    // Written as a negation so that NaN is caught along with zero and negative lengths, before the
    // division below.
    if (!(length > 0.0f)) return 0.0f;
    float h = 0.0f;
    for (const auto& w : kTrains) {
        // With length 2.5 the third train's crests lie 2.5 / 2.6, about 0.96, apart.
        const float k = kTau / length * w[3];
        // Multiplying speed by k makes all trains travel equally fast, whatever their length.
        h += height * w[2] * std::sin(k * (w[0] * x + w[1] * z) - k * speed * t);
    }
    return h;
}

const char* const kWaterVertex = R"(
layout(location = 0) in vec2 aGrid;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform vec2 uSize;
uniform float uTime;
uniform vec3 uWave;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vLocal;
const vec4 kTrains[3] = vec4[3](vec4(0.80, 0.60, 0.50, 1.00), vec4(-0.45, 0.89, 0.30, 1.70),
                                vec4(0.20, -0.98, 0.20, 2.60));
void main() {
    vLocal = aGrid * uSize;
    vec4 world = uModel * vec4(vLocal.x, 0.0, vLocal.y, 1.0);
    float h = 0.0;
    vec2 slope = vec2(0.0);
    float wl = max(uWave.y, 0.01);
    for (int i = 0; i < 3; ++i) {
        float k = 6.28318530718 / wl * kTrains[i].w;
        float phase = k * dot(kTrains[i].xy, world.xz) - k * uWave.z * uTime;
        float a = uWave.x * kTrains[i].z;
        h += a * sin(phase);
        slope += a * k * cos(phase) * kTrains[i].xy;
    }
    world.y += h;
    vWorld = world.xyz;
    vNormal = normalize(vec3(-slope.x, 1.0, -slope.y));
    gl_Position = uViewProjection * world;
}
)";

// With uShore 2, a point 0.5 from the nearest edge gives 0.25, smoothed to about 0.16 of the way
// to the deep tint. Grazing views raise fresnel, and with it both reflection and opacity.
const char* const kWaterFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vLocal;
uniform vec2 uSize;
uniform vec4 uShallow;
uniform vec4 uDeep;
uniform float uShore;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uSkyColor;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
    vec2 edge = uSize * 0.5 - abs(vLocal);
    float depth = clamp(min(edge.x, edge.y) / max(uShore, 0.01), 0.0, 1.0);
    depth = depth * depth * (3.0 - 2.0 * depth);
    vec4 tint = mix(uShallow, uDeep, depth);
    vec3 n = normalize(vNormal);
    vec3 toEye = uCameraPosition - vWorld;
    float distance = length(toEye);
    vec3 v = toEye / max(distance, 1e-4);
    vec3 l = -uLightDirection;
    float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
    float diffuse = max(dot(n, l), 0.0);
    vec3 colour = tint.rgb * (uAmbient + uLightColor * diffuse * 0.6);
    colour = mix(colour, uSkyColor, fresnel * 0.8);
    vec3 halfway = normalize(l + v);
    colour += uLightColor * pow(max(dot(n, halfway), 0.0), 180.0) * 1.5;
    float alpha = clamp(tint.a + fresnel * 0.5, 0.0, 1.0);
    float d = distance * uFogDensity;
    float fog = clamp(1.0 - exp(-d * d), 0.0, 1.0);
    fragColor = vec4(mix(colour, uFogColor, fog), alpha);
}
)";

}  // namespace Engine
