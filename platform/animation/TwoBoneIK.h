// Analytic two-bone inverse kinematics (hip-knee-foot, shoulder-elbow-hand): the law of
// cosines sets the middle joint's bend, a swing turns the chain onto the target and an
// optional twist turns the bend plane toward a hint.
#pragma once

#include "platform/math/Math.h"

namespace Engine {

class TwoBoneIK {
public:
    /// World-space rotation deltas that move the end of the chain a-b-c onto `target`, or as
    /// close as the bone lengths allow (the chain then points straight at it). Apply
    /// `rootDelta` to the root's world rotation and `midDelta` to the middle joint's world
    /// rotation (it includes the root's turn). With `useHint`, the middle joint bends toward
    /// `hint`; a straight chain without a hint bends toward `fallbackBend`.
    static void Solve(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& target,
                      const Vec3& hint, bool useHint, const Vec3& fallbackBend, Quat& rootDelta,
                      Quat& midDelta);
};

}  // namespace Engine
