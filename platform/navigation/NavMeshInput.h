// What a navigation mesh is built from: world-space triangles, the links across gaps, and the
// build sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace Engine {

struct NavMeshInput {
    /// Version of the build recipe; bumping it makes every baked mesh stale.
    static constexpr uint64_t kRecipeVersion = 2;
    /// A solid shape (box, sphere, capsule): its triangles are only its surface, so the
    /// ground inside it is cut out of the mesh by its outline seen from above (a convex
    /// polygon, x and z per corner) between its lowest and highest points.
    struct Solid {
        std::vector<Vec2> outline;
        float minY;
        float maxY;
    };
    struct Link {
        Vec3 start;
        Vec3 end;
        float radius;
        bool bidirectional;
    };
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float maxSlope = 45.0f;
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> triangles;   // three vertex indices per triangle
    std::vector<Link> links;
    std::vector<Solid> solids;

    /// Appends one triangle.
    void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
    /// Adds a solid whose surface is the vertices from `firstVertex` on (their convex outline
    /// from above).
    void AddSolid(size_t firstVertex);
    size_t TriangleCount() const { return triangles.size() / 3; }
    /// A 64-bit hash of every triangle and setting above (FNV-1a over the exact bits). Baked
    /// meshes are keyed by the cheaper `NavigationSystem::InputKey`, which describes the
    /// colliders instead of hashing their triangles.
    uint64_t Hash() const;
};

}  // namespace Engine
