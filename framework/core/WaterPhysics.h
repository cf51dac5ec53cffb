// Buoyancy for any floating rigid body (crates, pallets, buoys): every physics step a ray from
// 5 m above the object looks down for a water surface, and the shared buoyancy formula lifts the
// body at its buoyancy point toward the height of the hit water object's origin.
#pragma once

#include "platform/core/Component.h"
#include "platform/physics/RayHit.h"

namespace Engine {
class Rigidbody;
}

namespace Gaitwork::Core::Helpers {

class WaterPhysics : public Engine::Behaviour {
    SW_COMPONENT(WaterPhysics, Engine::Behaviour)
public:
    /// Start height of the water ray above the object, metres.
    static constexpr float HeightFromGroundRaycast = 5.0f;
    /// Reach of the water ray below the object, metres.
    static constexpr float RaycastDownDistance = 0.35f;

    /// Layer mask of the water ray (bit n = layer n); any hit counts as water.
    int waterLayer = 0;
    /// Draws the water ray while the debug overlay is on.
    bool debug = false;
    /// Buoyancy depth scale, metres; must be above 0 (a body with 0 does not float).
    float floatHeight = 0.0f;
    /// Buoyancy point in the object's own axes, metres.
    Engine::Vec3 buoyancyCentreOffset{0.0f};
    /// Damping of vertical bobbing, per m/s.
    float bounceDamp = 0.0f;

    Engine::Vec3 AnchorPoint() const { return anchorPoint; }
    bool HasDetectableHit() const { return hasDetectableHit; }
    const Engine::RayHit& DetectableHit() const { return detectableHit; }

    void OnStart() override;
    void OnPhysicsStep() override;

private:
    Engine::Ref<Engine::Rigidbody> rb;
    Engine::Vec3 anchorPoint{0.0f};
    Engine::Vec3 startPosition{0.0f};
    bool hasDetectableHit = false;
    Engine::RayHit detectableHit;
    // A non-positive floatHeight is reported once, until a positive one is set.
    bool floatHeightReported_ = false;
};

}  // namespace Gaitwork::Core::Helpers
