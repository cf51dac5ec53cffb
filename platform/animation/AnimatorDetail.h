// Internal to the Animator's source files: constants and small quaternion helpers shared by
// its binding, state machine, pose and IK passes.
#pragma once

#include <cmath>

#include "platform/animation/HumanBone.h"
#include "platform/math/Math.h"

// The per-frame passes inline the small vector and quaternion operations they call.
#define SW_HOT [[gnu::flatten]]

namespace Engine::AnimatorDetail {

inline constexpr float kMinWeight = 1e-5f;
// Sentinel below a state's start so that events at its very first instant fire once.
inline constexpr double kEntryEpsilon = 1e-9;

// Limb chains of the four goals: root, middle, end.
inline constexpr HumanBone kChains[4][3] = {
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot},
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand},
};

/// `q` or its negation, whichever lies on the same side as `ref` (for blending sums).
inline Quat AlignTo(const Quat& q, const Quat& ref) {
    return glm::dot(q, ref) < 0.0f ? -q : q;
}

/// `q` normalised, or `fallback` when it is (nearly) zero.
inline Quat NormalizedOr(const Quat& q, const Quat& fallback) {
    const float l = glm::dot(q, q);
    return l > 1e-12f ? q * (1.0f / std::sqrt(l)) : fallback;
}

}  // namespace Engine::AnimatorDetail
