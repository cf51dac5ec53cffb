/*
 * Runs a walking, swimming, climbing character that can go limp and carry weapons. Each frame
 * senses the ground and surroundings first, then decides on climbing, animation, falling and
 * swimming from those results; each physics step turns the decisions into velocity, capsule size
 * and buoyancy. The two sides meet in shared flags such as grounded, inMoveState, isSwimming and
 * isClimbing, which the commands for jumping, aiming and weapons also test before they act. Start
 * must have found the model's parts, recorded in bound_, before either side does its work.
 */
#include "framework/core/HumanoidCore.h"

#include "framework/core/Buoyancy.h"
#include "framework/core/IKControl.h"
#include "framework/core/RagdollHelper.h"
#include "framework/core/TransformPathMaker.h"
#include "framework/items/HumanoidInventory.h"
#include "framework/weapon/WeaponBase.h"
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
#include "platform/physics/PhysicsLayers.h"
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
    // The quoted names are what scene data refers to, so a renamed member must keep its string or
    // the saved values no longer reach it.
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
    // Callable by name from outside. Start, ClimbLogic and RagdollWhenFall are also run by the
    // component itself, so a call from outside comes on top of the regular one.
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
    type.Op("ClimbLogic", &HumanoidCore::ClimbLogic);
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
// The state is recognised by its short name or by its full path; AnimatorMovementState accepts
// either.
constexpr int32_t kGroundedStatePath = NameHash("Base.Grounded");

// The water surface must lie closer than this below the detectable sensor's start (with the
// default start 5 m up: more than 1.25 m above the model origin) to swim.
constexpr float kSwimHitDistance = 3.75f;
// A character entering water faster than this downward (m/s) splashes.
constexpr float kSplashFallSpeed = -6.0f;
// m a climbing hand's target lies at least behind the ledge's face, on its top.
constexpr float kLedgeGripInset = 0.05f;

// Keeps the bit pattern of the signed scene value: -1 becomes 0xFFFFFFFF, every layer.
uint32_t Mask(int layers) {
    return static_cast<uint32_t>(layers);
}

}  // namespace

// ---- start-up -------------------------------------------------------------------------------

void HumanoidCore::OnStart() {
    Start();
}

// Can be run again by name to bind afresh, for example after the model was exchanged: it looks up
// every part again and resets the posture and the aim rotations.
void HumanoidCore::Start() {
    World& world = GetWorld();
    if (InputService* input = InputService::Find(world))
        input->SetCursorLock(CursorLockMode::Locked);

    crouch = false;
    halfSwitchingWeapons = true;
    rotationAux = Identity();
    aimRotationAux = Identity();
    aimRotationSpineAux = Identity();

    humanoidInventory = GetObject().GetComponent<HumanoidInventory>();
    // Stays false through each early return below, so a half-found character is never driven; the
    // frame and step work and Jump may then use rb, capsuleCollider and transformToRotate without
    // testing them.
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
    // Only an Npc is steered by an agent. For other types agent_ is emptied, and SteerByAgent is
    // not called for them.
    agent_ = humanoidType == HumanoidType::Npc ? model.GetComponent<NavMeshAgent>() : nullptr;
    if (!rb || !capsuleCollider || !transformToRotate) {
        Log::Error("[HumanoidCore] \"", GetObject().Name(), "\": ",
                   !rb                ? "the model object has no Rigidbody"
                   : !capsuleCollider ? "the model object has no CapsuleCollider"
                                      : "transformToRotate is not set",
                   "; the character stays still");
        return;
    }

    // The body's own capsule never collides with the ragdoll bones inside it: with none of a
    // bone's colliders, its boxes, spheres and capsules and those on the objects below it that
    // the bone's body carries.
    CapsuleCollider* capsule = capsuleCollider.Get();
    for (const Ref<Rigidbody>& boneRef : boneRb) {
        Rigidbody* bone = boneRef.Get();
        // An empty slot in the bone list is skipped here and in ToggleRagdoll, so the list may
        // have gaps; only slot 0, the root bone, is needed for going limp.
        if (!bone) continue;
        for (Collider* collider : bone->GetObject().GetComponentsInChildren<Collider>(true))
            if (collider != capsule) Physics::IgnoreCollision(*capsule, *collider);
    }

    // Every collider has a material of its own, so friction changes touch this capsule alone.
    pM = capsule->Material();
    bound_ = true;
}

// ---- the orders of work -----------------------------------------------------------------------

