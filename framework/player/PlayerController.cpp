#include "framework/player/PlayerController.h"

#include "framework/camera/CameraCore.h"
#include "framework/core/HumanoidCore.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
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

void PlayerController::OnDisable() {
    if (InputService* in = InputService::Find(GetWorld())) in->SetCursorLock(CursorLockMode::None);
}

void PlayerController::OnFrame() {
    InputService* in = InputService::Find(GetWorld());
    HumanoidCore* core = humanoidCore.Get();
    Camera::CameraCore* camera = cameraCore.Get();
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
        camera->SetCameraZ(-(in->GetAxisRaw("Mouse Y") * mouseSensitivity));
    }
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
        camera.SetTargetOffsetModifier(core.crouch ? Vec2(0.0f, -CrouchCameraDrop) : Vec2(0.0f));
    }
    for (size_t i = 0; i < keyCodes.size() && i < WeaponSlots; ++i)
        if (in.GetKeyDown(keyCodes[i])) core.SwitchWeapon(static_cast<int>(i));
    if (runMode == RunMode::Hold)
        core.PlayerRun(in.GetKey(runKey));
    else if (in.GetKeyDown(runKey))
        core.ToggleRun();
    if (aimMode == AimMode::Hold)
        core.SetAim(in.GetKey(aimKey) || (in.GetKey(shootKey) && core.equippedWeapon));
    else if (in.GetKeyDown(aimKey))
        core.ToggleAim();
    if (in.GetKeyDown(equipWeaponKey)) core.ToggleWeapon();
    if ((in.GetKey(shootKey) && core.equippedWeapon) ||
        (in.GetKeyDown(shootKey) && !core.equippedWeapon))
        core.UseWeapon();
    if (in.GetKeyDown(reloadKey)) core.ReloadWeapon();
    // The pickup key reaches the pickup component once the framework has one.
}

void PlayerController::PlayerMovement() {
    HumanoidCore& core = *humanoidCore.Get();
    if (core.humanoidStatus == HumanoidCore::Status::Dead) return;
    const Transform& view = cameraCore->cameraObject.Get()
                                ? cameraCore->cameraObject->GetTransform()
                                : cameraCore->GetTransform();
    const Vec3 f = view.Forward();
    const Vec3 r = view.Right();
    const Vec2 m = movementAxis;
    core.moveAxis = Vec3(f.x * m.y + m.x * r.x, 0.0f, f.z * m.y + m.x * r.z);
    if ((!core.inMoveState && !core.isSwimming) || core.isClimbing) return;
    if (core.isAiming) core.rotationAux = LookRotation(Vec3(f.x, 0.0f, f.z), Axis::Up);
    if (Object* turned = core.transformToRotate.Get()) {
        const Animator* animator = core.playerAnimator.Get();
        const Quat from =
            animator ? animator->GetTransform().Rotation() : turned->GetTransform().Rotation();
        turned->GetTransform().SetRotation(
            Lerp(from, core.rotationAux, Clamp01(GetWorld().GetTime().deltaTime * TurnRate)));
    }
    if (glm::dot(core.moveAxis, core.moveAxis) >= MinMoveSquared && !core.isAiming)
        core.rotationAux = LookRotation(core.moveAxis, Axis::Up);
}

}  // namespace Gaitwork::Player
