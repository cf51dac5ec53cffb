// A stand-alone swim component for a character, beside its core: its own water ray, speeds and
// buoyancy values. Every physics step it tests for water from scratch, eases the core's capsule
// toward the swimming or the normal height, switches the core's extra gravity and the animator's
// "Swimming" and holds the body at the surface; every frame while swimming it sets the
// horizontal velocity from the core's moveAxis.
#pragma once

#include <cstdint>

#include "platform/animation/NameHash.h"
#include "platform/core/Component.h"

namespace Gaitwork::Player {

class HumanoidCore;

class HumanoidSwim : public Engine::Behaviour {
    SW_COMPONENT(HumanoidSwim, Engine::Behaviour)
public:
    /// Animator hash of "Swimming".
    static constexpr int32_t Swimming = Engine::NameHash("Swimming");

    /// Swim speed, m/s.
    float normalSpeed = 2.3f;
    /// Swim speed while the core's isRunning is set, m/s.
    float fastSpeed = 2.3f;
    /// Capsule height while swimming, metres.
    float swimHeight = 0.5f;
    /// Height of the water surface, metres (set by the scene, not taken from the hit).
    float waterLevel = 0.0f;
    /// Buoyancy depth scale, metres; must be above 0 (0 floats nothing).
    float floatHeight = 0.0f;
    /// Buoyancy point in the model object's axes, metres.
    Engine::Vec3 buoyancyCentreOffset{0.0f};
    /// Damping of vertical bobbing, per m/s.
    float bounceDamp = 0.0f;
    /// Result of the last water test.
    bool isSwimming = false;
    /// Layer mask of the water ray.
    int waterLayerMasker = 0;

    /// The water test: whether the water surface lies closer than 3.75 m below the ray's start;
    /// sets the core's gravity switch and the animator's "Swimming".
    bool CanSwim();

    float CurrentHeight() const { return currentHeight; }
    float NormalHeight() const { return normalHeight; }

    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    Engine::Ref<HumanoidCore> humanoidCore;
    float currentHeight = 0.0f;
    float normalHeight = 0.0f;
    float heightFromGroundRaycast = 5.0f;
    float raycastDownDistance = 0.35f;
    // A non-positive floatHeight is reported once, until a positive one is set.
    bool floatHeightReported_ = false;
};

}  // namespace Gaitwork::Player