void HumanoidCore::OnFrame() {
    if (InputService* input = InputService::Find(GetWorld()))
        if (input->GetPointerButtonDown(0)) input->SetCursorLock(CursorLockMode::Locked);
    // The click above takes the cursor back even for a character that could not be bound. From
    // here the order matters: the two sensing calls refresh the hits that climbing and swimming
    // read in the same frame, and the root bone is followed after a fall may have detached it.
    if (!bound_) return;
    GroundCheck();
    HumanoidSensors();
    ClimbLogic();
    AnimatorMovementState();
    RagdollWhenFall();
    TrackRagdollRoot();
    SwimLogic();
    recoil = Lerp(recoil, 0.0f, FrameTime() * 10.0f);
}

void HumanoidCore::OnPhysicsStep() {
    // A dead character gets no gravity, movement or buoyancy from here, while its frame work goes
    // on. Gravity comes before movement, which replaces the horizontal velocity but keeps the
    // vertical part gravity has just changed.
    if (!bound_ || humanoidStatus == Status::Dead) return;
    GravityPhysics();
    PlayerMovement();
    SwimPhysics();
}

// ---- swimming -------------------------------------------------------------------------------

void HumanoidCore::SwimLogic() {
    // Only a hit on water changes the swimming state; a ray that misses or meets another layer
    // leaves isSwimming as it was.
    const Object* water = hasDetectableHit ? detectableHit.object.Get() : nullptr;
    if (water && water->Layer() == PhysicsLayers::NameToLayer("Water")) {
        // The surface is taken from the water object's own height, not from the hit point, and
        // overwrites the value set in the scene. SwimPhysics uses it in the steps that follow.
        advancedSettings.swimWaterLevel = water->GetTransform().Position().y;
        // With the default start 5 m up, water 1.5 m above the model origin is hit at 3.5 m and
        // starts the swim; at 1.0 m above it is hit at 4.0 m and ends it. The isSwimming tests
        // make each change, and its event, happen once.
        if (detectableHit.distance < kSwimHitDistance && !isSwimming) {
            // Swimming is done with empty hands. The toggle is called directly because
            // ToggleWeapon refuses during a weapon switch.
            if (equippedWeapon) EquipWeaponToggle();
            AudioSource* source = audioSource.Get();
            const Asset<AudioClip>& splash = advancedSettings.splashAudio;
            if (source && splash && rb->Velocity().y < kSplashFallSpeed)
                source->PlayOneShot(splash);
            crouch = false;
            isAiming = false;
            isSwimming = true;
            // A limp body that falls into water is brought back to animation. This must come after
            // isSwimming is set: ToggleRagdoll otherwise refuses while the root bone still moves
            // fast.
            if (!Animated()) {
                if (source && splash) source->PlayOneShot(splash);
                ToggleRagdoll();
            }
            OnSwimEnter.Raise();
        } else if (detectableHit.distance >= kSwimHitDistance && isSwimming) {
            isSwimming = false;
            OnSwimExit.Raise();
        }
    }
    SwimAudio();
}

void HumanoidCore::SwimAudio() {
    AudioSource* source = audioSource.Get();
    if (!source) return;
    if (isSwimming && !IsZero(moveAxis)) {
        source->pitch = isRunning ? 1.15f : 0.9f;
        source->loop = true;
        // Started only when silent, so a stroke under way is not restarted every frame; pitch and
        // loop follow the current speed at once.
        if (!source->IsPlaying()) {
            source->clip = advancedSettings.swimAudio;
            source->Play();
        }
    } else if (isSwimming) {
        // Treading water without moving lets the clip run to its end instead of cutting it off.
        source->loop = false;
    } else if (source->IsPlaying()) {
        source->loop = false;
    }
}

void HumanoidCore::SwimPhysics() {
    if (!isSwimming) return;
    const float depthScale = advancedSettings.swimFloatHeight;
    if (!(depthScale > 0.0f)) {
        // Warns once for a run of bad steps, not once per step; the flag is cleared below when the
        // value is usable again, so a later bad value is reported anew.
        if (!swimFloatHeightReported_)
            Log::Warning("[HumanoidCore] \"", GetObject().Name(), "\": swimFloatHeight is ",
                         depthScale, ", not above 0; the body is not held at the surface");
        swimFloatHeightReported_ = true;
        return;
    }
    swimFloatHeightReported_ = false;
    const Transform* model = Model();
    // The push acts at an offset turned with the model, so the buoyancy point leans as the body
    // does. It uses the world's gravity, not baseGravity, which GravityPhysics leaves out while
    // swimming.
    Core::Helpers::Buoyancy::Apply(
        *rb, model->Position() + model->Rotation() * advancedSettings.swimBuoyancyCentreOffset,
        advancedSettings.swimWaterLevel, depthScale, advancedSettings.swimBounceDamp,
        Physics::Gravity(GetWorld()));
}

