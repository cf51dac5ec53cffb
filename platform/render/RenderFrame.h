// What the renderer gathers from the scene for one frame and hands to the graphics backend:
// the view, the light, mesh instances grouped by shape, particle billboards and debug lines.
// Plain data, reused from frame to frame so that gathering allocates nothing once warm.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/DebugLines.h"
#include "platform/render/Environment.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/SurfaceMesh.h"

namespace Engine {

/// Texels along each side of the shadow map.
inline constexpr int kShadowMapSize = 2048;

/// One mesh to draw, laid out as the backend's per-instance vertex data.
struct MeshInstance {
    Mat4 model;          // mesh space to world space
    Vec4 normal[3];      // columns of the normal matrix (inverse transpose of the model's 3x3)
    Color color;         // base colour
    Color patternColor;  // second colour of the pattern
    Vec4 params;         // x pattern (SurfacePattern), y cells per metre, z receive shadows,
                         // w unlit
    Vec4 scale;          // xyz world size of the mesh's unit axes (for the pattern)
};

/// One surface mesh to draw, in view, into the shadow map or both.
struct SurfaceInstance {
    std::shared_ptr<const SurfaceMesh> mesh;
    MeshInstance instance;
    bool inView = false;
    bool inShadow = false;
};

/// One water surface: its placement, extent, tint and waves (WaterSurface).
struct WaterInstance {
    Mat4 model;  // the surface's object space to world space (its XZ plane is the rest level)
    Vec2 size;
    Color shallow, deep;
    float shoreWidth, waveHeight, waveLength, waveSpeed;
    float time;  // game time, seconds
};

/// One particle billboard.
struct ParticleInstance {
    Vec4 positionSize;  // xyz world position, w width in metres
    Color color;
};

struct RenderFrame {
    int width = 1280, height = 720;  // drawable size in pixels
    bool hasCamera = false;
    Mat4 view{1.0f}, projection{1.0f};
    Vec3 cameraPosition{0.0f}, cameraForward{0, 0, 1}, cameraRight{1, 0, 0}, cameraUp{0, 1, 0};
    float farPlane = 500.0f;

    Vec3 lightDirection = Normalized(Vec3(-0.4f, -1.0f, 0.35f));  // the way the light travels
    Color lightColor{1, 0.96f, 0.88f, 1};
    float lightIntensity = 1.0f;
    Color ambientColor{0.55f, 0.62f, 0.72f, 1};
    float ambientIntensity = 0.6f;
    bool shadows = true;
    float shadowStrength = 0.75f;
    float shadowDistance = 40.0f;
    Mat4 lightViewProjection{1.0f};
    float shadowTexelMetres = 0.0f;    // the width one shadow-map texel covers
    float shadowDepthPerMetre = 0.0f;  // shadow-map depth (0..1) per metre along the light

    Environment environment;

    /// Per shape: the instances inside the camera's view, drawn in the main pass...
    std::array<std::vector<MeshInstance>, kPrimitiveShapeCount> meshes;
    /// ...and the shadow casters inside the light's box, drawn into the shadow map (a caster
    /// out of view can still throw its shadow into it): their model matrices only, all the
    /// depth pass reads.
    std::array<std::vector<Mat4>, kPrimitiveShapeCount> casters;
    size_t culled = 0;                                // enabled renderers left out of the main pass
    std::vector<SurfaceInstance> surfaces;            // surface meshes in view or casting
    std::vector<WaterInstance> waters;                // blended over the meshes
    std::vector<ParticleInstance> particles;          // alpha blended
    std::vector<ParticleInstance> additiveParticles;  // added light
    const std::vector<DebugLines::Line>* lines = nullptr;  // null: overlay off

    /// Empties the lists, keeping their storage.
    void Clear() {
        for (auto& m : meshes) m.clear();
        for (auto& c : casters) c.clear();
        culled = 0;
        surfaces.clear();
        waters.clear();
        particles.clear();
        additiveParticles.clear();
        lines = nullptr;
        hasCamera = false;
    }
    size_t MeshCount() const {
        size_t n = 0;
        for (const auto& m : meshes) n += m.size();
        for (const SurfaceInstance& s : surfaces) n += s.inView ? 1 : 0;
        return n;
    }
    size_t CasterCount() const {
        size_t n = 0;
        for (const auto& c : casters) n += c.size();
        for (const SurfaceInstance& s : surfaces) n += s.inShadow ? 1 : 0;
        return n;
    }
};

}  // namespace Engine
