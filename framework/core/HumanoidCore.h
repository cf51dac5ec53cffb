// The central component of every character: its whole state (type, life status, movement
// input, posture and the climbing, swimming, ragdoll and weapon flags), the sensors that look
// at its surroundings every frame, the drive of its animator and the movement of its body in
// every physics step, and the commands its controller (player input, a computer-controlled
// behaviour, animation events) gives it.
//
// A character is a root object carrying this core, with one child, the model object, that
// carries the animator named by `playerAnimator`, the character's rigid body and capsule
// collider, the path maker, the ragdoll switch and the inverse kinematics. See
// docs/character.md for the frame and physics-step orders.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/HumanoidEvent.h"
#include "platform/animation/AnimatorStateInfo.h"
#include "platform/animation/NameHash.h"
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/QuerySkip.h"
#include "platform/physics/RayHit.h"

namespace Engine {
class Animator;
class AudioClip;
class AudioSource;
class CapsuleCollider;
class NavMeshAgent;
class Object;
class Rigidbody;
}  // namespace Engine

namespace Gaitwork::Weapon {
class WeaponBase;
}

namespace Gaitwork::Player {

class HumanoidInventory;
class IKControl;
class RagdollHelper;
class TransformPathMaker;

class HumanoidCore : public Engine::Behaviour {
    SW_COMPONENT(HumanoidCore, Engine::Behaviour)
public:
    /// Which axis of the spine bone faces forward.
    SW_NESTED_ENUM(Direction, Forward, Back, Up, Down, Left, Right)
    /// Player or computer-controlled. (Named HumanoidType: every component already has a
    /// member function Type(), its reflected class.)
    SW_NESTED_ENUM(HumanoidType, Player, Npc)
    /// Life status; `Dead` stops the physics-step work.
    SW_NESTED_ENUM(Status, Active, Dead)

    /// Speeds and forces of the character.
    struct PlayerSettings {
        SW_RECORD(PlayerSettings)
        float baseGravity = -9.81f;  // m/s², added to the vertical velocity each physics step
        float crouchSpeed = 1.0f;    // m/s while crouched
        float walkSpeed = 2.3f;      // m/s
        float runSpeed = 4.6f;       // m/s
        float aimWalkSpeed = 1.5f;   // m/s while aiming
        float jumpForce = 7.0f;      // m/s, launch speed of a jump
        float crouchHeight = 0.75f;  // capsule size factor while crouched
    };

    /// Features switched on and off per character.
    struct PlayerFeatures {
        SW_RECORD(PlayerFeatures)
        bool useGravity = true;       // the gravity step adds baseGravity
        bool ragdollWhenFall = true;  // a fast fall turns the character limp
        bool canMeleeAttack = true;   // unarmed attacks; aiming unarmed drives "State" to 3
        bool canJump = true;          // Jump works
        bool canCrouch = true;        // SetCrouch works
    };

    /// Settings of aiming, weapons and swimming.
    struct PlayerAdvancedSettings {
        SW_RECORD(PlayerAdvancedSettings)
        float meleeAimOffset = -20.0f;  // sideways look offset aiming unarmed
        float switchWeaponTime = 0.5f;  // s, time base of a weapon switch
        float bellyOffset = 0.0f;       // m, forward offset of the held weapon
        Direction spineFacingDirection = Direction::Forward;
        float swimSpeed = 2.0f;                        // m/s
        float swimFastSpeed = 3.0f;                    // m/s
        float swimWaterLevel = 4.5f;                   // m, height of the water surface
        float swimFloatHeight = 0.45f;                 // buoyancy depth scale
        Engine::Vec3 swimBuoyancyCentreOffset{0.0f};   // m, in the model object's axes
        float swimBounceDamp = 2.0f;                   // damping of vertical bobbing
        Engine::Asset<Engine::AudioClip> swimAudio;    // loop while swimming
        Engine::Asset<Engine::AudioClip> splashAudio;  // falling into water
    };

    static constexpr const char* Version = "1.1.0";

    // ---- animator parameter hashes, computed once at compile time ----------------------------
    static constexpr int32_t Move = Engine::NameHash("Move");
    static constexpr int32_t Climb1 = Engine::NameHash("Climb");
    static constexpr int32_t AxisX = Engine::NameHash("AxisX");
    static constexpr int32_t AxisY = Engine::NameHash("AxisY");
    static constexpr int32_t Grounded = Engine::NameHash("Grounded");
    static constexpr int32_t Speed = Engine::NameHash("Speed");
    static constexpr int32_t HoldingWeapon = Engine::NameHash("HoldingWeapon");
    static constexpr int32_t State = Engine::NameHash("State");
    static constexpr int32_t JumpForward = Engine::NameHash("Jump Forward");
    static constexpr int32_t JumpStanding = Engine::NameHash("Jump Standing");
    static constexpr int32_t CanAttack = Engine::NameHash("CanAttack");
    static constexpr int32_t CanAttackCombo = Engine::NameHash("CanAttackCombo");
    static constexpr int32_t CanAttackFinish = Engine::NameHash("CanAttackComboFinish");
    static constexpr int32_t Swimming = Engine::NameHash("Swimming");