// ---- helpers --------------------------------------------------------------------------------

Transform* HumanoidCore::Model() const {
    // Null without an animator. Work behind bound_ uses the result directly, while SetCrouch and
    // SetStand, which can be called on an unbound character, test it first.
    Animator* animator = playerAnimator.Get();
    return animator ? &animator->GetTransform() : nullptr;
}

QuerySkip HumanoidCore::OwnBodies() const {
    // The root bone is named beside this object because ToggleRagdoll detaches it from its parent:
    // a limp body is then no longer found below the character.
    const Rigidbody* rootBone = boneRb.empty() ? nullptr : boneRb[0].Get();
    return {&GetObject(), rootBone ? &rootBone->GetObject() : nullptr};
}

bool HumanoidCore::Animated() const {
    const RagdollHelper* ragdoll = ragdollHelper.Get();
    // A character without a ragdoll helper always counts as animated, so the tests for going limp
    // never stop it.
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
    // The sphere starts 2 m above the model origin and its centre travels 2.5 m down, so with its
    // radius it touches ground up to 0.65 m below the origin. Small steps and slopes therefore do
    // not count as leaving the ground.
    grounded = Physics::SphereCast(GetWorld(), OwnBodies(), model->Position() + up * 2.0f, 0.15f,
                                   -up, hit, 2.5f, Mask(groundLayers));
    if (grounded) {
        const RagdollHelper* ragdoll = ragdollHelper.Get();
        const bool blendingBack =
            ragdoll && ragdoll->state == RagdollHelper::RagdollState::blendToAnim;
        // High friction holds a standing body on a slope and steadies one getting up. A moving or
        // airborne body gets none, so floors do not brake it and walls do not hold it.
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
    // Raised along the world's up axis, not the model's, so the point stays 1 m above the origin
    // however the model leans.
    const Vec3 oneUp(p.x, p.y + 1.0f, p.z);

    const QuerySkip self = OwnBodies();
    // Reaches from 1 m to 3 m above the model origin; ClimbLogic refuses a climb under what it
    // finds, water excepted.
    hasUpwardsSensorHit = Physics::Raycast(world, self, oneUp, Axis::Up, upwardsSensorHit, 2.0f,
                                           Mask(upwardsSensorLayerMask));
    // Looks down from 2.1 m, 0.45 m ahead of the character, for 1.8 m. On an upright character it
    // finds tops between 0.3 m and 2.1 m above the origin, which is what a climb starts from.
    hasFrontSensorHit = Physics::Raycast(world, self, p + turn.Forward() * 0.45f + turn.Up() * 2.1f,
                                         -model->Up(), frontSensorHit, 1.8f);
    // Finds the face of the wall ahead. Its normal turns the character toward the wall and its
    // point limits how far back the hands may reach.
    hasOutwardSensorHit =
        Physics::Raycast(world, self, oneUp, model->Forward(), outwardSensorHit, 1.8f);
    // The ray ends raycastDownDistance below the model origin whatever its start height. No own
    // bodies are skipped here: detectableLayers alone keeps the character out of the result.
    hasDetectableHit = Physics::Raycast(
        world, Vec3(p.x, p.y + heightFromGroundRaycast, p.z), -Axis::Up, detectableHit,
        heightFromGroundRaycast + raycastDownDistance, Mask(detectableLayers));
}

// A fresh ray on every call, not a stored result, so frame and step callers both see the present
// position. It looks only half a metre ahead at 0.5 m height; lower obstacles pass unnoticed.
bool HumanoidCore::SomethingInFront() const {
    const Object* turnObject = transformToRotate.Get();
    if (!turnObject) return false;
    const Transform& turn = turnObject->GetTransform();
    RayHit hit;
    return Physics::Raycast(GetWorld(), OwnBodies(), turn.Position() + turn.Up() * 0.5f,
                            turn.Forward(), hit, 0.5f);
}

// ---- animator drive -------------------------------------------------------------------------

void HumanoidCore::AnimatorMovementState() {
    Animator& animator = *playerAnimator;
    const float dt = FrameTime();

    currentAnimatorState = animator.GetCurrentAnimatorStateInfo(0);
    inMoveState = currentAnimatorState.nameHash == kGroundedState ||
                  currentAnimatorState.fullPathHash == kGroundedStatePath;

    animator.SetBool(Grounded, grounded);
    // runKeyPressed is no key state but an eased factor heading for 1 when walking and 2 when
    // running.
    animator.SetFloat(Speed, runKeyPressed);
    animator.SetBool(HoldingWeapon, equippedWeapon);
    animator.SetBool(Swimming, isSwimming);

    const float s = animator.GetFloat(State);
    // The value from before this frame's easing. PlayerMovement chooses its speed from it, so the
    // speed follows the visible posture and not the command.
    currentMovementState = s;
    // The postures are 0 crouched, 1 upright, 2 aiming with a weapon and 3 aiming with bare hands;
    // without melee, bare-handed aiming shares 2. Crouch wins over aiming.
    float target = 0.0f;
    if (crouch)
        target = 0.0f;
    else if (!isAiming)
        target = 1.0f;
    else if (equippedWeapon)
        target = 2.0f;
    else
        target = playerFeatures.canMeleeAttack ? 3.0f : 2.0f;
    // Eases by five times the frame time: at 0.02 s a change from 1 to 0 first gives 0.9. The
    // crouch speed begins once the value has dropped below 0.5.
    animator.SetFloat(State, Lerp(s, target, dt * 5.0f));

    if (SomethingInFront()) {
        // Facing an obstacle, the walk animation fades out. An aiming character goes on instead,
        // with its forward input cut below, so it can still step back or sideways.
        if (!isAiming) {
            animator.SetFloat(Move, Lerp(animator.GetFloat(Move), 0.0f, dt * 5.0f));
            animator.SetFloat(AxisX, Lerp(animator.GetFloat(AxisX), 0.0f, dt * 10.0f));
            animator.SetFloat(AxisY, Lerp(animator.GetFloat(AxisY), 0.0f, dt * 10.0f));
            return;
        }
        yAxis = Clamp(yAxis, -1.0f, 0.0f);
    }
    // The sum is capped so a diagonal is no faster than straight ahead: 0.7 and 0.7 give 1, not
    // 1.4. Multiplied by runKeyPressed, the Move value reaches 2 at a full run.
    const float m = Clamp(std::abs(xAxis) + std::abs(yAxis), 0.0f, 1.0f);
    animator.SetFloat(Move, Lerp(animator.GetFloat(Move), m * runKeyPressed, dt * 10.0f));
    animator.SetFloat(AxisX, Lerp(animator.GetFloat(AxisX), xAxis, dt * 10.0f));
    animator.SetFloat(AxisY, Lerp(animator.GetFloat(AxisY), yAxis, dt * 10.0f));
}

// ---- physics steps --------------------------------------------------------------------------

void HumanoidCore::GravityPhysics() {
    // Off while swimming, where buoyancy takes over, and while limp, when the bones move on their
    // own.
    if (!playerFeatures.useGravity || isSwimming || !Animated()) return;
    Rigidbody& body = *rb;
    Vec3 v = body.Velocity();
    // The setting is added, so it must be negative to pull the character down.
    v.y += playerSettings.baseGravity * FrameTime();
    body.SetVelocity(v);
}

void HumanoidCore::LerpSpeed(float final) {
    // Closes ten times the step time of the gap. With steps of 0.02 s, going from 1 to 2 gives
    // 1.2, 1.36, 1.49 and 1.59, so the run speed, which needs more than 1.5, is held back for a
    // few steps.
    runKeyPressed = Lerp(runKeyPressed, final, FrameTime() * 10.0f);
}

float HumanoidCore::SteerByAgent() {
    // The body is the character's one mover: it runs where the agent would go, and the agent
    // follows it (NavMeshAgent::followBody). An agent that is stopped, or no longer moves the
    // character, leaves the body standing.
    const NavMeshAgent* agent = agent_.Get();
    if (!agent || !agent->IsActiveAndEnabled() || !agent->updatePosition || agent->isStopped ||
        !Animated()) {
        // Clearing the axis as well as the speed matters: GroundCheck then raises the friction and
        // the swim sound stops looping, as for a player who lets go of the controls.
        moveAxis = Vec3(0.0f);
        return 0.0f;
    }
    // Only the level part is used; the height stays with physics. The returned length is the speed
    // the agent wants, which caps the body's speed.
    const Vec3 v = agent->Velocity();
    moveAxis = Vec3(v.x, 0.0f, v.z);
    return Length(moveAxis);
}

void HumanoidCore::PlayerMovement() {
    // Outside the locomotion state, and during a climb, the capsule size and the weapon's place
    // are left alone too, since Crouch and Aim are called at the end of this method.
    if ((!inMoveState && !isSwimming) || isClimbing) return;
    const float npcTop = humanoidType == HumanoidType::Npc ? SteerByAgent() : 0.0f;

    const float state = currentMovementState;
    float v = 0.0f;
    // The limits lie halfway between the postures 0, 1 and 2, so a value still easing picks the
    // nearer one; both aiming postures share one speed.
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
        // Eased only with a free way ahead; in front of an obstacle the factor keeps its last
        // value.
        LerpSpeed(isRunning && !IsZero(moveAxis) ? 2.0f : 1.0f);
        // In the air nothing is applied, so a jump keeps the velocity it began with.
        apply = grounded || isSwimming;
    } else {
        apply = isAiming && grounded;
    }
    // With root motion on, the animator moves the body and this velocity would be added against
    // it.
    if (apply && !playerAnimator->applyRootMotion) {
        const Vec3 n = Normalized(moveAxis);
        Rigidbody& body = *rb;
        // The vertical part is kept, or each step would wipe out the fall built up by
        // GravityPhysics.
        body.SetVelocity(Vec3(v * n.x, body.Velocity().y, v * n.z));
    }

    Crouch();
    Aim();
}

