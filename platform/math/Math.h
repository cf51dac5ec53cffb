// Vectors, rotations and the scalar helpers every subsystem shares.
//
// Conventions (see docs/architecture.md): X right, Y up, Z forward; right = cross(up, forward);
// a positive turn about Y takes forward toward +X, a positive turn about X tilts forward
// downward; Euler angles are in degrees and applied Z first, then X, then Y.
#pragma once

#define GLM_FORCE_XYZW_ONLY
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace Engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour with components in 0..1.
struct Color {
    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1)
        : r(red), g(green), b(blue), a(alpha) {}
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
/// A vector whose squared length is below this counts as zero.
inline constexpr float kZeroSqr = 9.99999944e-11f;

namespace Axis {
inline constexpr Vec3 Right{1, 0, 0};
inline constexpr Vec3 Up{0, 1, 0};
inline constexpr Vec3 Forward{0, 0, 1};
}  // namespace Axis

// ---- scalars ------------------------------------------------------------------------------

inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
/// Where v lies between a and b, clamped to 0..1; 0 when a equals b.
float InverseLerp(float a, float b, float v);
/// Moves current toward target by at most maxDelta, without overshooting.
float MoveTowards(float current, float target, float maxDelta);
/// v wrapped into [0, length).
float Repeat(float v, float length);
/// The shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float from, float to);
/// Interpolates angles in degrees along the shortest way, factor clamped.
float LerpAngle(float a, float b, float t);
/// Critically damped spring toward target; velocity is carried between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = INFINITY);
inline float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}

// ---- vectors ------------------------------------------------------------------------------

inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}
inline Vec2 Lerp(const Vec2& a, const Vec2& b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vec2 LerpUnclamped(const Vec2& a, const Vec2& b, float t) {
    return a + (b - a) * t;
}
inline float SqrLength(const Vec3& v) {
    return glm::dot(v, v);
}
inline float Length(const Vec3& v) {
    return std::sqrt(glm::dot(v, v));
}
inline float Length(const Vec2& v) {
    return std::sqrt(glm::dot(v, v));
}
inline float Distance(const Vec3& a, const Vec3& b) {
    return Length(a - b);
}
inline bool IsZero(const Vec3& v) {
    return glm::dot(v, v) < kZeroSqr;
}
inline bool IsZero(const Vec2& v) {
    return glm::dot(v, v) < kZeroSqr;
}
inline float Dot(const Vec3& a, const Vec3& b) {
    return glm::dot(a, b);
}
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return glm::cross(a, b);
}
/// Unit vector along v, or the zero vector when v is too short to have a direction.
inline Vec3 Normalized(const Vec3& v) {
    const float len = Length(v);
    return len > 1e-5f ? v / len : Vec3(0.0f);
}
inline Vec2 Normalized(const Vec2& v) {
    const float len = Length(v);
    return len > 1e-5f ? v / len : Vec2(0.0f);
}
/// v with its length limited to maxLength.
Vec3 ClampLength(const Vec3& v, float maxLength);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
Vec3 Project(const Vec3& v, const Vec3& onNormal);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
Vec3 Reflect(const Vec3& v, const Vec3& normal);
/// Unsigned angle between two vectors in degrees (0 when either is zero).
float Angle(const Vec3& a, const Vec3& b);
/// Angle from a to b in degrees, signed by the turn about axis.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
/// Spherical interpolation of position vectors: direction turns, length interpolates.
Vec3 Slerp(const Vec3& a, const Vec3& b, float t);
Vec3 SlerpUnclamped(const Vec3& a, const Vec3& b, float t);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed = INFINITY);

// ---- rotations ----------------------------------------------------------------------------

/// A quaternion exactly as given, not normalised.
inline Quat QuatXYZW(float x, float y, float z, float w) {
    return Quat(w, x, y, z);
}
inline Quat Identity() {
    return QuatXYZW(0, 0, 0, 1);
}
/// Turn of `degrees` about `axis` (normalised here).
Quat AngleAxis(float degrees, const Vec3& axis);
/// Rotation from Euler angles in degrees: Z first, then X, then Y.
Quat Euler(float x, float y, float z);
inline Quat Euler(const Vec3& e) {
    return Euler(e.x, e.y, e.z);
}
/// Euler angles in degrees (each in [0, 360)) that Euler() turns back into q.
Vec3 EulerAngles(const Quat& q);
/// Rotation that turns the forward axis onto `direction` with `up` as up; identity for zero.
Quat LookRotation(const Vec3& direction, const Vec3& up = Axis::Up);
/// Rotation that turns direction `from` onto direction `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);
/// The rotation blend: normalised linear interpolation, factor clamped to 0..1.
Quat Lerp(const Quat& a, const Quat& b, float t);
Quat LerpUnclamped(const Quat& a, const Quat& b, float t);
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
/// Turns from toward to by at most maxDegrees.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
/// Angle between two rotations in degrees.
float Angle(const Quat& a, const Quat& b);
inline Quat Inverse(const Quat& q) {
    return glm::inverse(q);
}
/// q scaled to unit length; identity for a zero quaternion.
inline Quat Normalized(const Quat& q) {
    const float len = std::sqrt(glm::dot(q, q));
    if (len < 1e-12f) return Identity();
    return Quat(q.w / len, q.x / len, q.y / len, q.z / len);
}
inline Vec3 Rotate(const Quat& q, const Vec3& v) {
    return q * v;
}

/// Matrix of a translation, rotation and scale (applied scale, rotate, translate).
Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s);

}  // namespace Engine
