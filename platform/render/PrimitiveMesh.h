// Procedural low-poly meshes: flat-shaded triangle lists (three vertices per triangle, each
// with the face normal) for the primitive shapes a mesh renderer can show.
#pragma once

#include <vector>

#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace Engine {

/// The primitive shapes, each of unit size and centred on the origin: box 1 x 1 x 1; sphere of
/// diameter 1; capsule and cylinder of diameter 1 and height 2 along Y; cone of base diameter 1
/// and height 1, tip up; plane 1 x 1 on XZ facing up; wedge 1 x 1 x 1 whose top slopes from
/// the back edge (z = -0.5, full height) down to the front edge (z = +0.5).
SW_ENUM(PrimitiveShape, Box, Sphere, Capsule, Cylinder, Cone, Plane, Wedge)

inline constexpr int kPrimitiveShapeCount = 7;

/// Radius of the smallest sphere about the origin around the unit shape (0 for an unknown
/// value), for culling.
float PrimitiveBoundingRadius(PrimitiveShape shape);

/// One vertex: position and normal in mesh space, texture coordinates 0..1 per face.
struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

/// A triangle list with its bounds.
struct PrimitiveMesh {
    std::vector<MeshVertex> vertices;  // three per triangle, counter-clockwise from outside
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};

    /// Builds the mesh of a shape.
    static PrimitiveMesh Build(PrimitiveShape shape);
};

}  // namespace Engine
