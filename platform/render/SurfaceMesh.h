// A triangle mesh of its own (terrain, generated ground) with the look it is drawn with.
// Shared by reference between the component that built it and the renderer, so the graphics
// side can keep its buffers for as long as the mesh lives.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"

namespace Engine {

struct SurfaceMesh {
    std::vector<MeshVertex> vertices;  // in the owner's object space
    std::vector<uint32_t> indices;     // three per triangle, counter-clockwise from outside
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

/// The material of a surface, as a mesh renderer's: colour, pattern and shadow switches.
struct SurfaceLook {
    Color color{0.8f, 0.8f, 0.8f, 1.0f};
    SurfacePattern pattern = SurfacePattern::None;
    Color patternColor{0.5f, 0.5f, 0.5f, 1.0f};
    float patternScale = 1.0f;
    bool castShadows = true;
    bool receiveShadows = true;
};

}  // namespace Engine