void HumanoidCore::Crouch() {
    // Despite its name this runs in every moving step, standing or not, and eases the capsule
    // toward the present posture.
    if (humanoidStatus == Status::Dead || isSwimming) return;
    // The head room is tested where the body is, above the model object: the root object stays
    // where the character was placed while the body walks away.
    const Transform* model = Model();
    const Vec3 up = model->Up();
    float target = crouch ? playerSettings.crouchHeight : CharacterHeight;
    RayHit hit;
    // Something between 0.5 m and 1.9 m above the origin forces the crouch. The flag stays set
    // after leaving the low place, until SetCrouch or SetStand clears it.
    if (Physics::Raycast(GetWorld(), OwnBodies(), model->Position() + up * 0.5f, up, hit, 1.4f)) {
        crouch = true;
        target = playerSettings.crouchHeight;
    }
    // The easing only approaches its target; within 1e-4 of it the size snaps there, so
    // a settled capsule keeps its shape and the collider is not rebuilt every step.
    capsuleSize = Lerp(capsuleSize, target, FrameTime() * 5.0f);
    if (std::abs(capsuleSize - target) < 1e-4f) capsuleSize = target;

    // Centre at 0.9 × size and height 1.8 × size keep the bottom at the model origin. While the
    // capsule is shorter than its two caps the collider keeps it one sphere, so the centre stays
    // one radius up to keep the bottom there too.
    CapsuleCollider& capsule = *capsuleCollider;
    const float height = capsuleSize * 1.8f;
    // At size 1 the height is 1.8 and the centre 0.9. With a radius of 0.3, size 0.3 gives a
    // height of 0.54, less than the two caps' 0.6, so the centre stays at 0.3 instead of sinking
    // to 0.27.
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
    RayHit hit;
    const bool roofAbove =
        Physics::Raycast(GetWorld(), OwnBodies(), model->Position() + up * 0.5f, up, hit, 5.4f);
    // A toggle with clear space above, but under anything up to 5.9 m over the origin it always
    // crouches. SetStand looks up only 1.9 m and can raise the character there.
    crouch = roofAbove || !crouch;
}

