#include "framework/core/HumanoidCore.h"

#include "framework/core/IKControl.h"
#include "framework/core/RagdollHelper.h"
#include "framework/core/TransformPathMaker.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace Engine;

namespace Gaitwork::Player {

// The settings records: scene files set any of their fields, the others keep their defaults.
SW_REFLECT_RECORD(HumanoidCore::PlayerSettings) {
    type.Field("baseGravity", &PlayerSettings::baseGravity);
    type.Field("crouchSpeed", &PlayerSettings::crouchSpeed);
    type.Field("walkSpeed", &PlayerSettings::walkSpeed);
    type.Field("runSpeed", &PlayerSettings::runSpeed);
    type.Field("aimWalkSpeed", &PlayerSettings::aimWalkSpeed);
    type.Field("jumpForce", &PlayerSettings::jumpForce);
    type.Field("crouchHeight", &PlayerSettings::crouchHeight);
}

SW_REFLECT_RECORD(HumanoidCore::PlayerFeatures) {
    type.Field("useGravity", &PlayerFeatures::useGravity);
    type.Field("ragdollWhenFall", &PlayerFeatures::ragdollWhenFall);
    type.Field("canMeleeAttack", &PlayerFeatures::canMeleeAttack);
    type.Field("canJump", &PlayerFeatures::canJump);
    type.Field("canCrouch", &PlayerFeatures::canCrouch);
}

SW_REFLECT_RECORD(HumanoidCore::PlayerAdvancedSettings) {
    type.Field("meleeAimOffset", &PlayerAdvancedSettings::meleeAimOffset);
    type.Field("switchWeaponTime", &PlayerAdvancedSettings::switchWeaponTime);
    type.Field("bellyOffset", &PlayerAdvancedSettings::bellyOffset);
    type.Field("spineFacingDirection", &PlayerAdvancedSettings::spineFacingDirection);
    type.Field("swimSpeed", &PlayerAdvancedSettings::swimSpeed);
    type.Field("swimFastSpeed", &PlayerAdvancedSettings::swimFastSpeed);
    type.Field("swimWaterLevel", &PlayerAdvancedSettings::swimWaterLevel);
    type.Field("swimFloatHeight", &PlayerAdvancedSettings::swimFloatHeight);
    type.Field("swimBuoyancyCentreOffset", &PlayerAdvancedSettings::swimBuoyancyCentreOffset);
    type.Field("swimBounceDamp", &PlayerAdvancedSettings::swimBounceDamp);
    type.Field("swimAudio", &PlayerAdvancedSettings::swimAudio);
    type.Field("splashAudio", &PlayerAdvancedSettings::splashAudio);
}

SW_REFLECT(HumanoidCore) {
    type.Field("humanoidType", &HumanoidCore::humanoidType);
    type.Field("humanoidStatus", &HumanoidCore::humanoidStatus);
    type.Field("groundLayers", &HumanoidCore::groundLayers);
    type.Field("playerSettings", &HumanoidCore::playerSettings);
    type.Field("playerFeatures", &HumanoidCore::playerFeatures);
    type.Field("advancedSettings", &HumanoidCore::advancedSettings);
    type.Field("heightFromGroundRaycast", &HumanoidCore::heightFromGroundRaycast);
    type.Field("raycastDownDistance", &HumanoidCore::raycastDownDistance);
    type.Field("detectableLayers", &HumanoidCore::detectableLayers);
    type.Field("upwardsSensorLayerMask", &HumanoidCore::upwardsSensorLayerMask);
    type.Field("aimHelper", &HumanoidCore::aimHelper);
    type.Field("aimHelperSpine", &HumanoidCore::aimHelperSpine);
    type.Field("playerAnimator", &HumanoidCore::playerAnimator);
    type.Field("ragdollHelper", &HumanoidCore::ragdollHelper);
    type.Field("ikControl", &HumanoidCore::ikControl);
    type.Field("transformToRotate", &HumanoidCore::transformToRotate);
    type.Field("boneRb", &HumanoidCore::boneRb);
    type.Field("hipsParent", &HumanoidCore::hipsParent);
    type.Field("audioSource", &HumanoidCore::audioSource);
    type.Op("Start", &HumanoidCore::Start);
    type.Op("SetXAxis", &HumanoidCore::SetXAxis);
    type.Op("SetYAxis", &HumanoidCore::SetYAxis);
    type.Op("PlayerRun", &HumanoidCore::PlayerRun);
    type.Op("ToggleRun", &HumanoidCore::ToggleRun);
    type.Op("SetCrouch", &HumanoidCore::SetCrouch);
    type.Op("SetStand", &HumanoidCore::SetStand);
    type.Op("Jump", &HumanoidCore::Jump);
    type.Op("ToggleRagdoll", &HumanoidCore::ToggleRagdoll);
    type.Op("RagdollWhenFall", &HumanoidCore::RagdollWhenFall);
    type.Op("UseWeapon", &HumanoidCore::UseWeapon);
    type.Op("ToggleWeapon", &HumanoidCore::ToggleWeapon);
    type.Op("ReloadWeapon", &HumanoidCore::ReloadWeapon);
    type.Op("SwitchWeapon", &HumanoidCore::SwitchWeapon);
    type.Op("SetAim", &HumanoidCore::SetAim);
    type.Op("ToggleAim", &HumanoidCore::ToggleAim);
}

namespace {

// "Grounded" is also the name of the locomotion state on layer 0 of the animator.
constexpr int32_t kGroundedState = NameHash("Grounded");
constexpr int32_t kGroundedStatePath = NameHash("Base.Grounded");

uint32_t Mask(int layers) {
    return static_cast<uint32_t>(layers);
}

}  // namespace

// ---- start-up -------------------------------------------------------------------------------

void HumanoidCore::OnStart() {
    Start();
}

void HumanoidCore::Start() {
    World& world = GetWorld();
    if (InputService* input = InputService::Find(world))
        input->SetCursorLock(CursorLockMode::Locked);

    crouch = false;
    halfSwitchingWeapons = true;
    rotationAux = Identity();
    aimRotationAux = Identity();
    aimRotationSpineAux = Identity();

    bound_ = false;
    Animator* animator = playerAnimator.Get();
    if (!animator) {
        Log::Error("[HumanoidCore] \"", GetObject().Name(),
                   "\": playerAnimator is not set; the character stays still");
        return;
    }
    Object& model = animator->GetObject();
    rb = model.GetComponent<Rigidbody>();
    capsuleCollider = model.GetComponent<CapsuleCollider>();
    pathMaker = model.GetComponent<TransformPathMaker>();
    agent_ = humanoidType == HumanoidType::Npc ? model.GetComponent<NavMeshAgent>() : nullptr;
    if (!rb || !capsuleCollider || !transformToRotate) {
        Log::Error("[HumanoidCore] \"", GetObject().Name(), "\": ",
                   !rb                ? "the model object has no Rigidbody"
                   : !capsuleCollider ? "the model object has no CapsuleCollider"
                                      : "transformToRotate is not set",
                   "; the character stays still");
        return;
    }

    // The body's own capsule never collides with the ragdoll bones inside it.
    CapsuleCollider* capsule = capsuleCollider.Get();
    for (const Ref<Rigidbody>& boneRef : boneRb) {
        Rigidbody* bone = boneRef.Get();
        if (!bone) continue;
        Object& boneObject = bone->GetObject();
        if (BoxCollider* box = boneObject.GetComponent<BoxCollider>())
            Physics::IgnoreCollision(*capsule, *box);
        for (SphereCollider* sphere : boneObject.GetComponents<SphereCollider>())
            Physics::IgnoreCollision(*capsule, *sphere);
    }

    // Every collider has a material of its own, so friction changes touch this capsule alone.
    pM = capsule->Material();
    bound_ = true;
}

// ---- the orders of work -----------------------------------------------------------------------

void HumanoidCore::OnFrame() {
    if (InputService* input = InputService::Find(GetWorld()))
        if (input->GetPointerButtonDown(0)) input->SetCursorLock(CursorLockMode::Locked);
    if (!bound_) return;
    GroundCheck();
    HumanoidSensors();
    AnimatorMovementState();
    RagdollWhenFall();
    TrackRagdollRoot();
    SwimLogic();
    recoil = Lerp(recoil, 0.0f, FrameTime() * 10.0f);
}

void HumanoidCore::OnPhysicsStep() {
    if (!bound_ || humanoidStatus == Status::Dead) return;
    GravityPhysics();
    PlayerMovement();
    SwimPhysics();
}

void HumanoidCore::SwimLogic() {
    // The water check comes with swimming; it ends with the swim sound.
    SwimAudio();
}

// ---- helpers --------------------------------------------------------------------------------

Transform* HumanoidCore::Model() const {
    Animator* animator = playerAnimator.Get();
    return animator ? &animator->GetTransform() : nullptr;
}

bool HumanoidCore::Animated() const {
    const RagdollHelper* ragdoll = ragdollHelper.Get();
    return !ragdoll || !ragdoll->ragdolled();
}

float HumanoidCore::FrameTime() const {
    return GetWorld().GetTime().deltaTime;
}

// ---- sensing --------------------------------------------------------------------------------

void HumanoidCore::GroundCheck() {
    const Transform* model = Model();
    const Vec3 up = model->Up();
    RayHit hit;
    float friction = 0.0f;
    grounded = Physics::SphereCast(GetWorld(), model->Position() + up * 2.0f, 0.15f, -up, hit, 2.5f,
                                   Mask(groundLayers));
    if (grounded) {
        const RagdollHelper* ragdoll = ragdollHelper.Get();
        const bool blendingBack =
            ragdoll && ragdoll->state == RagdollHelper::RagdollState::blendToAnim;
        if (IsZero(moveAxis) || blendingBack) friction = 3.0f;
    }
    pM.SetStaticFriction(friction);
    pM.SetDynamicFriction(friction);
}

void HumanoidCore::HumanoidSensors() {
    const World& world = GetWorld();
    const Transform* model = Model();
    const Transform& turn = transformToRotate->GetTransform();
    const Vec3 p = model->Position();
    const Vec3 oneUp(p.x, p.y + 1.0f, p.z);

    hasUpwardsSensorHit = Physics::Raycast(world, oneUp, Axis::Up, upwardsSensorHit, 2.0f,
                                           Mask(upwardsSensorLayerMask));
    hasFrontSensorHit = Physics::Raycast(world, p + turn.Forward() * 0.45f + turn.Up() * 2.1f,
                                         -model->Up(), frontSensorHit, 1.8f);
    hasOutwardSensorHit = Physics::Raycast(world, oneUp, model->Forward(), outwardSensorHit, 1.8f);
    hasDetectableHit = Physics::Raycast(
        world, Vec3(p.x, p.y + heightFromGroundRaycast, p.z), -Axis::Up, detectableHit,
        heightFromGroundRaycast + raycastDownDistance, Mask(detectableLayers));
}

bool HumanoidCore::SomethingInFront() const {
    const Object* turnObject = transformToRotate.Get();
    if (!turnObject) return false;
    const Transform& turn = turnObject->GetTransform();
    return Physics::Raycast(GetWorld(), turn.Position() + turn.Up() * 0.5f, turn.Forward(), 0.5f);
}

// ---- animator drive -------------------------------------------------------------------------

void HumanoidCore::AnimatorMovementState() {
    Animator& animator = *playerAnimator;
    const float dt = FrameTime();

    currentAnimatorState = animator.GetCurrentAnimatorStateInfo(0);
    inMoveState = currentAnimatorState.nameHash == kGroundedState ||
                  currentAnimatorState.fullPathHash == kGroundedStatePath;

    animator.SetBool(Grounded, grounded);
    animator.SetFloat(Speed, runKeyPressed);
    animator.SetBool(HoldingWeapon, equippedWeapon);
    animator.SetBool(Swimming, isSwimming);

    const float s = animator.GetFloat(State);
    currentMovementState = s;
    float target = 0.0f;
    if (crouch)
        target = 0.0f;
    else if (!isAiming)
        target = 1.0f;
    else if (equippedWeapon)
        target = 2.0f;
    else
        target = playerFeatures.canMeleeAttack ? 3.0f : 2.0f;
    animator.SetFloat(State, Lerp(s, target, dt * 5.0f));

    if (SomethingInFront()) {
        if (!isAiming) {
            animator.SetFloat(Move, Lerp(animator.GetFloat(Move), 0.0f, dt * 5.0f));
            animator.SetFloat(AxisX, Lerp(animator.GetFloat(AxisX), 0.0f, dt * 10.0f));
            animator.SetFloat(AxisY, Lerp(animator.GetFloat(AxisY), 0.0f, dt * 10.0f));
            return;
        }
        yAxis = Clamp(yAxis, -1.0f, 0.0f);
    }
    const float m = Clamp(std::abs(xAxis) + std::abs(yAxis), 0.0f, 1.0f);
    animator.SetFloat(Move, Lerp(animator.GetFloat(Move), m * runKeyPressed, dt * 10.0f));
    animator.SetFloat(AxisX, Lerp(animator.GetFloat(AxisX), xAxis, dt * 10.0f));
    animator.SetFloat(AxisY, Lerp(animator.GetFloat(AxisY), yAxis, dt * 10.0f));
}

// ---- physics steps --------------------------------------------------------------------------

void HumanoidCore::GravityPhysics() {
    if (!playerFeatures.useGravity || isSwimming || !Animated()) return;
    Rigidbody& body = *rb;
    Vec3 v = body.Velocity();
    v.y += playerSettings.baseGravity * FrameTime();
    body.SetVelocity(v);
}

void HumanoidCore::LerpSpeed(float final) {
    runKeyPressed = Lerp(runKeyPressed, final, FrameTime() * 10.0f);
}

float HumanoidCore::SteerByAgent() {
    // The body is the character's one mover: it runs where the agent would go, and the agent
    // follows it (NavMeshAgent::followBody). An agent that is stopped, or no longer moves the
    // character, leaves the body standing.
    const NavMeshAgent* agent = agent_.Get();
    if (!agent || !agent->IsActiveAndEnabled() || !agent->updatePosition || agent->isStopped ||
        !Animated()) {
        moveAxis = Vec3(0.0f);
        return 0.0f;
    }
    const Vec3 v = agent->Velocity();
    moveAxis = Vec3(v.x, 0.0f, v.z);
    return Length(moveAxis);
}

void HumanoidCore::PlayerMovement() {
    if ((!inMoveState && !isSwimming) || isClimbing) return;
    const float npcTop = humanoidType == HumanoidType::Npc ? SteerByAgent() : 0.0f;

    const float state = currentMovementState;
    float v = 0.0f;
    if (state < 0.5f) {
        v = playerSettings.crouchSpeed;
    } else if (state < 1.5f) {
        const bool fast = runKeyPressed > 1.5f && !crouch && !isAiming;
        if (isSwimming)
            v = fast ? advancedSettings.swimFastSpeed : advancedSettings.swimSpeed;
        else
            v = fast ? playerSettings.runSpeed : playerSettings.walkSpeed;
    } else if (state < 3.5f) {
        v = playerSettings.aimWalkSpeed;
    }
    if (humanoidType == HumanoidType::Npc) v = std::min(v, npcTop);  // brakes as the agent does

    bool apply = false;
    if (!SomethingInFront()) {
        LerpSpeed(isRunning && !IsZero(moveAxis) ? 2.0f : 1.0f);
        apply = grounded || isSwimming;
    } else {
        apply = isAiming && grounded;
    }
    if (apply && !playerAnimator->applyRootMotion) {
        const Vec3 n = Normalized(moveAxis);
        Rigidbody& body = *rb;
        body.SetVelocity(Vec3(v * n.x, body.Velocity().y, v * n.z));
    }

    Crouch();
    Aim();
}

void HumanoidCore::Crouch() {
    if (humanoidStatus == Status::Dead || isSwimming) return;
    // The head room is tested where the body is, above the model object: the root object stays
    // where the character was placed while the body walks away.
    const Transform* model = Model();
    const Vec3 up = model->Up();
    float target = crouch ? playerSettings.crouchHeight : CharacterHeight;
    if (Physics::Raycast(GetWorld(), model->Position() + up * 0.5f, up, 1.4f)) {
        crouch = true;
        target = playerSettings.crouchHeight;
    }
    capsuleSize = Lerp(capsuleSize, target, FrameTime() * 5.0f);

    // Centre at 0.9 × size and height 1.8 × size keep the bottom at the model origin. While the
    // capsule is shorter than its two caps the collider keeps it one sphere, so the centre stays
    // one radius up to keep the bottom there too.
    CapsuleCollider& capsule = *capsuleCollider;
    const float height = capsuleSize * 1.8f;
    const float centre = height < 2.0f * capsule.radius ? capsule.radius : capsuleSize * 0.9f;
    capsule.SetCenter(Vec3(0.0f, centre, 0.0f));
    capsule.SetHeight(height);
}

// ---- posture and jump commands -----------------------------------------------------------------

void HumanoidCore::SetCrouch() {
    if (!playerFeatures.canCrouch || humanoidStatus == Status::Dead || isSwimming) return;
    const Transform* model = Model();
    if (!model) return;
    const Vec3 up = model->Up();
    const bool roofAbove = Physics::Raycast(GetWorld(), model->Position() + up * 0.5f, up, 5.4f);
    crouch = roofAbove || !crouch;
}

void HumanoidCore::SetStand() {
    if (humanoidStatus == Status::Dead) return;
    const Transform* model = Model();
    if (!model) return;
    const Vec3 up = model->Up();
    if (!Physics::Raycast(GetWorld(), model->Position() + up * 0.5f, up, 1.4f) && crouch)
        crouch = false;
    if (!Animated()) {
        RayHit hit;
        if (Physics::SphereCast(GetWorld(), model->Position() + up, 0.2f, -up, hit, 3.0f))
            ToggleRagdoll();
    }
}

void HumanoidCore::Jump() {
    if (!playerFeatures.canJump || !bound_) return;
    // A reload in progress of the current weapon also refuses the jump, once characters carry
    // weapons.
    if (!grounded || !inMoveState || isClimbing || crouch || climbHit || isAiming || !Animated())
        return;
    const Transform& turn = transformToRotate->GetTransform();
    Animator& animator = *playerAnimator;
    Rigidbody& body = *rb;
    if (IsZero(moveAxis) || SomethingInFront()) {
        animator.SetTrigger(JumpStanding);
        body.SetVelocity(turn.Up() * (playerSettings.jumpForce / 1.1f));
    } else {
        animator.SetTrigger(JumpForward);
        body.SetVelocity(turn.Up() * playerSettings.jumpForce + turn.Forward() * 4.0f);
    }
}

}  // namespace Gaitwork::Player
