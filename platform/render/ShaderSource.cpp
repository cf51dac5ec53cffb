/*
 * Holds the GLSL text of the renderer's programs, takes in the water pair from WaterShader, and
 * lists them in one table that ShaderPrograms returns; ShaderText then puts the version header in
 * front of a body. Within a pair the fragment inputs must match the vertex outputs in name and
 * type, or the program does not link. Attribute locations are fixed in the text, so the vertex
 * buffers must be laid out to fit them; the mesh and shadow stages read the position and model
 * matrix at the same ones (0 and 3 to 6). Light directions point the way the light travels, hence
 * the negations.
 */
#include "platform/render/ShaderSource.h"

#include "platform/render/WaterShader.h"

namespace Engine {
namespace {

// ---- lit meshes ---------------------------------------------------------------------------
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iNormal0;
layout(location = 8) in vec4 iNormal1;
layout(location = 9) in vec4 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iPatternColor;
layout(location = 12) in vec4 iParams;
layout(location = 13) in vec4 iScale;

uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec3 uLightDirection;
uniform float uShadowNormalOffset;

out vec3 vWorld;
out vec3 vNormal;
out vec3 vPattern;
out vec3 vPatternNormal;
out vec4 vColor;
out vec4 vPatternColor;
flat out vec4 vParams;
out vec4 vLight;

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iNormal0.xyz, iNormal1.xyz, iNormal2.xyz) * aNormal;
    vPattern = aPosition * iScale.xyz;
    vPatternNormal = aNormal;
    vColor = iColor;
    vPatternColor = iPatternColor;
    vParams = iParams;
    // The shadow map is looked up off the surface along its normal, the more the more the
    // surface slants from the light (where one texel spans the most depth).
    vec3 n = normalize(vNormal);
    float facing = clamp(dot(n, -uLightDirection), 0.0, 1.0);
    float slant = sqrt(1.0 - facing * facing);
    vLight = uLightViewProjection * vec4(world.xyz + n * (uShadowNormalOffset * slant), 1.0);
    gl_Position = uViewProjection * world;
}
)";

// vParams carries the pattern kind, its scale, the shadow switch and, in w, an unlit switch that
// returns before light, shadow and fog. The checker picks the plane facing the normal's largest
// component and adds the cell numbers: q = (1.2, 0.4) gives 1 + 0, odd, so the pattern colour
// shows. Its 0.001 keeps a face lying exactly on a cell border from flickering between two cells.
// The noise weights sum to 1, which keeps the mix in range. ShadowLight averages nine comparisons,
// so six lit ones give 0.67; points outside the map count as lit.
const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vPattern;
in vec3 vPatternNormal;
in vec4 vColor;
in vec4 vPatternColor;
flat in vec4 vParams;
in vec4 vLight;

uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform float uShadowBias;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;

out vec4 fragColor;

float Hash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.1, 0.2, 0.3));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

float ValueNoise(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(Hash(i), Hash(i + vec3(1, 0, 0)), f.x),
                   mix(Hash(i + vec3(0, 1, 0)), Hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(Hash(i + vec3(0, 0, 1)), Hash(i + vec3(1, 0, 1)), f.x),
                   mix(Hash(i + vec3(0, 1, 1)), Hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}

// How much of the pattern colour shows at this point (0 = base colour only).
float Pattern() {
    int kind = int(vParams.x + 0.5);
    vec3 p = vPattern * vParams.y;
    if (kind == 1) {
        vec3 a = abs(vPatternNormal);
        vec2 q = a.y >= a.x && a.y >= a.z ? p.xz : (a.x >= a.z ? p.zy : p.xy);
        return mod(floor(q.x + 0.001) + floor(q.y + 0.001), 2.0);
    }
    if (kind == 2) return ValueNoise(p * 2.0) * 0.65 + ValueNoise(p * 5.0) * 0.35;
    if (kind == 3) return step(0.5, fract((p.x + p.y) * 0.5));
    return 0.0;
}

float ShadowLight() {
    if (uShadows == 0 || vParams.z < 0.5) return 1.0;
    vec3 s = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += texture(uShadowMap, vec3(s.xy + vec2(float(x), float(y)) * uShadowTexel,
                                            s.z - uShadowBias));
    return lit / 9.0;
}

void main() {
    vec3 base = mix(vColor.rgb, vPatternColor.rgb, Pattern());
    if (vParams.w > 0.5) {
        fragColor = vec4(base, 1.0);
        return;
    }
    vec3 n = normalize(vNormal);
    float direct = max(dot(n, -uLightDirection), 0.0);
    direct *= 1.0 - uShadowStrength * (1.0 - ShadowLight());
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 lit = base * (ambient + uLightColor * direct);
    float d = length(vWorld - uCameraPosition) * uFogDensity;
    float fog = 1.0 - exp(-d * d);
    fragColor = vec4(mix(lit, uFogColor, clamp(fog, 0.0, 1.0)), 1.0);
}
)";

// ---- shadow depth -------------------------------------------------------------------------
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * mat4(iModel0, iModel1, iModel2, iModel3) *
                  vec4(aPosition, 1.0);
}
)";