void HumanoidCore::SetStand() {
    if (humanoidStatus == Status::Dead) return;
    const Transform* model = Model();
    if (!model) return;
    const Vec3 up = model->Up();
    RayHit hit;
    const QuerySkip self = OwnBodies();
    if (!Physics::Raycast(GetWorld(), self, model->Position() + up * 0.5f, up, hit, 1.4f) && crouch)
        crouch = false;
    // Also the way up for a limp body, if ground lies beneath it. TrackRagdollRoot keeps the model
    // at the root bone, so the test is made where the body lies. ToggleRagdoll may still refuse
    // while it moves.
    if (!Animated() &&
        Physics::SphereCast(GetWorld(), self, model->Position() + up, 0.2f, -up, hit, 3.0f))
        ToggleRagdoll();
}

void HumanoidCore::Jump() {
    if (!playerFeatures.canJump || !bound_) return;
    if (const Weapon::WeaponBase* weapon = currentWeapon.Get(); weapon && weapon->reloadProgress)
        return;
    // climbHit is set for any object the front sensor finds under open space, climbable or not, so
    // a character facing a ledge does not jump.
    if (!grounded || !inMoveState || isClimbing || crouch || climbHit || isAiming || !Animated())
        return;
    const Transform& turn = transformToRotate->GetTransform();
    Animator& animator = *playerAnimator;
    Rigidbody& body = *rb;
    if (IsZero(moveAxis) || SomethingInFront()) {
        animator.SetTrigger(JumpStanding);
        // The whole velocity is replaced, so a standing jump goes straight up, and a little lower:
        // a jumpForce of 5.5 gives 5 m/s.
        body.SetVelocity(turn.Up() * (playerSettings.jumpForce / 1.1f));
    } else {
        animator.SetTrigger(JumpForward);
        // Forward means where transformToRotate faces, at a fixed 4 m/s, whatever the walking
        // speed was.
        body.SetVelocity(turn.Up() * playerSettings.jumpForce + turn.Forward() * 4.0f);
    }
}

