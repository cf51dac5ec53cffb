// The player's input turned into commands for one character core and turns of the orbit
// camera. Each frame it reads the movement and look axes and the action keys through the input
// service, forwards them, keeps the camera on the free shoulder while aiming, on the body or
// the limp ragdoll, nearer while aiming and farther while swimming, and turns the character
// toward its direction of travel (or, while aiming, toward the camera's view). Late in each
// frame it places the head's look target, the aim and spine rotations, the lean around corners
// and the camera height. The pickup and equipment calls have their places here and act once
// those parts of the framework exist.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/input/KeyCode.h"
#include "platform/math/Math.h"

namespace Engine {
class InputService;
}

namespace Gaitwork::Camera {
class CameraCore;
}

namespace Gaitwork::Player {

class HumanoidCore;
class HumanoidEquipment;
class HumanoidPickup;

class PlayerController : public Engine::Behaviour {
    SW_COMPONENT(PlayerController, Engine::Behaviour)
public:
    SW_NESTED_ENUM(AimMode, Hold, Toggle)
    SW_NESTED_ENUM(RunMode, Hold, Toggle)

    Engine::Ref<HumanoidCore> humanoidCore;
    /// The character's equipment component (only its presence is recorded) and its pickup
    /// component, which the pickup key reaches; both optional.
    Engine::Ref<HumanoidEquipment> humanoidEquipment;
    Engine::Ref<HumanoidPickup> humanoidPickup;
    Engine::Ref<Camera::CameraCore> cameraCore;  // replaced at start by the scene's camera
    bool canSwitchAimSide = true;
    bool autoLean = true;
    AimMode aimMode = AimMode::Hold;
    float aimCameraDifference = 0.3f;
    float swimCameraDifference = -0.3f;
    bool useDebug = false;
    float targetOffsetYGrounded = 1.5f;
    float targetOffsetYSwimming = 2.5f;
    RunMode runMode = RunMode::Hold;
    Engine::KeyCode jumpKey = Engine::KeyCode::Space;
    Engine::KeyCode runKey = Engine::KeyCode::LeftShift;
    Engine::KeyCode crouchKey = Engine::KeyCode::C;
    Engine::KeyCode shootKey = Engine::KeyCode::Mouse0;
    Engine::KeyCode aimKey = Engine::KeyCode::Mouse1;
    Engine::KeyCode switchAimSideKey = Engine::KeyCode::T;
    Engine::KeyCode reloadKey = Engine::KeyCode::R;
    Engine::KeyCode pickUpWeaponKey = Engine::KeyCode::E;
    Engine::KeyCode equipWeaponKey = Engine::KeyCode::Tab;
    float mouseSensitivity = 3.0f;  // degrees of camera turn per unit of look axis, per frame
    Engine::Vec2 movementAxis{0.0f};
    std::vector<Engine::KeyCode> keyCodes{
        Engine::KeyCode::Digit1, Engine::KeyCode::Digit2, Engine::KeyCode::Digit3,
        Engine::KeyCode::Digit4, Engine::KeyCode::Digit5, Engine::KeyCode::Digit6,
        Engine::KeyCode::Digit7, Engine::KeyCode::Digit8, Engine::KeyCode::Digit9};
    float originalSide = 0.0f;  // the camera's shoulder offset at start

    // ---- fixed tuning ----
    /// Weapon slots the slot keys reach: the first this many entries of keyCodes.
    static constexpr size_t WeaponSlots = 9;
    /// How far the camera's height offset drops while the character crouches, m.
    static constexpr float CrouchCameraDrop = 0.5f;
    /// Rate of the character's turn toward its facing: a frame of dt seconds closes dt x rate
    /// of the gap, at most all.
    static constexpr float TurnRate = 10.0f;
    /// Squared length of the movement (m² as the axes give it) below which the character
    /// keeps its facing.
    static constexpr float MinMoveSquared = 9.99999944e-11f;
    /// The shoulder probes from the camera's yaw pivot: radius, m, and reach as a share of
    /// the camera's targetDistance.
    static constexpr float ShoulderProbeRadius = 0.2f;
    static constexpr float ShoulderProbeReach = 0.5f;
    /// m ahead within which a wall lets the aiming character lean around it, and the lean.
    static constexpr float LeanProbeDistance = 2.0f;
    static constexpr float LeanAmount = 0.2f;
    /// Rates (1/s) of the late step: the aim and spine rotations while aiming, the spine and
    /// the aim when relaxed, the camera height.
    static constexpr float AimTurnRate = 15.0f;
    static constexpr float SpineRelaxRate = 20.0f;
    static constexpr float AimRelaxRate = 10.0f;
    static constexpr float CameraHeightRate = 6.0f;

    bool LoadedEquipmentPlugin() const { return loadedEquipmentPlugin; }
    bool LoadedPickupPlugin() const { return loadedPickupPlugin; }

    /// Whether a lean around a corner is possible: the way straight ahead is blocked within
    /// `distance` m but clear from a point 0.75 m toward the camera's shoulder.
    bool SomethingInFrontAim(float distance) const;
    bool CurrentSideCollision() const { return currentSideCollision; }
    bool OppositeSideCollision() const { return oppositeSideCollision; }

    void OnStart() override;
    void OnFrame() override;
    /// After every frame step: the look target, the aim and spine rotations, the lean and the
    /// camera height.
    void OnLateFrame() override;
    /// Switched off, or with the character, the controller lets go of the cursor: the mouse
    /// is a pointer again for whatever takes over (a vehicle, a panel).
    void OnDisable() override;

private:
    void HandleKeyPress(Engine::InputService& in);
    void PlayerMovement();
    /// The camera's shoulder, distance modifier and target, each frame.
    void HandleCameraTarget();
    /// The shoulder-switch key: the camera goes to the other shoulder unless that is blocked.
    void SwitchCameraSide();
    void AimingLateStep(HumanoidCore& core, const Engine::Transform& view, bool& applySpine);
    void RelaxedLateStep(HumanoidCore& core, const Engine::Transform& view);
    /// The transform whose axes are the camera's view: the camera, or the rig without one.
    const Engine::Transform& View() const;

    bool loadedEquipmentPlugin = false;
    bool loadedPickupPlugin = false;
    bool currentSideCollision = false;
    bool oppositeSideCollision = false;
};

}  // namespace Gaitwork::Player
