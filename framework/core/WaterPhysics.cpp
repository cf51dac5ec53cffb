/*
 * Floats a rigid body on whatever its downward ray finds on the water layers. Each physics step
 * refreshes the ray start and the buoyancy point, casts, and on a hit passes the body, that point
 * and the water height to the shared buoyancy formula. A missing body, a miss or a float height
 * not above 0 ends the step without lift.
 */
#include "framework/core/WaterPhysics.h"

#include "framework/core/Buoyancy.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/DebugLines.h"

using namespace Engine;

namespace Gaitwork::Core::Helpers {

SW_REFLECT(WaterPhysics) {
    type.Field("waterLayer", &WaterPhysics::waterLayer);
    type.Field("debug", &WaterPhysics::debug);
    type.Field("floatHeight", &WaterPhysics::floatHeight);
    type.Field("buoyancyCentreOffset", &WaterPhysics::buoyancyCentreOffset);
    type.Field("bounceDamp", &WaterPhysics::bounceDamp);
}

void WaterPhysics::OnStart() {
    rb = GetObject().GetComponent<Rigidbody>();
    if (!rb)
        Log::Error("[WaterPhysics] \"", GetObject().Name(),
                   "\" has no Rigidbody; it does not float");
}

void WaterPhysics::OnPhysicsStep() {
    Rigidbody* body = rb.Get();
    if (!body) return;
    const Transform& t = GetTransform();
    const Vec3 p = t.Position();
    startPosition = p + Vec3(0.0f, HeightFromGroundRaycast, 0.0f);
    // The offset turns with the body but ignores its scale.
    anchorPoint = p + t.Rotation() * buoyancyCentreOffset;

    // For an object at height 2 the ray runs from 7 down to 1.65, so water is still found when the
    // object is submerged by less than 5 m.
    const float reach = HeightFromGroundRaycast + RaycastDownDistance;
    World& world = GetWorld();
    hasDetectableHit = Physics::Raycast(world, startPosition, -Axis::Up, detectableHit, reach,
                                        static_cast<uint32_t>(waterLayer));
    if (debug)
        DebugLines::Draw(
            world, startPosition, startPosition - Vec3(0.0f, reach, 0.0f),
            hasDetectableHit ? Color{0.2f, 0.6f, 1.0f, 1.0f} : Color{1.0f, 1.0f, 1.0f, 1.0f});
    if (!hasDetectableHit) return;
    const Object* water = detectableHit.object.Get();
    if (!water) return;

    // Written as a negated comparison so that NaN is refused too.
    if (!(floatHeight > 0.0f)) {
        if (!floatHeightReported_)
            Log::Warning("[WaterPhysics] \"", GetObject().Name(), "\": floatHeight is ",
                         floatHeight, ", not above 0; the body does not float");
        floatHeightReported_ = true;
        return;
    }
    // Re-arms the warning, so a later return to a bad height is reported again.
    floatHeightReported_ = false;
    // The level is the water object's origin, not the hit point.
    Buoyancy::Apply(*body, anchorPoint, water->GetTransform().Position().y, floatHeight, bounceDamp,
                    Physics::Gravity(world));
}

}  // namespace Gaitwork::Core::Helpers