// ---- climbing ----------------------------------------------------------------------------------

void HumanoidCore::ClimbLogic() {
    if (!bound_ || crouch) return;
    const Weapon::WeaponBase* weapon = currentWeapon.Get();
    if ((weapon && weapon->reloadProgress) || !hasFrontSensorHit || !Animated()) {
        isClimbing = false;
        climbHit = false;
        if (equippedBefore) {
            // Cleared before the toggle, so the weapon changes hands once and not in every frame
            // without a ledge.
            equippedBefore = false;
            EquipWeaponToggle();
        }
        return;
    }
    // A ceiling above the head blocks climbing; water does not.
    if (hasUpwardsSensorHit) {
        const Object* above = upwardsSensorHit.object.Get();
        // Returning here leaves climbHit and isClimbing as they were in the frame before.
        if (!above || above->Layer() != PhysicsLayers::NameToLayer("Water")) return;
    }
    Transform& model = *Model();
    // Set before the tag is tested, so it also blocks jumping in front of things that cannot be
    // climbed.
    climbHit = true;
    climbY = frontSensorHit.point.y;
    const float h = climbY - model.Position().y;
    const Object* ledge = frontSensorHit.object.Get();
    if (!ledge || !ledge->CompareTag("Climbable")) return;

    const Transform& turn = transformToRotate->GetTransform();
    const Vec3 r = turn.Right();
    const Vec3 f = turn.Forward();
    const Vec3 p = frontSensorHit.point;
    if (IKControl* ik = ikControl.Get()) {
        // 0.3 m to either side and 0.3 m back from the hit, but not out past the ledge's face
        // (the outward sensor's hit): the front sensor looks down only 0.45 ahead, so a
        // character at the wall would otherwise grip the air in front of the edge.
        float back = 0.3f;
        // Take a sensor hit 0.45 m ahead and a wall face 0.3 m ahead: the face lies 0.15 m back,
        // less the inset leaves 0.1 m. A face nearer than 0.1 m gives the full 0.3 m.
        if (hasOutwardSensorHit)
            back = std::clamp(-Dot(outwardSensorHit.point - p, f) - kLedgeGripInset, 0.0f, 0.3f);
        ik->leftHandPos = p - r * 0.3f - f * back;
        ik->rightHandPos = p + r * 0.3f - f * back;
    }
    TransformPathMaker* path = pathMaker.Get();
    // A climb under way is not restarted, but the hand targets above are refreshed in every frame
    // of it.
    if (!path || path->play) return;

    equippedBefore = equippedWeapon;
    if (equippedWeapon) EquipWeaponToggle();
    // Both limits are excluded. Too low a ledge is a step and too high a one is out of reach;
    // neither starts the path.
    if (!(h > ClimbMinHeight && h < ClimbMaxHeight)) return;

    isClimbing = true;
    isSwimming = false;
    isAiming = false;
    if (hasOutwardSensorHit) {
        // The normal points out of the wall, so its opposite turns the character to face the wall
        // squarely.
        climbRotation = LookRotation(-outwardSensorHit.normal, Axis::Up);
        model.SetRotation(climbRotation);
    }
    playerAnimator->SetTrigger(Climb1);

    // Three points: down to hang below the edge, then up over it and onward.
    if (path->points.size() < 3) path->points.resize(3, Vec3(0.0f));
    if (path->pointsTime.size() < 3) path->pointsTime.resize(3, 0.0f);
    path->pointsTime[0] = Distance(model.Position(), path->points[0]);
    // For an edge at height 2 the three points lie at 0.5, 2.8 and 3.3.
    path->points[0].y = climbY - 1.5f;
    path->pointsTime[1] = 1.0f;
    path->points[1].y = climbY + 0.8f;
    path->points[1].z = 1.0f;
    path->pointsTime[2] = 1.0f;
    path->points[2].y = climbY + 1.3f;
    path->points[2].z = 1.0f;
    path->Play();
}

// ---- ragdoll --------------------------------------------------------------------------------

