// The one buoyancy formula of the character's swimming, the stand-alone swim component and the
// floating props. Given a body, a point, a water level L, a depth scale H and a damping D:
// f = 1 − (point.y − L) / H; a point at least H above L gets nothing; otherwise f is reduced by
// the body's vertical velocity × D and the body is pushed at the point against gravity by f times
// the gravity's size. The push is an acceleration (scaled by the body's mass), so f = 1, a point
// exactly at the surface, carries the body's whole weight whatever it weighs.
#pragma once

#include "platform/math/Math.h"

namespace Engine {
class Rigidbody;
}

namespace Gaitwork::Core::Helpers {

class Buoyancy {
public:
    /// Applies the formula; false when it pushed nothing (point too high, or `depthScale` not
    /// positive: the formula divides by it, so a zero or negative scale floats nothing).
    static bool Apply(Engine::Rigidbody& body, const Engine::Vec3& point, float waterLevel,
                      float depthScale, float damping, const Engine::Vec3& gravity);
    /// The lift factor f before any force, with the same refusals (0 when refused).
    static float Lift(float pointHeight, float verticalVelocity, float waterLevel, float depthScale,
                      float damping);
};

}  // namespace Gaitwork::Core::Helpers
