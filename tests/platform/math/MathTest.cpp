/*
 * Pins down the conventions of the math library: which way positive angles turn, the order in
 * which Euler angles apply, which blends clamp their factor, and what zero or opposite vectors
 * give. Rotations are mostly judged by the vectors they turn or the angle between them, because
 * one rotation can be written in several ways. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/math/Math.h"

using namespace Engine;

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, AxesAndTurnDirections) {
    ExpectNear(Cross(Axis::Up, Axis::Forward), Axis::Right);
    // A positive turn about Y takes forward toward +X.
    const Vec3 yawed = AngleAxis(90, Axis::Up) * Axis::Forward;
    ExpectNear(yawed, Axis::Right);
    // A positive turn about X tilts forward downward.
    const Vec3 pitched = AngleAxis(30, Axis::Right) * Axis::Forward;
    // Thirty degrees gives y = -sin 30 = -0.5 and z = cos 30 = 0.866, so the bounds sit just
    // inside those values.
    EXPECT_LT(pitched.y, -0.49f);
    EXPECT_GT(pitched.z, 0.86f);
}

TEST(Math, EulerAppliesZThenXThenY) {
    const Quat q = Euler(30, 40, 50);
    // The rightmost factor acts on the vector first: 50 about Z, then 30 about X, then 40 about Y.
    const Quat manual =
        AngleAxis(40, Axis::Up) * AngleAxis(30, Axis::Right) * AngleAxis(50, Axis::Forward);
    ExpectNear(q * Vec3(1, 2, 3), manual * Vec3(1, 2, 3));

    struct Case {
        Vec3 e;
    };
    for (const Case& c :
         {Case{{10, 20, 30}}, Case{{0, 270, 0}}, Case{{350, 5, 0}}, Case{{45, 0, 120}}}) {
        // Different angle triples can mean the same turn, so the round trip compares rotated
        // vectors instead of the angles.
        const Vec3 back = EulerAngles(Euler(c.e));
        ExpectNear(Euler(back) * Vec3(0.3f, -1, 2), Euler(c.e) * Vec3(0.3f, -1, 2), 1e-4f);
        EXPECT_GE(back.x, 0.0f);
        EXPECT_LT(back.y, 360.0f);
    }
    ExpectNear(EulerAngles(Euler(0, 270, 0)), {0, 270, 0}, 1e-3f);
}

TEST(Math, LerpClampedAndUnclamped) {
    EXPECT_FLOAT_EQ(Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_FLOAT_EQ(Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_FLOAT_EQ(LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
    ExpectNear(Lerp(Vec3(0), Vec3(2, 4, 6), 2.0f), {2, 4, 6});
    ExpectNear(LerpUnclamped(Vec3(0), Vec3(2, 4, 6), -0.5f), {-1, -2, -3});
}

TEST(Math, RotationBlendIsClampedNlerp) {
    const Quat a = Identity(), b = AngleAxis(90, Axis::Up);
    const Quat half = Lerp(a, b, 0.5f);
    // Blending the components alone would give length cos 22.5 = 0.924 here, so length 1 shows
    // that the result is normalised again.
    EXPECT_NEAR(glm::length(half), 1.0f, 1e-6f);
    EXPECT_NEAR(Angle(a, half), 45.0f, 1e-3f);
    EXPECT_NEAR(Angle(Lerp(a, b, 3.0f), b), 0.0f, 1e-3f);
    EXPECT_NEAR(Angle(SlerpUnclamped(a, AngleAxis(40, Axis::Up), 1.5f), AngleAxis(60, Axis::Up)),
                0.0f, 1e-2f);
    EXPECT_NEAR(Angle(Slerp(a, AngleAxis(40, Axis::Up), 1.5f), AngleAxis(40, Axis::Up)), 0.0f,
                1e-2f);
}

TEST(Math, VectorSlerpTurnsDirectionAndBlendsLength) {
    const Vec3 mid = Slerp(Vec3(2, 0, 0), Vec3(0, 0, 4), 0.5f);
    EXPECT_NEAR(Length(mid), 3.0f, 1e-5f);
    EXPECT_NEAR(Angle(mid, Vec3(1, 0, 0)), 45.0f, 1e-3f);
    ExpectNear(Slerp(Vec3(2, 0, 0), Vec3(0, 0, 4), 2.0f), {0, 0, 4}, 1e-4f);
    // Length goes on past the end: 2 + 2 * (4 - 2) = 6.
    EXPECT_NEAR(Length(SlerpUnclamped(Vec3(2, 0, 0), Vec3(0, 0, 4), 2.0f)), 6.0f, 1e-4f);
}

TEST(Math, LookAndFromToRotations) {
    const Vec3 dir = Normalized(Vec3(1, -1, 2));
    ExpectNear(LookRotation(dir) * Axis::Forward, dir);
    // Up stays in the plane of world up and the direction.
    EXPECT_NEAR(Dot(LookRotation(dir) * Axis::Right, Axis::Up), 0.0f, 1e-5f);
    // Looking straight up is parallel to world up, so the usual cross product for the right axis
    // vanishes.
    ExpectNear(LookRotation(Vec3(0, 1, 0)) * Axis::Forward, {0, 1, 0});
    EXPECT_EQ(LookRotation(Vec3(0)), Identity());
    ExpectNear(FromToRotation(Axis::Right, Axis::Up) * Axis::Right, Axis::Up);
    // Opposite vectors leave the turning axis open, so just the turned vector is checked.
    ExpectNear(FromToRotation(Axis::Forward, -Axis::Forward) * Axis::Forward, -Axis::Forward);
}

TEST(Math, RawQuaternionsAndProductsAreNotNormalised) {
    const Quat q = QuatXYZW(0, 0, 0, 2);
    EXPECT_FLOAT_EQ(q.w, 2.0f);
    const Quat p = q * q;
    EXPECT_FLOAT_EQ(p.w, 4.0f);
    const Quat r = QuatXYZW(1, 2, 3, 4);
    EXPECT_FLOAT_EQ(r.x, 1);
    EXPECT_FLOAT_EQ(r.y, 2);
    EXPECT_FLOAT_EQ(r.z, 3);
    EXPECT_FLOAT_EQ(r.w, 4);
}

TEST(Math, ZeroThreshold) {
    EXPECT_TRUE(IsZero(Vec3(0)));
    EXPECT_TRUE(IsZero(Vec3(9e-6f, 0, 0)));     // squared 8.1e-11
    EXPECT_FALSE(IsZero(Vec3(1.1e-5f, 0, 0)));  // squared 1.21e-10
    // Below the threshold the result is zero, not a tiny vector blown up to length 1.
    EXPECT_EQ(Normalized(Vec3(1e-7f, 0, 0)), Vec3(0));
}

TEST(Math, ScalarHelpers) {
    EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(MoveTowards(0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(MoveTowards(0.9f, 1.0f, 0.25f), 1.0f);
    EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
    // An empty range would divide by zero and gives 0 instead.
    EXPECT_FLOAT_EQ(InverseLerp(2, 2, 3), 0.0f);
    EXPECT_FLOAT_EQ(Repeat(-1, 360), 359);
    EXPECT_NEAR(SignedAngle(Axis::Forward, Axis::Right, Axis::Up), 90.0f, 1e-4f);
    EXPECT_NEAR(SignedAngle(Axis::Forward, -Axis::Right, Axis::Up), -90.0f, 1e-4f);
}

}  // namespace