    // ---- configuration and state, in declared order ------------------------------------------
    HumanoidType humanoidType = HumanoidType::Player;
    Status humanoidStatus = Status::Active;
    /// Layer mask (bit n = layer n) the ground check hits; empty never grounds.
    int groundLayers = 0;
    PlayerSettings playerSettings;
    PlayerFeatures playerFeatures;
    PlayerAdvancedSettings advancedSettings;
    HumanoidEvent OnSwimEnter;
    HumanoidEvent OnSwimExit;
    /// Layer mask of the detectable sensor (water and floors).
    int detectableLayers = 0;
    /// Layer mask of the upward sensor.
    int upwardsSensorLayerMask = 0;
    bool hasUpwardsSensorHit = false;
    bool hasFrontSensorHit = false;
    bool hasOutwardSensorHit = false;
    bool hasDetectableHit = false;
    /// The surface below the character; meaningful while hasDetectableHit.
    Engine::RayHit detectableHit;
    /// Upper-body aim pivot and the spine bone used for aiming (scene).
    Engine::Ref<Engine::Object> aimHelper;
    Engine::Ref<Engine::Object> aimHelperSpine;
    /// The weapons of this character: the inventory on the core's own object, found at
    /// start-up.
    Engine::Ref<HumanoidInventory> humanoidInventory;
    /// The character's animator, on the model object (scene).
    Engine::Ref<Engine::Animator> playerAnimator;
    Engine::Ref<RagdollHelper> ragdollHelper;
    /// The body and its collider on the model object, found at start-up.
    Engine::Ref<Engine::Rigidbody> rb;
    Engine::Ref<Engine::CapsuleCollider> capsuleCollider;
    Engine::Ref<IKControl> ikControl;
    /// The keyframed mover on the model object, found at start-up.
    Engine::Ref<TransformPathMaker> pathMaker;
    /// The object the controller turns toward the direction of travel (scene); its axes orient
    /// the front sensor, the forward probe and jumps.
    Engine::Ref<Engine::Object> transformToRotate;
    /// World-space direction of travel written by the controller; not normalised.
    Engine::Vec3 moveAxis{0.0f};
    /// Ragdoll bones, the root bone (hips) first (scene).
    std::vector<Engine::Ref<Engine::Rigidbody>> boneRb;
    Engine::Ref<Engine::Object> hipsParent;
    bool isAttacking = false;
    bool crouch = false;
    bool isAiming = false;
    Engine::Ref<Engine::AudioSource> audioSource;
    HumanoidEvent OnWeaponSwitch;
    HumanoidEvent OnWeaponShoot;
    Engine::Quat rotationAux = Engine::Identity();
    Engine::Quat aimRotationSpineAux = Engine::Identity();
    Engine::Quat aimRotationAux = Engine::Identity();
    float lean = 0.0f;
    /// Weapon kick; decays each frame.
    float recoil = 0.0f;
    /// The "State" parameter as read by the last animator drive: 0 crouched, 1 upright,
    /// 2 aiming with a weapon, 3 aiming unarmed with melee.
    float currentMovementState = 0.0f;
    bool isRunning = false;
    /// Smoothed speed level, 1 walking to 2 running.
    float runKeyPressed = 0.0f;
    bool grounded = false;
    /// The animator's layer 0 plays its state "Grounded".
    bool inMoveState = false;
    bool isClimbing = false;
    bool climbHit = false;
    bool switchingWeapons = false;
    bool halfSwitchingWeapons = false;
    /// The weapon of the current slot once it has been drawn or switched to.
    Engine::Ref<Weapon::WeaponBase> currentWeapon;
    int currentWeaponID = 0;
    bool equippedWeapon = false;
    Engine::Ref<Engine::Object> leftHandInWeapon;
    Engine::Ref<Engine::Object> rightHandInWeapon;
    Engine::Quat startSpineRot = Engine::Identity();
    bool isSwimming = false;