// The colour is a constant because only the depth varies here, and that comes from the gl_Position
// of the vertex stage. Nothing is discarded, so each triangle casts a solid shadow.
const char* kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// ---- sky ----------------------------------------------------------------------------------
const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    // One triangle covering the screen, made from the vertex number alone.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.999, 1.0);
}
)";

// Each pixel's view ray is found by taking its point on the far plane back to world space,
// dividing by w and subtracting the camera position. Both halves of the gradient start from
// uSkyHorizon at dir.y = 0, so no seam shows there; below it the ground colour is complete from
// dir.y = -0.25 down. The sun term is clamped at zero since pow is undefined for a negative base.
// Its high power makes the small disc and its low one the wide glow.
const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSunColor;
uniform float uSunGlow;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
    vec3 sky = dir.y >= 0.0 ? mix(uSkyHorizon, uSkyTop, pow(dir.y, 0.6))
                            : mix(uSkyHorizon, uSkyGround, pow(min(-dir.y * 4.0, 1.0), 0.7));
    float sun = max(dot(dir, -uLightDirection), 0.0);
    sky += uSunColor * uSunGlow * (pow(sun, 900.0) * 1.5 + pow(sun, 12.0) * 0.18);
    fragColor = vec4(sky, 1.0);
}
)";

// ---- particles ----------------------------------------------------------------------------
const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPosition;
out vec2 vCorner;
out vec4 vColor;
out float vDistance;
void main() {
    vec3 world = iPositionSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) *
                                         iPositionSize.w;
    vCorner = aCorner;
    vColor = iColor;
    vDistance = length(world - uCameraPosition);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Opacity falls off as 1 - r * r, with r = 1 at a distance of 0.5 from the centre: at 0.25 r is
// 0.5 and three quarters of the alpha remain. Nearly invisible pixels are discarded. Additive
// particles have their alpha multiplied into the colour and fade to black in fog, because adding
// black changes nothing; blended ones take on the fog colour and keep their alpha. The blend mode
// set for the draw must therefore agree with uAdditive.
const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in float vDistance;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uAdditive;
out vec4 fragColor;
void main() {
    float r = length(vCorner) * 2.0;
    float a = vColor.a * clamp(1.0 - r * r, 0.0, 1.0);
    if (a <= 0.002) discard;
    float d = vDistance * uFogDensity;
    float fog = clamp(1.0 - exp(-d * d), 0.0, 1.0);
    if (uAdditive == 1) fragColor = vec4(vColor.rgb * a * (1.0 - fog), 1.0);
    else fragColor = vec4(mix(vColor.rgb, uFogColor, fog), a);
}
)";

// ---- debug lines --------------------------------------------------------------------------
const char* kLineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Lines take neither light nor fog, so their colours stay readable at any distance.
const char* kLineFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// ---- overlay quads ------------------------------------------------------------------------
const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPixel;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPixel.x / uScreen.x * 2.0 - 1.0, 1.0 - aPixel.y / uScreen.y * 2.0, 0.0,
                       1.0);
}
)";

// The texel multiplies the vertex colour, alpha included, so a plain coloured quad needs a white,
// opaque texel under it.
const char* kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// Each row is name, vertex body, fragment body; swapping the two bodies would still compile as
// C++. The water pointers come from another file but are initialised from string literals, so they
// are set before this table is filled at start-up.
const ShaderProgramSource kPrograms[] = {
    {"mesh", kMeshVertex, kMeshFragment},    {"shadow", kShadowVertex, kShadowFragment},
    {"sky", kSkyVertex, kSkyFragment},       {"particle", kParticleVertex, kParticleFragment},
    {"line", kLineVertex, kLineFragment},    {"overlay", kOverlayVertex, kOverlayFragment},
    {"water", kWaterVertex, kWaterFragment},
};

}  // namespace

// Overwrites `count` with the table's length, worked out from the array so that a new row is
// counted by itself. The caller gets a pointer to static data and must not free it.
const ShaderProgramSource* ShaderPrograms(int& count) {
    count = static_cast<int>(sizeof(kPrograms) / sizeof(kPrograms[0]));
    return kPrograms;
}

std::string ShaderText(const char* body, ShaderDialect dialect) {
    // GLSL ES gives fragment shaders no default precision for floats, and none to either stage for
    // sampler2DShadow, so the mobile header must state them. Stating highp for both stages also
    // keeps uniforms declared in both, such as uLightDirection, equal in precision, which linking
    // requires.
    std::string text = dialect == ShaderDialect::Desktop
                           ? "#version 330 core\n"
                           : "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                             "precision highp sampler2DShadow;\n";
    return text + body;
}

}  // namespace Engine
