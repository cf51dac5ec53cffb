// Exact sweeps of a sphere (a ray when the radius is 0) against spheres, capsules, triangles
// and height fields, in the shape's own frame with its scale already applied. Internal to the
// physics module. A shape the sphere already overlaps where it starts is passed through, as
// every query of the layer does.
#pragma once

#include "platform/math/Math.h"
#include "platform/physics/SurfaceClosestPoint.h"

namespace Engine::PhysicsDetail {

/// The point of segment ab closest to p.
Vec3 ClosestOnSegment(const Vec3& p, const Vec3& a, const Vec3& b);

/// Entry distance of a ray (unit d) into a sphere; false when it misses, starts inside or the
/// sphere lies behind.
bool RaySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, float& t);

/// Entry distance of a ray (unit d) into the capsule around segment pa-pb; false when it
/// misses, starts inside or the capsule lies behind. Worked out in double precision, so that
/// a ray that grazes the capsule is answered as exactly as one that meets it square on.
bool RayCapsule(const Vec3& o, const Vec3& d, const Vec3& pa, const Vec3& pb, float r, float& t);

/// Where a swept sphere first touches a surface: the distance along the cast, the point it
/// touches and the surface's normal there (facing the sphere).
struct SweepHit {
    float t = 0.0f;
    Vec3 point{0.0f}, normal{0.0f};
};

/// A sphere of radius r (0: a ray) swept from o along unit d against triangle abc, both
/// sides; true and `hit` for a touch before `tmax`.
bool SweepSphereTriangle(const Vec3& o, const Vec3& d, float r, const Vec3& a, const Vec3& b,
                         const Vec3& c, float tmax, SweepHit& hit);

/// The same against a height field's surface: only the squares the swept sphere passes over
/// are tested, row by row. Its squares are split as ClosestOnHeightGrid says; a grid drawn
/// mirrored (a cell size or height scale that is not positive) is met nowhere.
bool SweepSphereHeightGrid(const Vec3& o, const Vec3& d, float r, float tmax,
                           const HeightGrid& grid, SweepHit& hit);

}  // namespace Engine::PhysicsDetail
