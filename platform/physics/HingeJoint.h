// A hinge: the bodies turn about one axis through the anchor, optionally within limits.
#pragma once

#include "platform/physics/Joint.h"

namespace Engine {

class HingeJoint : public Joint {
    SW_COMPONENT(HingeJoint, Joint)
public:
    bool useLimits = false;
    /// Limits of the turn about the axis, degrees, from the pose when the joint was made.
    float minLimit = -45.0f;
    float maxLimit = 45.0f;

    Kind JointKind() const override { return Kind::Hinge; }
};

}  // namespace Engine
