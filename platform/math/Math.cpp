/*
 * Scalar, vector and quaternion helpers written as free functions without shared state; the two
 * SmoothDamp forms alone carry something between calls, through the caller's velocity. Angles are
 * degrees at the interface and radians inside. Interpolators without the Unclamped suffix limit t
 * to 0..1 and then use the same formula, while the Unclamped ones extrapolate. Several functions
 * test for zero-length or nearly parallel input first, because the normalising or dividing that
 * follows would otherwise yield NaN.
 */
#include "platform/math/Math.h"

#include <glm/gtx/quaternion.hpp>

#include <algorithm>

namespace Engine {

// An empty range gives 0 instead of dividing by zero. Reversed ranges work too: a 20, b 10, v 15
// gives -5 / -10 = 0.5.
float InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// The floor makes negatives wrap upwards: -30 with length 360 gives 330. Rounding can make a tiny
// negative v return `length` itself, so callers needing a half-open range must handle that.
float Repeat(float v, float length) {
    return Clamp(v - std::floor(v / length) * length, 0.0f, length);
}

// Signed shortest turn, above -180 and up to 180: from 350 to 10 gives 20, from 10 to 350 gives
// 340 and then -20.
float DeltaAngle(float from, float to) {
    float d = Repeat(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

// Critically damped spring step. The caller must keep `velocity` between calls, as it holds the
// motion's state.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Polynomial approximation of exp(-x), which stays between 0 and 1 even for a long dt, so the
    // step remains stable.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float original = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the distance the spring sees is what bounds the speed; `original` keeps the real
    // target for the overshoot test.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Having reached or passed the real target, snap to it and stop. The dt test avoids 0 / 0.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = dt > 0.0f ? (out - original) / dt : 0.0f;
    }
    return out;
}

Vec3 ClampLength(const Vec3& v, float maxLength) {
    const float sq = SqrLength(v);
    if (sq > maxLength * maxLength) return v * (maxLength / std::sqrt(sq));
    return v;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float dist = Length(d);
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

// Dividing by the squared length lets onNormal have any length. A near-zero one gives zero, so
// ProjectOnPlane then returns v unchanged.
Vec3 Project(const Vec3& v, const Vec3& onNormal) {
    const float sq = SqrLength(onNormal);
    if (sq < kZeroSqr) return Vec3(0.0f);
    return onNormal * (Dot(v, onNormal) / sq);
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    return v - Project(v, planeNormal);
}

// `normal` must have unit length, as nothing here divides by it.
Vec3 Reflect(const Vec3& v, const Vec3& normal) {
    return v - 2.0f * Dot(v, normal) * normal;
}

float Angle(const Vec3& a, const Vec3& b) {
    const float denom = std::sqrt(SqrLength(a) * SqrLength(b));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    return std::acos(Clamp(Dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    const float a = Angle(from, to);
    return Dot(axis, Cross(from, to)) < 0.0f ? -a : a;
}

// Direction and length are blended separately: halfway from (2,0,0) to (0,4,0) lies at 45 degrees
// with length 3.
Vec3 SlerpUnclamped(const Vec3& a, const Vec3& b, float t) {
    const float la = Length(a), lb = Length(b);
    const float len = LerpUnclamped(la, lb, t);
    if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
    const Vec3 da = a / la, db = b / lb;
    const float cosAngle = Clamp(Dot(da, db), -1.0f, 1.0f);
    const float angle = std::acos(cosAngle);
    if (angle < 1e-5f) return LerpUnclamped(a, b, t);
    Vec3 axis = Cross(da, db);
    if (SqrLength(axis) < 1e-12f) {
        // Opposite directions: turn through any axis perpendicular to a.
        axis = Cross(da, std::fabs(da.x) < 0.9f ? Axis::Right : Axis::Up);
    }
    const Quat q = glm::angleAxis(angle * t, glm::normalize(axis));
    return (q * da) * len;
}

Vec3 Slerp(const Vec3& a, const Vec3& b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = ClampLength(current - target, maxSpeed * smoothTime);
    const Vec3 original = target;
    const Vec3 goal = current - change;
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    Vec3 out = goal + (change + temp) * e;
    // A positive dot product means the step went beyond the target along the line of approach.
    if (Dot(original - current, out - original) > 0.0f) {
        out = original;
        velocity = dt > 0.0f ? (out - original) / dt : Vec3(0.0f);
    }
    return out;
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    const Vec3 n = Normalized(axis);
    if (IsZero(n)) return Identity();
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

// The rightmost factor acts first: roll about z, then pitch about x, then yaw about y. EulerAngles
// depends on this order.
Quat Euler(float x, float y, float z) {
    return AngleAxis(y, Axis::Up) * AngleAxis(x, Axis::Right) * AngleAxis(z, Axis::Forward);
}

Vec3 EulerAngles(const Quat& qIn) {
    // q = Ry * Rx * Rz, whose matrix has m[2][1] (row 1, column 2) = -sin(x).
    const glm::mat3 m = glm::mat3_cast(Normalized(qIn));
    // glm is column-major: m[col][row].
    const float sx = Clamp(-m[2][1], -1.0f, 1.0f);
    float x, y, z;
    if (std::fabs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        x = sx > 0 ? kPi / 2 : -kPi / 2;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float radians) {
        float d = Repeat(radians * kRad2Deg, 360.0f);
        // Repeat may return exactly 360, which is folded to 0. A pitch of -30 comes out as 330.
        return d >= 360.0f ? 0.0f : d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Quat LookRotation(const Vec3& direction, const Vec3& up) {
    if (IsZero(direction)) return Identity();
    const Vec3 f = glm::normalize(direction);
    Vec3 r = Cross(up, f);
    if (SqrLength(r) < 1e-12f) {
        // Looking straight along up: any right axis will do, keep it stable.
        r = Cross(std::fabs(f.y) < 0.999f ? Axis::Up : Axis::Forward, f);
        if (std::fabs(f.y) >= 0.999f) r = Cross(Axis::Forward, f) * -1.0f;
    }
    r = glm::normalize(r);
    const Vec3 u = Cross(f, r);
    // The columns are the rotated right, up and forward axes, so r, u and f must be orthonormal
    // here.
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = Normalized(from), b = Normalized(to);
    if (IsZero(a) || IsZero(b)) return Identity();
    return glm::rotation(a, b);
}

Quat LerpUnclamped(const Quat& a, const Quat& b, float t) {
    // Blend along the shorter arc, then normalise.
    const float sign = glm::dot(a, b) < 0.0f ? -1.0f : 1.0f;
    Quat r = Quat(a.w + (sign * b.w - a.w) * t, a.x + (sign * b.x - a.x) * t,
                  a.y + (sign * b.y - a.y) * t, a.z + (sign * b.z - a.z) * t);
    return Normalized(r);
}

Quat Lerp(const Quat& a, const Quat& b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

Quat SlerpUnclamped(const Quat& a, const Quat& b, float t) {
    Quat bb = b;
    float cosTheta = glm::dot(a, b);
    // q and -q are the same rotation; flipping one takes the shorter way round.
    if (cosTheta < 0.0f) {
        bb = -b;
        cosTheta = -cosTheta;
    }
    // For nearly equal rotations sin(theta) approaches 0 and the weights below lose precision, so
    // a normalised lerp takes over.
    if (cosTheta > 0.9995f) return LerpUnclamped(a, bb, t);
    const float theta = std::acos(Clamp(cosTheta, -1.0f, 1.0f));
    const float s = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    return Normalized(Quat(a.w * wa + bb.w * wb, a.x * wa + bb.x * wb, a.y * wa + bb.y * wb,
                           a.z * wa + bb.z * wb));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

float Angle(const Quat& a, const Quat& b) {
    const float d = std::fabs(glm::dot(Normalized(a), Normalized(b)));
    // The dot product is the cosine of half the angle, hence the doubling. Differences below about
    // 0.16 degrees count as 0, which makes RotateTowards land on its goal.
    return d > 0.999999f ? 0.0f : 2.0f * std::acos(Clamp(d, 0.0f, 1.0f)) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees to go and maxDegrees 30, t is 1/3; the cap at 1 prevents overshoot.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the columns applies the scale before the rotation, and the translation last.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t, 1.0f);
    return m;
}

}  // namespace Engine
