// Exact closest points on triangle surfaces (mesh and height-field colliders), in the
// collider's own frame with its scale already applied. Internal to the physics module.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace Engine::PhysicsDetail {

/// The point of triangle abc closest to p.
Vec3 ClosestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);

/// The point of a triangle mesh closest to p; vertices are multiplied by `scale` first.
/// Returns p for a mesh without triangles.
Vec3 ClosestOnMesh(const Vec3& p, const std::vector<Vec3>& vertices,
                   const std::vector<uint32_t>& indices, const Vec3& scale);

/// A height field laid out as the physics world builds it: sample (i, j) sits at
/// x = (i - (columns - 1) / 2) * cellX, z = (j - (rows - 1) / 2) * cellZ and
/// y = height * scaleY - offsetY; each square is split along its (i + 1, j)-(i, j + 1)
/// diagonal.
struct HeightGrid {
    const float* heights = nullptr;
    int columns = 0, rows = 0;
    float cellX = 1.0f, cellZ = 1.0f, scaleY = 1.0f, offsetY = 0.0f;
};

/// The point of the height field's surface closest to p, or p itself when p lies inside the
/// ground (over the grid and below the surface). Exact: every square within the distance of
/// the first candidate is tested.
Vec3 ClosestOnHeightGrid(const Vec3& p, const HeightGrid& grid);

}  // namespace Engine::PhysicsDetail
