/*
 * Makes a character float and swim by driving its core's rigidbody, capsule and gravity switch.
 * The physics step runs the water test and, when it passes, applies buoyancy at a point on the
 * model; the frame update reads the resulting isSwimming flag and sets the horizontal velocity.
 * The capsule height chosen by the test is kept in currentHeight and eased in from the next
 * physics step on. OnStart must find a capsule first, since its height is the one restored out of
 * water; failing that, it clears the core reference and the other steps return early.
 */
#include "framework/core/HumanoidSwim.h"

#include "framework/core/Buoyancy.h"
#include "framework/core/HumanoidCore.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/Rigidbody.h"

using namespace Engine;

namespace Gaitwork::Player {

SW_REFLECT(HumanoidSwim) {
    type.Field("normalSpeed", &HumanoidSwim::normalSpeed);
    type.Field("fastSpeed", &HumanoidSwim::fastSpeed);
    type.Field("swimHeight", &HumanoidSwim::swimHeight);
    type.Field("waterLevel", &HumanoidSwim::waterLevel);
    type.Field("floatHeight", &HumanoidSwim::floatHeight);
    type.Field("buoyancyCentreOffset", &HumanoidSwim::buoyancyCentreOffset);
    type.Field("bounceDamp", &HumanoidSwim::bounceDamp);
    type.Field("isSwimming", &HumanoidSwim::isSwimming);
    type.Field("heightFromGroundRaycast", &HumanoidSwim::heightFromGroundRaycast);
    type.Field("raycastDownDistance", &HumanoidSwim::raycastDownDistance);
    type.Field("waterLayerMasker", &HumanoidSwim::waterLayerMasker);
}

namespace {

// The water surface must lie closer than this below the ray's start (with the default start
// 5 m up: more than 1.25 m above the model origin).
constexpr float kSwimHitDistance = 3.75f;

}  // namespace

void HumanoidSwim::OnStart() {
    humanoidCore = GetObject().GetComponent<HumanoidCore>();
    const HumanoidCore* core = humanoidCore.Get();
    const CapsuleCollider* capsule = core ? core->capsuleCollider.Get() : nullptr;
    // The core binds its capsule when it starts; one that has not started yet is read from
    // the model object directly.
    if (!capsule && core && core->playerAnimator)
        capsule = core->playerAnimator->GetObject().GetComponent<CapsuleCollider>();
    if (!capsule) {
        Log::Error("[HumanoidSwim] \"", GetObject().Name(),
                   "\": no HumanoidCore with a capsule on this object; it does not swim");
        humanoidCore = Ref<HumanoidCore>();
        return;
    }
    normalHeight = capsule->height;
    // Easing starts from the normal height, not from 0 (which would squash the capsule in the
    // first step before the water test has chosen a height).
    currentHeight = normalHeight;
}

void HumanoidSwim::OnFrame() {
    HumanoidCore* core = humanoidCore.Get();
    if (!core || !isSwimming) return;
    Rigidbody* body = core->rb.Get();
    if (!body) return;
    const float s = core->isRunning ? fastSpeed : normalSpeed;
    // The whole axis is normalized before its y is dropped, so a vertical part lowers the
    // horizontal speed: (3, 4, 0) gives n.x = 0.6, or 1.38 m/s at a speed of 2.3. The body's own
    // vertical velocity is kept, so steering does not cancel the buoyancy.
    const Vec3 n = Normalized(core->moveAxis);
    body->SetVelocity(Vec3(n.x * s, body->Velocity().y, n.z * s));
}

void HumanoidSwim::OnPhysicsStep() {
    HumanoidCore* core = humanoidCore.Get();
    if (!core || !core->playerAnimator) return;
    // Runs before the water test, so it eases toward the height chosen in the previous step. With
    // a deltaTime of 0.02 the fraction is 0.1: a 1.8 m capsule heading for 0.5 m becomes 1.67 m,
    // then 1.553 m.
    if (CapsuleCollider* capsule = core->capsuleCollider.Get())
        capsule->SetHeight(
            Lerp(capsule->height, currentHeight, GetWorld().GetTime().deltaTime * 5.0f));
    if (!CanSwim()) return;
    Rigidbody* body = core->rb.Get();
    if (!body) return;
    // The negated form catches NaN as well as zero and negative values. CanSwim has already run,
    // so the character still counts as swimming, with the core's gravity switch off.
    if (!(floatHeight > 0.0f)) {
        if (!floatHeightReported_)
            Log::Warning("[HumanoidSwim] \"", GetObject().Name(), "\": floatHeight is ",
                         floatHeight, ", not above 0; the body is not held at the surface");
        floatHeightReported_ = true;
        return;
    }
    floatHeightReported_ = false;
    const Transform& model = core->playerAnimator->GetTransform();
    Core::Helpers::Buoyancy::Apply(
        *body, model.Position() + model.Rotation() * buoyancyCentreOffset, waterLevel, floatHeight,
        bounceDamp, Physics::Gravity(GetWorld()));
}

bool HumanoidSwim::CanSwim() {
    // Starting from the dry state means that a missed ray or an early return leaves isSwimming
    // false and the capsule heading back to its normal height.
    isSwimming = false;
    currentHeight = normalHeight;
    HumanoidCore* core = humanoidCore.Get();
    if (!core || !core->playerAnimator) return false;
    Animator& animator = *core->playerAnimator;
    const Vec3 p = animator.GetTransform().Position();
    RayHit hit;
    if (Physics::Raycast(GetWorld(), Vec3(p.x, p.y + heightFromGroundRaycast, p.z), -Axis::Up, hit,
                         heightFromGroundRaycast + raycastDownDistance,
                         static_cast<uint32_t>(waterLayerMasker))) {
        // The mask may let other objects through, so the layer is checked too. From 5 m up, a
        // surface 2 m above the origin is hit at 3 m and counts, while one 1 m above is hit at 4 m
        // and does not. The limit is fixed, so a start raised to 6 m would move the threshold from
        // 1.25 m to 2.25 m.
        const Object* water = hit.object.Get();
        if (water && water->Layer() == PhysicsLayers::NameToLayer("Water") &&
            hit.distance < kSwimHitDistance) {
            isSwimming = true;
            currentHeight = swimHeight;
        }
    }
    // Written for both outcomes, so a useGravity set elsewhere lasts only until the next test.
    core->playerFeatures.useGravity = !isSwimming;
    animator.SetBool(Swimming, isSwimming);
    return isSwimming;
}

}  // namespace Gaitwork::Player
