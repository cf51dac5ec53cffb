// The humanoid bone map: the named bones of a character skeleton that animation, IK and the
// ragdoll address by role rather than by path.
#pragma once

#include <string_view>

#include "platform/core/Reflection.h"

namespace Engine {

/// Roles of the bones of a humanoid skeleton. The names double as the default bone object
/// names a skeleton is searched for when no explicit map is given.
SW_ENUM(HumanBone, Hips, Spine, Chest, Neck, Head, LeftShoulder, RightShoulder, LeftUpperArm,
        RightUpperArm, LeftLowerArm, RightLowerArm, LeftHand, RightHand, LeftUpperLeg,
        RightUpperLeg, LeftLowerLeg, RightLowerLeg, LeftFoot, RightFoot, LeftToes, RightToes, Count)

/// Number of mapped bone roles.
inline constexpr int kHumanBoneCount = static_cast<int>(HumanBone::Count);

/// The four limb goals of the IK solver.
SW_ENUM(AvatarIKGoal, LeftFoot, RightFoot, LeftHand, RightHand)

/// The bend hints of the limb chains (knees and elbows), in the order of the goals.
SW_ENUM(AvatarIKHint, LeftKnee, RightKnee, LeftElbow, RightElbow)

}  // namespace Engine
