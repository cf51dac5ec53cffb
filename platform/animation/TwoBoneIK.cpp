#include "platform/animation/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// Turn about a unit axis by an angle in radians.
Quat AxisRadians(const Vec3& unitAxis, float radians) {
    const float h = radians * 0.5f;
    const float s = std::sin(h);
    return QuatXYZW(unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(h));
}

// Turn about a unit axis by the angle whose cosine and sine are given (a unit pair): the
// half-angle forms, stable both near no turn and near a half turn.
Quat HalfTurn(const Vec3& unitAxis, float cosAngle, float sinAngle) {
    const float c = std::clamp(cosAngle, -1.0f, 1.0f);
    const float ch = std::sqrt(0.5f * (1.0f + c));
    const float sh =
        c > 0.0f ? sinAngle / (2.0f * ch) : std::copysign(std::sqrt(0.5f * (1.0f - c)), sinAngle);
    return QuatXYZW(unitAxis.x * sh, unitAxis.y * sh, unitAxis.z * sh, ch);
}

// The shortest turn taking unit vector u onto unit vector v.
Quat FromToUnit(const Vec3& u, const Vec3& v) {
    const float d = Dot(u, v);
    if (d < -0.999999f) {
        Vec3 axis = Cross(Axis::Right, u);
        if (SqrLength(axis) < 1e-6f) axis = Cross(Axis::Up, u);
        return AxisRadians(glm::normalize(axis), kPi);
    }
    const Vec3 c = Cross(u, v);
    const Quat q = QuatXYZW(c.x, c.y, c.z, 1.0f + d);
    return glm::normalize(q);
}

}  // namespace

void TwoBoneIK::Solve(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& target,
                      const Vec3& hint, bool useHint, const Vec3& fallbackBend, Quat& rootDelta,
                      Quat& midDelta) {
    const Vec3 ab = b - a, bc = c - b, at = target - a;
    const float lab = Length(ab), lbc = Length(bc), lat0 = Length(at);
    rootDelta = midDelta = Identity();
    if (lab < 1e-6f || lbc < 1e-6f || lat0 < 1e-6f) return;

    // Keep the chain a hair short of straight and of folded, where the bend is undefined.
    const float eps = 1e-4f * (lab + lbc);
    const float lat = std::clamp(lat0, std::fabs(lab - lbc) + eps, lab + lbc - eps);

    // Bend plane normal: the current bend, else the hint, else the fallback direction.
    Vec3 n = Cross(ab, bc);
    if (SqrLength(n) < 1e-10f * lab * lab * lbc * lbc) {
        // Straight chain: bend so that the middle joint moves toward the hint (or fallback).
        n = Cross((useHint ? hint - a : fallbackBend), ab);
        if (SqrLength(n) < 1e-12f)
            n = Cross(ab, std::fabs(ab.y) < 0.9f * lab ? Axis::Up : Axis::Right);
    }
    n = glm::normalize(n);

    // Interior angle at the middle joint: now (B0) and as the target distance needs it (B1).
    // The turn B0 - B1 about n is built from their cosines and sines, without angles.
    const float cosB0 = std::clamp(Dot(-ab, bc) / (lab * lbc), -1.0f, 1.0f);
    const float cosB1 =
        std::clamp((lab * lab + lbc * lbc - lat * lat) / (2.0f * lab * lbc), -1.0f, 1.0f);
    const float sinB0 = std::sqrt(std::max(0.0f, 1.0f - cosB0 * cosB0));
    const float sinB1 = std::sqrt(std::max(0.0f, 1.0f - cosB1 * cosB1));
    const Quat q1 = HalfTurn(n, cosB0 * cosB1 + sinB0 * sinB1, sinB0 * cosB1 - cosB0 * sinB1);
    const Vec3 ac1 = ab + q1 * bc;

    // Swing the whole chain about the root onto the target direction.
    const Vec3 dir = at / lat0;
    Quat q2 = FromToUnit(ac1 / Length(ac1), dir);

    // Twist about the root-target axis so that the middle joint lies toward the hint.
    if (useHint) {
        const Vec3 mid = q2 * ab;
        const Vec3 pm = mid - dir * Dot(mid, dir);
        const Vec3 hv = hint - a;
        const Vec3 ph = hv - dir * Dot(hv, dir);
        if (SqrLength(pm) > 1e-10f && SqrLength(ph) > 1e-10f) {
            const Vec3 um = glm::normalize(pm), uh = glm::normalize(ph);
            const float ang = std::atan2(Dot(Cross(um, uh), dir), Dot(um, uh));
            q2 = AxisRadians(dir, ang) * q2;
        }
    }
    rootDelta = q2;
    midDelta = q2 * q1;
}

}  // namespace Engine