void HumanoidCore::ToggleRagdoll() {
    RagdollHelper* ragdoll = ragdollHelper.Get();
    Rigidbody* rootBone = boneRb.empty() ? nullptr : boneRb[0].Get();
    // Without a root bone or a helper the character cannot go limp, and the call does nothing.
    if (!bound_ || !ragdoll || !rootBone) return;
    // The speed of a kinematic bone is only how the animation carried it (a running or falling
    // body's hips move fast): only a limp root bone's own motion keeps the character down.
    if (!rootBone->IsKinematic() && rootBone->Speed() > GetUpMaxSpeed && !isSwimming) return;

    // Read once before the loop: the loop changes the helper's state at the first bone, and asking
    // again would send the remaining bones down the other branch.
    const bool w = ragdoll->ragdolled();
    Rigidbody& body = *rb;
    CapsuleCollider& capsule = *capsuleCollider;
    Animator& animator = *playerAnimator;
    Transform& root = rootBone->GetTransform();
    Transform* parent = hipsParent ? &hipsParent->GetTransform() : nullptr;
    for (const Ref<Rigidbody>& boneRef : boneRb) {
        Rigidbody* b = boneRef.Get();
        if (!b) continue;
        if (w) {
            capsule.SetEnabled(true);
            ragdoll->ragdolled(false);
            b->SetVelocity(Vec3(0.0f));
            b->SetAngularVelocity(Vec3(0.0f));
            b->SetKinematic(true);
            root.SetParent(parent);
        } else {
            // Acts for the first bone only, since the toggle clears equippedWeapon.
            if (equippedWeapon) EquipWeaponToggle();
            crouch = false;
            ragdoll->ragdolled(true);
            isAiming = false;
            // Ends a climb in progress, so the path maker does not pull at a limp body.
            if (TransformPathMaker* path = pathMaker.Get()) path->Reset();
            body.SetUseGravity(false);
            b->SetKinematic(false);
            b->SetVelocity(body.Velocity() * 1.5f);
            animator.SetFloat(Move, 0.0f);
            // A running animator would keep writing the pose over the bones that physics now
            // moves.
            animator.SetEnabled(false);
            body.SetVelocity(Vec3(0.0f));
            body.SetKinematic(true);
            capsule.SetEnabled(false);
            // Detached so that TrackRagdollRoot can move the model after the hips without carrying
            // the hips along.
            root.SetParent(nullptr);
        }
    }
}

void HumanoidCore::RagdollWhenFall() {
    // The first test is needed because ToggleRagdoll works both ways: a body still falling fast
    // would otherwise be switched back in the next frame.
    if (!Animated() || !playerFeatures.ragdollWhenFall) return;
    if (rb->Velocity().y < -FastFallSpeed) ToggleRagdoll();
}

void HumanoidCore::TrackRagdollRoot() {
    Rigidbody* rootBone = boneRb.empty() ? nullptr : boneRb[0].Get();
    // Only a detached root bone is followed; one still below the model would be moved by the very
    // change made here.
    if (Animated() || !rootBone || rootBone->GetTransform().Parent()) return;
    Model()->SetPosition(rootBone->Position());
}

// ---- weapon and aim commands ------------------------------------------------------------------

int HumanoidCore::WeaponCount() const {
    const HumanoidInventory* inventory = humanoidInventory.Get();
    return inventory ? inventory->WeaponCount() : 0;
}

Weapon::WeaponBase* HumanoidCore::GetCurrentWeapon() const {
    const HumanoidInventory* inventory = humanoidInventory.Get();
    // The number may be out of range, for instance with an empty inventory. The slot itself may
    // also be empty, so callers test the result for null.
    if (!inventory || currentWeaponID < 0 || currentWeaponID >= inventory->WeaponCount())
        return nullptr;
    return inventory->weapons[static_cast<size_t>(currentWeaponID)].Get();
}

void HumanoidCore::UseWeapon() {
    if (isClimbing || switchingWeapons || isSwimming || humanoidStatus == Status::Dead) return;
    if (equippedWeapon) {
        if (Weapon::WeaponBase* weapon = currentWeapon.Get()) weapon->Shoot();
        // Raised for every trigger pull with a weapon out, whether or not a shot left the barrel.
        OnWeaponShoot.Raise();
        return;
    }
    Animator* animator = playerAnimator.Get();
    if (crouch || !playerFeatures.canMeleeAttack || !animator) return;
    const bool attack = animator->GetBool(CanAttack);
    const bool combo = animator->GetBool(CanAttackCombo);
    const bool finish = animator->GetBool(CanAttackFinish);
    // Each call moves one blow further: the first sets CanAttack, the second CanAttackCombo, the
    // third CanAttackFinish. With all three set, further calls change nothing.
    if (!attack) {
        isAttacking = true;
        animator->SetBool(CanAttack, true);
    } else if (!combo && !finish) {
        isAttacking = true;
        animator->SetBool(CanAttackCombo, true);
    } else if (combo && !finish) {
        isAttacking = true;
        animator->SetBool(CanAttackFinish, true);
    }
}

