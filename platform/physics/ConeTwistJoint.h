// A ball joint with a cone limit for ragdoll limbs: the twist axis swings inside a cone and
// twists about itself within a range.
#pragma once

#include "platform/physics/Joint.h"

namespace Engine {

class ConeTwistJoint : public Joint {
    SW_COMPONENT(ConeTwistJoint, Joint)
public:
    /// Half-angles of the swing cone about the two axes across the twist axis, degrees.
    float swingLimit1 = 45.0f;
    float swingLimit2 = 45.0f;
    /// Half-range of the twist about the axis, degrees.
    float twistLimit = 20.0f;

    Kind JointKind() const override { return Kind::ConeTwist; }
};

}  // namespace Engine
