/*
 * Computes how strongly water carries a point and pushes a body there by that much against
 * gravity.
 */
#include "framework/core/Buoyancy.h"

#include "platform/physics/Rigidbody.h"

using namespace Engine;

namespace Gaitwork::Core::Helpers {

float Buoyancy::Lift(float pointHeight, float verticalVelocity, float waterLevel, float depthScale,
                     float damping) {
    if (!(depthScale > 0.0f)) return 0.0f;
    float f = 1.0f - (pointHeight - waterLevel) / depthScale;
    if (f <= 0.0f) return 0.0f;
    // Can go below zero: f = 0.5, rising at 2 m/s with damping 0.5, gives -0.5, a downward push.
    return f - verticalVelocity * damping;
}

bool Buoyancy::Apply(Rigidbody& body, const Vec3& point, float waterLevel, float depthScale,
                     float damping, const Vec3& gravity) {
    if (!(depthScale > 0.0f)) return false;
    // Tested apart from Lift, whose damped result may be 0 for a point in reach.
    if (1.0f - (point.y - waterLevel) / depthScale <= 0.0f) return false;
    const float f = Lift(point.y, body.Velocity().y, waterLevel, depthScale, damping);
    body.AddForceAtPosition(-gravity * f, point, ForceMode::Acceleration);
    return true;
}

}  // namespace Gaitwork::Core::Helpers