void HumanoidCore::ToggleWeapon() {
    // These refusals are for the player's command. Swimming, climbing and going limp call
    // EquipWeaponToggle directly, because they must put the weapon away regardless.
    if (switchingWeapons || WeaponCount() == 0 || isClimbing || isSwimming) return;
    EquipWeaponToggle();
}

void HumanoidCore::EquipWeaponToggle() {
    equippedWeapon = !equippedWeapon;
    if (WeaponCount() > 0) {
        if (equippedWeapon) {
            // Looked up anew when drawing, since the slot's content may have changed while the
            // weapon was away. Putting away hides the weapon actually held.
            currentWeapon = GetCurrentWeapon();
            if (Weapon::WeaponBase* weapon = currentWeapon.Get()) {
                leftHandInWeapon = weapon->leftHand;
                rightHandInWeapon = weapon->rightHand;
            }
        }
        if (Weapon::WeaponBase* weapon = currentWeapon.Get())
            weapon->ToggleRenderer(equippedWeapon);
    }
    OnWeaponSwitch.Raise();
}

void HumanoidCore::ReloadWeapon() {
    if (!equippedWeapon || switchingWeapons) return;
    if (Weapon::WeaponBase* weapon = currentWeapon.Get()) weapon->Reload();
    // Reloading raises the same event as shooting, so a listener must not take each raise for a
    // spent round.
    OnWeaponShoot.Raise();
}

void HumanoidCore::SwitchWeapon(int numberPressed) {
    // A slot below 0 names no weapon, like one at or past the count.
    if (isSwimming || numberPressed < 0 || numberPressed >= WeaponCount()) return;
    // A weapon being reloaded cannot be left, not even by choosing its own slot.
    if (const Weapon::WeaponBase* held = GetCurrentWeapon(); held && held->reloadProgress) return;
    if (numberPressed != currentWeaponID && !switchingWeapons)
        StartSequence(WeaponSwitchProgress(numberPressed));
    // Choosing a slot with empty hands also draws. The number changes only after the sequence's
    // first wait, so the old weapon comes out first and is exchanged halfway.
    if (!equippedWeapon) EquipWeaponToggle();
}

Sequence HumanoidCore::WeaponSwitchProgress(int numberP) {
    const float t = advancedSettings.switchWeaponTime;
    // Set through the whole exchange, this blocks use, reload, toggling and a second switch. With
    // switchWeaponTime 1 the weapons change at 0.5 s and the block ends at 1.5 s.
    switchingWeapons = true;
    halfSwitchingWeapons = false;
    co_await Wait{0.5f * t};
    halfSwitchingWeapons = true;
    if (Weapon::WeaponBase* old = currentWeapon.Get()) old->ToggleRenderer(false);
    currentWeaponID = numberP;
    // Updated before the event, so listeners already find the new weapon.
    currentWeapon = GetCurrentWeapon();
    OnWeaponSwitch.Raise();
    // equippedWeapon is read after the wait: a character that began to swim meanwhile has put its
    // weapon away, and the new one then stays hidden.
    if (Weapon::WeaponBase* weapon = currentWeapon.Get(); weapon && equippedWeapon) {
        weapon->ToggleRenderer(true);
        leftHandInWeapon = weapon->leftHand;
        rightHandInWeapon = weapon->rightHand;
    }
    co_await Wait{t};
    switchingWeapons = false;
}

void HumanoidCore::SetAim(bool newAim) {
    // The refusals hold for lowering as well as raising, so a character in the air keeps the aim
    // it had.
    if (newAim == isAiming || isClimbing || !grounded || !Animated() || isSwimming) return;
    isAiming = newAim;
    if (equippedWeapon)
        if (Weapon::WeaponBase* weapon = currentWeapon.Get()) weapon->AimAudio();
}

void HumanoidCore::ToggleAim() {
    // While the weapon fires or reloads, the toggle can only raise the aim, never drop it.
    const Weapon::WeaponBase* weapon = equippedWeapon ? currentWeapon.Get() : nullptr;
    if (weapon && (weapon->shootProgress || weapon->reloadProgress))
        SetAim(true);
    else
        SetAim(!isAiming);
}

void HumanoidCore::Aim() {
    if (!equippedWeapon || humanoidStatus == Status::Dead) return;
    Weapon::WeaponBase* weapon = currentWeapon.Get();
    if (!weapon) return;
    // Repeated in every moving step, so a change of aim or weapon takes effect without a call of
    // its own.
    weapon->MoveTo(isAiming ? aimHelper.Get() : transformToRotate.Get());
    if (humanoidType == HumanoidType::Player)
        if (Object* pivot = aimHelper.Get()) pivot->GetTransform().SetRotation(aimRotationAux);
}

}  // namespace Gaitwork::Player
