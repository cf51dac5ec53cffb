/*
 * Turns the player's input into commands for a character and its camera. Each frame OnFrame passes
 * the axes on, then picks the camera's side and target, handles the keys and sets the movement
 * direction. OnLateFrame afterwards works out the aim and spine rotations and writes the spine
 * bone. The steps share the state kept on the core, the camera's shoulder offset and the two side
 * collision flags. The private steps use the core and the camera without checking them, so the
 * frame methods must do so first.
 */
#include "framework/player/PlayerController.h"

#include "framework/camera/CameraCore.h"
#include "framework/core/HumanoidCore.h"
#include "framework/core/IKControl.h"
#include "framework/core/RagdollHelper.h"
#include "framework/items/HumanoidEquipment.h"
#include "framework/items/HumanoidPickup.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

using namespace Engine;

namespace Gaitwork::Player {

SW_REFLECT(PlayerController) {
    type.Field("humanoidCore", &PlayerController::humanoidCore, true);
    type.Field("humanoidEquipment", &PlayerController::humanoidEquipment);
    type.Field("humanoidPickup", &PlayerController::humanoidPickup);
    type.Field("cameraCore", &PlayerController::cameraCore);
    type.Field("canSwitchAimSide", &PlayerController::canSwitchAimSide);
    type.Field("autoLean", &PlayerController::autoLean);
    type.Field("aimMode", &PlayerController::aimMode);
    type.Field("aimCameraDifference", &PlayerController::aimCameraDifference);
    type.Field("swimCameraDifference", &PlayerController::swimCameraDifference);
    type.Field("useDebug", &PlayerController::useDebug);
    type.Field("targetOffsetYGrounded", &PlayerController::targetOffsetYGrounded);
    type.Field("targetOffsetYSwimming", &PlayerController::targetOffsetYSwimming);
    type.Field("runMode", &PlayerController::runMode);
    type.Field("jumpKey", &PlayerController::jumpKey);
    type.Field("runKey", &PlayerController::runKey);
    type.Field("crouchKey", &PlayerController::crouchKey);
    type.Field("shootKey", &PlayerController::shootKey);
    type.Field("aimKey", &PlayerController::aimKey);
    type.Field("switchAimSideKey", &PlayerController::switchAimSideKey);
    type.Field("reloadKey", &PlayerController::reloadKey);
    type.Field("pickUpWeaponKey", &PlayerController::pickUpWeaponKey);
    type.Field("equipWeaponKey", &PlayerController::equipWeaponKey);
    type.Field("mouseSensitivity", &PlayerController::mouseSensitivity);
    type.Field("movementAxis", &PlayerController::movementAxis);
    type.Field("keyCodes", &PlayerController::keyCodes);
    type.Field("originalSide", &PlayerController::originalSide);
}

// Locks the cursor and takes the camera from the world's instance, replacing whatever the scene
// set. The camera's sideways offset at this moment becomes the shoulder to which it returns
// whenever the character is not aiming.
void PlayerController::OnStart() {
    if (InputService* in = InputService::Find(GetWorld())) {
        in->SetCursorLock(CursorLockMode::Locked);
        in->SetCursorLock(CursorLockMode::None);
        in->SetCursorLock(CursorLockMode::Locked);
    }
    loadedEquipmentPlugin = humanoidEquipment.Get() != nullptr;
    if (loadedEquipmentPlugin) Log::Info("[PlayerController] Loaded Equipment Plugin");
    loadedPickupPlugin = humanoidPickup.Get() != nullptr;
    if (loadedPickupPlugin) Log::Info("[PlayerController] Loaded Pickup Plugin");
    cameraCore = Camera::CameraCore::Instance(GetWorld());
    if (Camera::CameraCore* camera = cameraCore.Get()) originalSide = camera->targetOffset.x;
}

// Gives the cursor back, since nothing else here unlocks it once the controller stops running.
void PlayerController::OnDisable() {
    if (InputService* in = InputService::Find(GetWorld())) in->SetCursorLock(CursorLockMode::None);
}

void PlayerController::OnFrame() {
    InputService* in = InputService::Find(GetWorld());
    HumanoidCore* core = humanoidCore.Get();
    Camera::CameraCore* camera = cameraCore.Get();
    // HandleCameraTarget, HandleKeyPress and PlayerMovement dereference the core and the camera
    // unchecked; this test is what allows it.
    if (!in || !core || !camera) return;
    if (in->GetPointerButtonDown(0)) in->SetCursorLock(CursorLockMode::Locked);
    if (core->isAttacking) {
        core->SetXAxis(0.0f);
        core->SetYAxis(0.0f);
        camera->SetCameraX(0.0f);
        camera->SetCameraZ(0.0f);
    } else {
        const float h = in->GetAxisRaw("Horizontal");
        const float v = in->GetAxisRaw("Vertical");
        movementAxis = Vec2(h, v);
        core->SetXAxis(h);
        core->SetYAxis(v);
        camera->SetCameraX(in->GetAxisRaw("Mouse X") * mouseSensitivity);
        // The sign is turned round for the vertical axis only: a Mouse Y of 2 at sensitivity 1.5
        // gives -3.
        camera->SetCameraZ(-(in->GetAxisRaw("Mouse Y") * mouseSensitivity));
    }
    // The camera step runs before the keys because it refreshes oppositeSideCollision, which
    // SwitchCameraSide reads when its key is pressed.
    HandleCameraTarget();
    HandleKeyPress(*in);
    PlayerMovement();
    // The debug lines along the aim need a weapon, which the character cannot hold yet.
}

void PlayerController::HandleKeyPress(InputService& in) {
    HumanoidCore& core = *humanoidCore.Get();
    Camera::CameraCore& camera = *cameraCore.Get();
    if (in.GetKeyDown(switchAimSideKey) && canSwitchAimSide) SwitchCameraSide();
    if (in.GetKeyDown(jumpKey)) {
        core.Jump();
        core.SetStand();
    }
    if (in.GetKeyDown(crouchKey)) {
        core.SetCrouch();
        // The crouch flag is read after SetCrouch, so the camera height follows the state the
        // character ended up in, not the key press.
        camera.SetTargetOffsetModifier(core.crouch ? Vec2(0.0f, -CrouchCameraDrop) : Vec2(0.0f));
    }
    // The position in keyCodes is the weapon slot: the first key selects slot 0. Keys beyond
    // WeaponSlots are ignored, and a shorter list leaves the last slots without a key.
    for (size_t i = 0; i < keyCodes.size() && i < WeaponSlots; ++i)
        if (in.GetKeyDown(keyCodes[i])) core.SwitchWeapon(static_cast<int>(i));
    // In Hold mode the key's state is passed on every frame, so letting go ends the run; otherwise
    // only the frame of the press counts.
    if (runMode == RunMode::Hold)
        core.PlayerRun(in.GetKey(runKey));
    else if (in.GetKeyDown(runKey))
        core.ToggleRun();
    // In Hold mode, firing an equipped weapon also aims: with the aim key up and the shoot key
    // held the result is true. Without a weapon the shoot key does not raise the aim.
    if (aimMode == AimMode::Hold)
        core.SetAim(in.GetKey(aimKey) || (in.GetKey(shootKey) && core.equippedWeapon));
    else if (in.GetKeyDown(aimKey))
        core.ToggleAim();
    if (in.GetKeyDown(equipWeaponKey)) core.ToggleWeapon();
    // With a weapon equipped, UseWeapon is called on every frame the key is held; unarmed, it is
    // called once per press, so holding the key does not repeat the attack.
    if ((in.GetKey(shootKey) && core.equippedWeapon) ||
        (in.GetKeyDown(shootKey) && !core.equippedWeapon))
        core.UseWeapon();
    if (in.GetKeyDown(reloadKey)) core.ReloadWeapon();
    // The plugin flag is set only in OnStart, so a pickup assigned later is not used. The
    // reference is still tested here, as it may have become empty since.
    if (loadedPickupPlugin && in.GetKeyDown(pickUpWeaponKey))
        if (HumanoidPickup* pickup = humanoidPickup.Get(); pickup && !pickup->automaticPickup)
            pickup->PickUpItem();
}

// Converts the stored axes into a level direction relative to the view and turns the body. A dead
// character keeps its last direction and rotation.
void PlayerController::PlayerMovement() {
    HumanoidCore& core = *humanoidCore.Get();
    if (core.humanoidStatus == HumanoidCore::Status::Dead) return;
    const Transform& view = cameraCore->cameraObject.Get()
                                ? cameraCore->cameraObject->GetTransform()
                                : cameraCore->GetTransform();
    const Vec3 f = view.Forward();
    const Vec3 r = view.Right();
    const Vec2 m = movementAxis;
    // The view's vertical part is dropped and the result is not normalised. With forward (0, 0,
    // 1), right (1, 0, 0) and axes (1, 1) it is (1, 0, 1); with forward (0, -0.6, 0.8) and axes
    // (0, 1) it is (0, 0, 0.8).
    core.moveAxis = Vec3(f.x * m.y + m.x * r.x, 0.0f, f.z * m.y + m.x * r.z);
    // The direction is already stored at this point, so only the turning is skipped while
    // climbing, or when neither swimming nor in the move state.
    if ((!core.inMoveState && !core.isSwimming) || core.isClimbing) return;
    if (core.isAiming) core.rotationAux = LookRotation(Vec3(f.x, 0.0f, f.z), Axis::Up);
    if (Object* turned = core.transformToRotate.Get()) {
        const Animator* animator = core.playerAnimator.Get();
        const Quat from =
            animator ? animator->GetTransform().Rotation() : turned->GetTransform().Rotation();
        // The fraction is clamped to 1 so that a long frame ends on the wanted rotation instead of
        // turning past it.
        turned->GetTransform().SetRotation(
            Lerp(from, core.rotationAux, Clamp01(GetWorld().GetTime().deltaTime * TurnRate)));
    }
    // Comes after the turn, so a new heading takes effect on the next frame. Below the threshold
    // the last heading stays, which also keeps a zero vector, having no direction, out of
    // LookRotation.
    if (glm::dot(core.moveAxis, core.moveAxis) >= MinMoveSquared && !core.isAiming)
        core.rotationAux = LookRotation(core.moveAxis, Axis::Up);
}

// ---- camera targeting ---------------------------------------------------------------------------

const Transform& PlayerController::View() const {
    const Camera::CameraCore& camera = *cameraCore.Get();
    return camera.cameraObject ? camera.cameraObject->GetTransform() : camera.GetTransform();
}

// Probes both shoulders, chooses the side, then the distance and the object to follow. Without a
// yaw pivot the probes are skipped and the collision flags keep their earlier values.
void PlayerController::HandleCameraTarget() {
    HumanoidCore& core = *humanoidCore.Get();
    Camera::CameraCore& camera = *cameraCore.Get();
    const Transform& view = View();
    const Vec3 f = view.Forward();
    const Vec3 r = view.Right();
    const float s = camera.targetOffset.x;

    // Is something behind the camera on its shoulder, and on the other one? The probes start
    // at the yaw pivot, near the character's head, and pass through its own body and bones.
    const Object* yaw = camera.cameraPivot.empty() ? nullptr : camera.cameraPivot[0].Get();
    if (yaw) {
        const Vec3 o = yaw->GetTransform().Position();
        // With the offset switched off both probes run straight back and agree, so they cannot
        // cause a change of side.
        const float k = camera.useTargetOffset ? s : 0.0f;
        const float reach = camera.targetDistance * ShoulderProbeReach;
        const QuerySkip self = core.OwnBodies();
        RayHit hit;
        currentSideCollision =
            Physics::SphereCast(GetWorld(), self, o, ShoulderProbeRadius, r * k - f, hit, reach);
        oppositeSideCollision =
            Physics::SphereCast(GetWorld(), self, o, ShoulderProbeRadius, r * -k - f, hit, reach);
    }

    if (core.isAiming) {
        // Example: at offset 0.5 with that side blocked and the other free, the offset becomes
        // -0.5 and 0.5 is remembered. If the surroundings stay the same, the next frame finds its
        // own side free and does not swap back. When aiming ends, the camera returns to 0.5.
        if (currentSideCollision && !oppositeSideCollision) {
            originalSide = s;
            camera.targetOffset.x = -s;
        }
    } else {
        camera.targetOffset.x = originalSide;
    }
    camera.SetTargetDistanceModifier(core.isAiming     ? aimCameraDifference
                                     : core.isSwimming ? swimCameraDifference
                                                       : 0.0f);

    // The limp body is followed at its root bone, without the offsets meant for a standing man.
    const RagdollHelper* ragdoll = core.ragdollHelper.Get();
    const Rigidbody* rootBone = core.boneRb.empty() ? nullptr : core.boneRb[0].Get();
    const bool limp = ragdoll && ragdoll->ragdolled() && rootBone;
    Object* goal = limp                  ? &rootBone->GetObject()
                   : core.playerAnimator ? &core.playerAnimator->GetObject()
                                         : nullptr;
    // Leaving when the target is unchanged means useTargetOffset is written only on a change of
    // target, such as between the standing and the limp body.
    if (!goal || camera.GetTarget() == goal) return;
    camera.SetTarget(goal);
    camera.useTargetOffset = !limp;
}

void PlayerController::SwitchCameraSide() {
    if (oppositeSideCollision) return;
    Camera::CameraCore& camera = *cameraCore.Get();
    camera.targetOffset.x = -camera.targetOffset.x;
    // The remembered side must change too, or HandleCameraTarget would undo the switch on the next
    // frame without aiming.
    originalSide = camera.targetOffset.x;
}

// Tells whether leaning would clear the view: true only if a ray ahead hits something within the
// distance and a second one, started to the side, hits nothing. Both start half a unit up from the
// turned object.
bool PlayerController::SomethingInFrontAim(float distance) const {
    const HumanoidCore* core = humanoidCore.Get();
    const Object* turned = core ? core->transformToRotate.Get() : nullptr;
    if (!turned || !cameraCore) return false;
    const Transform& view = View();
    const Vec3 f = view.Forward();
    const Vec3 r = view.Right();
    // For a positive offset this is -0.15, so the first ray veers slightly away from the camera's
    // shoulder, while the second starts at -0.15 * -5 = 0.75 toward it.
    const float a = cameraCore->targetOffset.x > 0.0f ? -0.15f : 0.15f;
    const Transform& t = turned->GetTransform();
    const Vec3 p = t.Position() + t.Up() * 0.5f;
    const QuerySkip self = core->OwnBodies();
    RayHit hit;
    const Vec3 ahead(f.x + r.x * a, r.y * a, f.z + r.z * a);
    if (!Physics::Raycast(GetWorld(), self, p, ahead, hit, distance)) return false;
    // 0.75 m toward the camera's shoulder.
    const Vec3 w = r * (a * -5.0f);
    const Vec3 aside(f.x + w.x, w.y, f.z + w.z);
    return !Physics::Raycast(GetWorld(), self, p + w, aside, hit, distance);
}

// Applies the aim after the frame step, for living characters that are not of type Npc. The spine
// bone is written only while the animator is enabled, so a switched-off animator leaves it alone.
void PlayerController::OnLateFrame() {
    HumanoidCore* core = humanoidCore.Get();
    if (!core || !cameraCore) return;
    if (core->humanoidType == HumanoidCore::HumanoidType::Npc ||
        core->humanoidStatus == HumanoidCore::Status::Dead)
        return;
    const Transform& view = View();
    bool applySpine = true;
    if (core->isAiming)
        AimingLateStep(*core, view, applySpine);
    else
        RelaxedLateStep(*core, view);
    const Animator* animator = core->playerAnimator.Get();
    if (applySpine && animator && animator->Enabled())
        if (Object* spine = core->aimHelperSpine.Get())
            spine->GetTransform().SetRotation(core->aimRotationSpineAux);
}

namespace {

// Falls back from the IK head to the animator's object and then to the core itself, so callers get
// a position on every path.
Vec3 HeadPosition(const HumanoidCore& core) {
    const IKControl* ik = core.ikControl.Get();
    const Object* head = ik ? ik->head.Get() : nullptr;
    if (head) return head->GetTransform().Position();
    const Animator* animator = core.playerAnimator.Get();
    return animator ? animator->GetTransform().Position() : core.GetTransform().Position();
}

void SetLookTarget(HumanoidCore& core, const Vec3& at) {
    if (IKControl* ik = core.ikControl.Get()) ik->lookAtPosition = at;
}

}  // namespace

// Computes the look target, lean, aim rotation and spine rotation while aiming. It clears
// applySpine when the spine must be left as it is.
void PlayerController::AimingLateStep(HumanoidCore& core, const Transform& view, bool& applySpine) {
    const float dt = GetWorld().GetTime().deltaTime;
    const Vec3 f = view.Forward();
    const Vec3 r = view.Right();
    const Vec3 u = view.Up();
    const float s = cameraCore->targetOffset.x;
    const bool melee = core.playerFeatures.canMeleeAttack;

    const Vec3 head = HeadPosition(core);
    const Object* aim = core.aimHelper.Get();
    if (!melee || core.equippedWeapon)
        SetLookTarget(core, head + (aim ? aim->GetTransform().Forward() : f));
    else
        SetLookTarget(core, head + r * core.advancedSettings.meleeAimOffset);

    // The spine follows the view's pitch only within narrow limits: a level view gives 0 - 1/5 =
    // -0.2, and one 45 degrees up gives about 0.57, cut to 0.35. The aim keeps the full pitch in
    // ay.
    float sy = Clamp(f.y - u.y / 5.0f, -0.2f, 0.35f);
    float ay = f.y;
    const bool blocked = core.SomethingInFront();
    // With an obstacle in front the spine is held level and the aim may not point below the
    // horizon.
    if (blocked) {
        sy = 0.0f;
        ay = Clamp(ay, 0.0f, 1.0f);
    }
    if (autoLean) {
        // A weapon that is drawn and not reloading; until characters hold weapons, a drawn one.
        const bool weaponReady = core.equippedWeapon;
        core.lean = SomethingInFrontAim(LeanProbeDistance) && weaponReady
                        ? (s > 0.0f ? -LeanAmount : LeanAmount)
                        : 0.0f;
    }
    float sx = f.x - u.x / 5.0f;
    float sz = f.z - u.z / 5.0f;
    if (core.crouch) {
        ay = Clamp(ay, -0.7f, 0.4f);
        const Vec3 c = r * (s > 0.0f ? 0.3f : -0.3f);
        sx += c.x;
        sy += c.y;
        sz += c.z;
        // Unless blocked, this replaces the pitch worked out above, including the c.y just added.
        if (!blocked) sy = -0.5f;
    }
    // Recoil pushes both directions along the view's up axis, the spine twice as far: for a level
    // view and a recoil of 1, the aim rises by 0.1 and the spine by 0.2.
    const float k = core.recoil;
    const Vec3 aimAt(f.x + u.x * k / 10.0f, ay + u.y * k / 10.0f, f.z + u.z * k / 10.0f);
    core.aimRotationAux =
        Lerp(core.aimRotationAux, LookRotation(aimAt, Axis::Up), dt * AimTurnRate);
    // The unarmed melee stance stops here: its aim rotation is already updated, but the spine is
    // not overridden.
    if (melee && !core.equippedWeapon) {
        applySpine = false;
        return;
    }
    const Vec3 spineAt(sx + u.x * k / 5.0f, sy + u.y * k / 5.0f, sz + u.z * k / 5.0f);
    // With no lean, (0, 0.5, 0, 1) describes a turn of 2 * atan(0.5), about 53 degrees, around the
    // Y axis; core.lean adds a Z part. In the product below the start rotation acts first and the
    // look direction last.
    const Quat lean = QuatXYZW(0.0f, 0.5f, core.lean, 1.0f);
    const Quat g = LookRotation(spineAt, Axis::Up) * lean * core.startSpineRot;
    core.aimRotationSpineAux = Lerp(core.aimRotationSpineAux, g, dt * AimTurnRate);
}

// Eases out of the aim: the lean is reset at once, while camera height and rotations blend back.
// The height is moved only here, so it stands still during aiming.
void PlayerController::RelaxedLateStep(HumanoidCore& core, const Transform& view) {
    const float dt = GetWorld().GetTime().deltaTime;
    Camera::CameraCore& camera = *cameraCore.Get();
    core.lean = 0.0f;
    camera.targetOffset.y =
        Lerp(camera.targetOffset.y, core.isSwimming ? targetOffsetYSwimming : targetOffsetYGrounded,
             dt * CameraHeightRate);
    SetLookTarget(core, HeadPosition(core) + view.Forward());

    const Object* spineObject = core.aimHelperSpine.Get();
    if (!spineObject) return;
    const Transform& spine = spineObject->GetTransform();
    // The stored rotation drifts toward the bone's current one and OnLateFrame then writes it
    // back, so the aimed pose fades out instead of snapping.
    core.aimRotationSpineAux =
        Lerp(core.aimRotationSpineAux, spine.Rotation(), dt * SpineRelaxRate);
    Vec3 d(0.0f);
    // Which of the bone's axes points out of the chest depends on the skeleton, so a setting
    // selects it.
    switch (core.advancedSettings.spineFacingDirection) {
        case HumanoidCore::Direction::Forward:
            d = spine.Forward();
            break;
        case HumanoidCore::Direction::Back:
            d = -spine.Forward();
            break;
        case HumanoidCore::Direction::Up:
            d = spine.Up();
            break;
        case HumanoidCore::Direction::Down:
            d = -spine.Up();
            break;
        case HumanoidCore::Direction::Left:
            d = -spine.Right();
            break;
        case HumanoidCore::Direction::Right:
            d = spine.Right();
            break;
    }
    // A downward direction is levelled: -0.3 becomes 0.
    float dy = Clamp(d.y, 0.0f, 5.0f);
    if (core.crouch)
        if (const Object* turned = core.transformToRotate.Get()) {
            // Crouching shifts the aim by 0.3 against the body's right axis.
            const Vec3 c = turned->GetTransform().Right() * 0.3f;
            d.x -= c.x;
            dy -= c.y;
            d.z -= c.z;
        }
    core.aimRotationAux =
        Lerp(core.aimRotationAux, LookRotation(Vec3(d.x, dy, d.z), Axis::Up), dt * AimRelaxRate);
}

}  // namespace Gaitwork::Player