    // ---- commands -----------------------------------------------------------------------------
    /// The start-up: binds the parts and resets the posture; repeatable (a revive runs it).
    void Start();
    void SetXAxis(float x) { xAxis = x; }
    void SetYAxis(float y) { yAxis = y; }
    void PlayerRun(bool run) { isRunning = run; }
    void ToggleRun() { isRunning = !isRunning; }
    /// Whether something lies within 0.5 m ahead of transformToRotate, 0.5 m above it.
    bool SomethingInFront() const;
    /// Toggles the crouch posture; standing up this way needs 5.4 m of room above.
    void SetCrouch();
    /// Stands up from a crouch when 1.4 m above are free; gets up from a ragdoll.
    void SetStand();
    void Jump();
    /// Falls limp when animated, gets up when limp; refused while the limp root bone moves
    /// faster than 1 m/s out of water.
    void ToggleRagdoll();
    /// Each frame: falls limp when falling faster than 15 m/s, with ragdollWhenFall.
    void RagdollWhenFall();
    /// The climb check: reads the front, outward and upward sensors, finds a ledge, sets the
    /// hand targets and starts a climb onto a ledge 1 to 1.8 m up tagged "Climbable".
    void ClimbLogic();
    /// What the character's own casts pass through: everything below its root, and its root
    /// bone with the bones below it, also while that hangs free in the world.
    Engine::QuerySkip OwnBodies() const;
    // Weapon and aim commands (docs/weapons.md).
    /// Fires the drawn weapon, or starts the next stage of the unarmed combo.
    void UseWeapon();
    /// Draws or holsters the weapon of the current slot.
    void ToggleWeapon();
    void ReloadWeapon();
    /// Selects the weapon in slot `numberPressed` (0 first), drawing it when unarmed.
    void SwitchWeapon(int numberPressed);
    void SetAim(bool newAim);
    void ToggleAim();
    /// Weapons the inventory holds.
    int WeaponCount() const;

    // ---- read access to private state --------------------------------------------------------
    float HeightFromGroundRaycast() const { return heightFromGroundRaycast; }
    float RaycastDownDistance() const { return raycastDownDistance; }
    float XAxis() const { return xAxis; }
    float YAxis() const { return yAxis; }
    float CapsuleSize() const { return capsuleSize; }
    const Engine::RayHit& UpwardsSensorHit() const { return upwardsSensorHit; }
    const Engine::RayHit& FrontSensorHit() const { return frontSensorHit; }
    const Engine::RayHit& OutwardSensorHit() const { return outwardSensorHit; }
    float ClimbY() const { return climbY; }
    const Engine::Quat& ClimbRotation() const { return climbRotation; }
    bool EquippedBefore() const { return equippedBefore; }
    const Engine::AnimatorStateInfo& CurrentAnimatorState() const { return currentAnimatorState; }
    /// The capsule's own material, whose friction the ground check sets.
    Engine::PhysicsMaterial CapsuleMaterial() const { return pM; }

    // ---- engine hooks -------------------------------------------------------------------------
    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    static constexpr float CharacterHeight = 1.0f;

    // Scene configuration of the detectable sensor: m above the model origin where it starts,
    // and m below the origin it reaches.
    float heightFromGroundRaycast = 5.0f;
    float raycastDownDistance = 0.35f;

    // Frame steps.
    void GroundCheck();
    void HumanoidSensors();
    void AnimatorMovementState();
    void TrackRagdollRoot();
    void SwimLogic();
    void SwimAudio();
    // Physics steps.
    void GravityPhysics();
    void PlayerMovement();
    void LerpSpeed(float final);
    void Crouch();
    void Aim();
    void EquipWeaponToggle();
    Weapon::WeaponBase* GetCurrentWeapon() const;
    Engine::Sequence WeaponSwitchProgress(int numberP);
    /// A computer-controlled character's travel: `moveAxis` along its agent's velocity; returns
    /// the agent's speed, which caps the body's.
    float SteerByAgent();
    void SwimPhysics();

    /// The model object's transform (the animator's object), or null when unbound.
    Engine::Transform* Model() const;
    bool Animated() const;
    float FrameTime() const;

    Engine::RayHit upwardsSensorHit;
    Engine::RayHit frontSensorHit;
    Engine::RayHit outwardSensorHit;
    bool equippedBefore = false;
    Engine::PhysicsMaterial pM;
    float climbY = 0.0f;
    /// m above the model origin of a ledge that starts a climb: more than the first, less than
    /// the second.
    static constexpr float ClimbMinHeight = 1.0f;
    static constexpr float ClimbMaxHeight = 1.8f;
    /// m/s: a fall faster than this turns the character limp; a limp root bone faster than
    /// GetUpMaxSpeed keeps it limp.
    static constexpr float FastFallSpeed = 15.0f;
    static constexpr float GetUpMaxSpeed = 1.0f;
    float xAxis = 0.0f;
    float yAxis = 0.0f;
    float capsuleSize = 0.0f;
    Engine::AnimatorStateInfo currentAnimatorState;
    Engine::Quat climbRotation = Engine::Identity();
    // A non-positive swimFloatHeight is reported once, until a positive one is set.
    bool swimFloatHeightReported_ = false;
    // A computer-controlled character's navigation agent, on the model object (found at
    // start-up): it plans the way and follows the body, which this core moves.
    Engine::Ref<Engine::NavMeshAgent> agent_;
    // Set by the start-up when every part the core works on is there; an unbound core does
    // nothing (the start-up has logged what is missing).
    bool bound_ = false;
};

}  // namespace Gaitwork::Player
