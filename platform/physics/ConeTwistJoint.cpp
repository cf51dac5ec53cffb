/*
 * Reflects the two swing limits and the twist limit; Joint reflects the anchor and axis.
 */
#include "platform/physics/ConeTwistJoint.h"

namespace Engine {

SW_REFLECT(ConeTwistJoint) {
    type.Field("swingLimit1", &ConeTwistJoint::swingLimit1);
    type.Field("swingLimit2", &ConeTwistJoint::swingLimit2);
    type.Field("twistLimit", &ConeTwistJoint::twistLimit);
}

}  // namespace Engine
