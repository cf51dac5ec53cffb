// The six planes of a view volume, taken from its view-projection matrix (OpenGL clip space)
// and normalised so that distances are in metres, with sphere tests for culling: one sphere
// against all planes, or four spheres at a time from arrays of centres and radii.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/math/Math.h"

namespace Engine {

class Frustum {
public:
    Frustum() = default;
    explicit Frustum(const Mat4& viewProjection);

    /// Left, right, bottom, top, near, far; each faces into the volume (a*x + b*y + c*z + d
    /// is the signed distance of a point, positive inside).
    const Vec4& Plane(int i) const { return planes_[i]; }

    /// True unless the sphere lies wholly outside one plane.
    bool Touches(const Vec3& centre, float radius) const;

    /// For spheres i in [0, count): bit `bit` of out[i] is set when the sphere touches the
    /// volume (the same answer as Touches), other bits are kept. The arrays must hold `count`
    /// rounded up to a multiple of four entries (the extra ones are read, their bits written).
    void TouchesEach(const float* x, const float* y, const float* z, const float* radius,
                     size_t count, uint8_t bit, uint8_t* out) const;

private:
    Vec4 planes_[6]{};
};

}  // namespace Engine
