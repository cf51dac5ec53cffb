// The third-person orbit camera of the walking character: a rig that follows a target with a
// yaw pivot and a pitch pivot below it and the camera below those, keeps a shoulder and a
// height offset, and pulls the camera in when something lies between the target and it. The
// rig is placed once per physics step; its camera is drawn between the steps, following and
// turning every frame, while game logic reads the stepped placement. One exists per scene (a
// singleton).
#pragma once

#include <vector>

#include "framework/items/Singleton.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/math/Math.h"

namespace Engine {
class Camera;
}

namespace Gaitwork::Camera {

class CameraCore : public Core::Helpers::Singleton<CameraCore> {
    SW_COMPONENT(CameraCore, Engine::Behaviour)
public:
    static constexpr const char* Version = "0.1.0";

    Engine::Ref<Engine::Camera> cameraObject;  // found at start
    Engine::Ref<Engine::Object> target;        // what the rig follows
    Engine::Vec2 targetOffset{0.5f, 1.5f};     // x: shoulder (camera right), y: height
    float targetDistance = 2.0f;               // m behind the pitch pivot when free
    bool smoothCamera = false;                 // smooth the rig's own position
    float smoothCameraRate = 3.0f;             // rate of the offset and position smoothing
    int collisionLayers = 0;                   // layer mask the camera collides with
    float targetDistanceModifier = 0.0f;       // m subtracted from the distance
    Engine::Quat targetRotationModifier{0.0f, 0.0f, 0.0f, 0.0f};  // camera's local goal turn
    std::vector<Engine::Ref<Engine::Object>> cameraPivot =
        std::vector<Engine::Ref<Engine::Object>>(2);  // [0] the yaw pivot, [1] the pitch pivot
    bool useTargetOffset = false;                     // the shoulder and height offsets apply

    // ---- fixed tuning ----
    // A rate is a share of the gap closed per second: a step of dt seconds closes dt x rate of
    // it, at most all.
    /// Pitch limits, degrees (positive looks down). Looking down, the limit starts at 0 when
    /// the rig is created and rises toward PitchDownLimit at PitchLimitRiseRate.
    static constexpr float PitchUpLimit = -60.0f;
    static constexpr float PitchDownLimit = 70.0f;
    static constexpr float PitchLimitRiseRate = 8.0f;
    /// The probes from the yaw pivot toward the camera. Straight behind: radius, m, and reach
    /// as a share of targetDistance. Then toward the shoulder: radius, m, turned aside by this
    /// share of the shoulder offset, reaching targetDistance.
    static constexpr float BehindProbeRadius = 0.1f;
    static constexpr float BehindProbeReach = 0.5f;
    static constexpr float ShoulderProbeRadius = 0.2f;
    static constexpr float ShoulderProbeTurn = 0.5f;
    /// A blocked camera keeps at least MinCamDistance (m) from the yaw pivot and is placed
    /// BlockedPullIn (m) nearer than the distance it keeps.
    static constexpr float MinCamDistance = 0.1f;
    static constexpr float BlockedPullIn = 0.3f;
    /// The camera's local place goes to its goal at the first rate while blocked (it snaps in
    /// front of obstacles) and at the second while free (it eases back out).
    static constexpr float BlockedPlaceRate = 100.0f;
    static constexpr float FreePlaceRate = 10.0f;
    /// Rate of the camera's local turn toward targetRotationModifier.
    static constexpr float TurnRate = 2.0f;

    void SetTarget(Engine::Object* targetTransform) { target = targetTransform; }
    Engine::Object* GetTarget() const { return target.Get(); }
    /// Adds to the accumulated yaw, degrees.
    void SetCameraX(float xAxis) { cameraXAxis += xAxis; }
    /// Adds to the accumulated pitch, degrees (positive tilts the view down); clamped at the
    /// next physics step.
    void SetCameraZ(float zAxis) { cameraZAxis += zAxis; }
    void SetTargetDistanceModifier(float modifier) { targetDistanceModifier = modifier; }
    void SetTargetOffsetModifier(const Engine::Vec2& modifier) { targetOffsetModifer = modifier; }

    float CameraXAxis() const { return cameraXAxis; }
    float CameraZAxis() const { return cameraZAxis; }
    float CurrentCamDistance() const { return currentCamDistance; }
    const Engine::Vec2& CurrentOffset() const { return currentOffset; }
    const Engine::Vec2& TargetOffsetModifier() const { return targetOffsetModifer; }
    float CameraZClamp() const { return cameraZClamp; }

    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPhysicsStep() override;
    void OnLateFrame() override;

private:
    /// Puts the correction that draws the camera between steps on it, or takes it off.
    void DrawBetweenSteps(bool on);

    Engine::Vec2 targetOffsetModifer{0.0f};
    Engine::Vec2 currentOffset{0.0f};
    float currentCamDistance = 0.0f;
    float cameraXAxis = 0.0f;
    float cameraZAxis = 0.0f;
    float cameraZClamp = 0.0f;

    // Drawing between physics steps: the rig's position and the camera's local place and turn
    // at the start and the end of the last step, and the correction on the camera's transform.
    Engine::Vec3 rigFrom_{0.0f}, rigTo_{0.0f}, camFrom_{0.0f}, camTo_{0.0f};
    Engine::Quat camTurnFrom_ = Engine::Identity(), camTurnTo_ = Engine::Identity();
    uint64_t stepChange_ = 0;  // the camera's change count at the end of the last step
    bool stepped_ = false;     // a step has placed the rig since it was enabled
    Engine::Transform::DrawCorrection drawn_;
    Engine::Ref<Engine::Object> drawnOn_;  // the object whose transform carries drawn_
};

}  // namespace Gaitwork::Camera
