/*
 * Reflects the hinge's limit switch and its lower and upper angles.
 */
#include "platform/physics/HingeJoint.h"

namespace Engine {

SW_REFLECT(HingeJoint) {
    type.Field("useLimits", &HingeJoint::useLimits);
    type.Field("minLimit", &HingeJoint::minLimit);
    type.Field("maxLimit", &HingeJoint::maxLimit);
}

}  // namespace Engine
