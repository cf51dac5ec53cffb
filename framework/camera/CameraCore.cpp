#include "framework/camera/CameraCore.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RayHit.h"
#include "platform/render/Camera.h"

using namespace Engine;

namespace Gaitwork::Camera {

SW_REFLECT(CameraCore) {
    type.Field("cameraObject", &CameraCore::cameraObject);
    type.Field("target", &CameraCore::target);
    type.Field("targetOffset", &CameraCore::targetOffset);
    type.Field("targetDistance", &CameraCore::targetDistance);
    type.Field("smoothCamera", &CameraCore::smoothCamera);
    type.Field("smoothCameraRate", &CameraCore::smoothCameraRate);
    type.Field("collisionLayers", &CameraCore::collisionLayers);
    type.Field("targetDistanceModifier", &CameraCore::targetDistanceModifier);
    type.Field("targetRotationModifier", &CameraCore::targetRotationModifier);
    type.Field("cameraPivot", &CameraCore::cameraPivot);
    type.Field("useTargetOffset", &CameraCore::useTargetOffset);
}

void CameraCore::OnStart() {
    cameraObject = GetObject().GetComponentInChildren<Engine::Camera>();
    currentCamDistance = targetDistance;
    DrawBetweenSteps(true);
}

void CameraCore::OnEnable() {
    DrawBetweenSteps(true);
}

void CameraCore::OnDisable() {
    DrawBetweenSteps(false);
}

void CameraCore::OnDestroy() {
    DrawBetweenSteps(false);
}

void CameraCore::DrawBetweenSteps(bool on) {
    drawn_.active = false;
    stepped_ = false;
    Engine::Camera* camera = cameraObject.Get();
    Object* carrier = camera ? &camera->GetObject() : nullptr;
    if (Object* was = drawnOn_.Get(); was && (!on || was != carrier)) {
        if (was->GetTransform().GetDrawCorrection() == &drawn_)
            was->GetTransform().SetDrawCorrection(nullptr);
        drawnOn_ = nullptr;
    }
    // A camera that already carries a correction (one on a body) keeps it.
    if (!on || !carrier || carrier->GetTransform().GetDrawCorrection()) return;
    carrier->GetTransform().SetDrawCorrection(&drawn_);
    drawnOn_ = carrier;
}

void CameraCore::OnLateFrame() {
    // The rig is placed in physics steps, frames come at their own rate: the camera is drawn
    // with the rig between its positions at the ends of the last two steps, the camera's own
    // place and turn between theirs, and the pivots at the yaw and pitch asked for so far
    // (which the next step applies), so that following and turning both move every frame.
    drawn_.active = false;
    Engine::Camera* camera = cameraObject.Get();
    Object* yaw = cameraPivot.size() > 0 ? cameraPivot[0].Get() : nullptr;
    Object* pitch = cameraPivot.size() > 1 ? cameraPivot[1].Get() : nullptr;
    if (!stepped_ || !camera || !yaw || !pitch || drawnOn_.Get() != &camera->GetObject()) return;
    const Transform& cam = camera->GetTransform();
    // Moved by code since the step: drawn where it was put.
    if (cam.ChangeCount() != stepChange_) return;
    const Time& time = GetWorld().GetTime();
    const float alpha = time.fixedDeltaTime > 0.0
                            ? static_cast<float>(std::clamp(
                                  (time.time - time.fixedTime) / time.fixedDeltaTime, 0.0, 1.0))
                            : 1.0f;

    // Down the chain rig > yaw pivot > pitch pivot > camera, each drawn placement from its
    // parent's drawn one and its own drawn local values.
    const Transform& rig = GetTransform();
    const Transform& y = yaw->GetTransform();
    const Transform& p = pitch->GetTransform();
    const Mat4 shift =
        glm::translate(Mat4(1.0f), LerpUnclamped(rigFrom_, rigTo_, alpha) - rig.Position());
    auto below = [](const Transform& t) {  // parent placement relative to an upper transform
        return t.Parent() ? t.Parent()->LocalToWorld() : Mat4(1.0f);
    };
    const Quat yawTurn = Euler(Vec3(0.0f, cameraXAxis, 0.0f));
    const Quat pitchTurn = Euler(Vec3(Clamp(cameraZAxis, PitchUpLimit, cameraZClamp), 0.0f, 0.0f));
    const Quat camTurn = Slerp(camTurnFrom_, camTurnTo_, alpha);
    const Mat4 yawAt = shift * below(y) * TRS(y.LocalPosition(), yawTurn, y.LocalScale());
    const Mat4 pitchAt = yawAt * glm::inverse(y.LocalToWorld()) * below(p) *
                         TRS(p.LocalPosition(), pitchTurn, p.LocalScale());
    const Mat4 camAt = pitchAt * glm::inverse(p.LocalToWorld()) * below(cam) *
                       TRS(LerpUnclamped(camFrom_, camTo_, alpha), camTurn, cam.LocalScale());
    auto parentTurn = [](const Transform& t) {
        return t.Parent() ? t.Parent()->Rotation() : Identity();
    };
    const Quat turn = parentTurn(y) * yawTurn * Inverse(y.Rotation()) * parentTurn(p) * pitchTurn *
                      Inverse(p.Rotation()) * parentTurn(cam) * camTurn;
    drawn_.matrix = camAt * glm::inverse(cam.LocalToWorld());
    drawn_.rotation = Normalized(turn * Inverse(cam.Rotation()));
    drawn_.change = stepChange_;
    drawn_.active = true;
}

void CameraCore::OnPhysicsStep() {
    Engine::Camera* camera = cameraObject.Get();
    Object* yaw = cameraPivot.size() > 0 ? cameraPivot[0].Get() : nullptr;
    Object* pitch = cameraPivot.size() > 1 ? cameraPivot[1].Get() : nullptr;
    Object* followed = target.Get();
    if (!camera || !yaw || !pitch || !followed) return;
    const float dt = GetWorld().GetTime().deltaTime;
    Transform& cam = camera->GetTransform();
    Transform& rig = GetTransform();
    // Where this step starts from, for drawing between the steps.
    rigFrom_ = rig.Position();
    camFrom_ = cam.LocalPosition();
    camTurnFrom_ = cam.LocalRotation();

    const Vec3 f = cam.Forward();
    const Vec3 r = cam.Right();
    currentOffset +=
        (targetOffset + targetOffsetModifer - currentOffset) * Clamp01(smoothCameraRate * dt);
    yaw->GetTransform().SetLocalEulerAngles(Vec3(0.0f, cameraXAxis, 0.0f));
    cameraZClamp = Lerp(cameraZClamp, PitchDownLimit, Clamp01(dt * PitchLimitRiseRate));
    cameraZAxis = Clamp(cameraZAxis, PitchUpLimit, cameraZClamp);
    pitch->GetTransform().SetLocalEulerAngles(Vec3(cameraZAxis, 0.0f, 0.0f));

    // Probes from the yaw pivot back toward the camera: straight behind, then toward the
    // shoulder; a hit pulls the camera in front of what was hit.
    const Vec3 o = yaw->GetTransform().Position();
    const uint32_t mask = static_cast<uint32_t>(collisionLayers);
    RayHit hit;
    bool blocked = mask != 0 && Physics::SphereCast(GetWorld(), o, BehindProbeRadius, -f, hit,
                                                    targetDistance * BehindProbeReach, mask);
    if (!blocked && mask != 0)
        blocked = Physics::SphereCast(GetWorld(), o, ShoulderProbeRadius,
                                      r * (currentOffset.x * ShoulderProbeTurn) - f, hit,
                                      targetDistance, mask);
    const Vec3 local = cam.LocalPosition();
    if (blocked) {
        currentCamDistance = Clamp(glm::length(o - hit.point) - targetDistanceModifier,
                                   MinCamDistance, targetDistance);
        const Vec3 goal(0.0f, 0.0f, BlockedPullIn - currentCamDistance);
        cam.SetLocalPosition(local + (goal - local) * Clamp01(dt * BlockedPlaceRate));
    } else {
        currentCamDistance = targetDistance - targetDistanceModifier;
        const Vec3 goal(useTargetOffset ? currentOffset.x : 0.0f, 0.0f, -currentCamDistance);
        cam.SetLocalPosition(local + (goal - local) * Clamp01(dt * FreePlaceRate));
    }

    // The rig follows the target, raised along the up axis of the target's root.
    const Transform& t = followed->GetTransform();
    const Transform* root = &t;
    while (root->Parent()) root = root->Parent();
    Vec3 q = t.Position() + root->Up() * (useTargetOffset ? currentOffset.y : 0.0f);
    if (smoothCamera) q = rig.Position() + (q - rig.Position()) * Clamp01(smoothCameraRate * dt);
    rig.SetPosition(q);

    cam.SetLocalRotation(Lerp(cam.LocalRotation(), targetRotationModifier, dt * TurnRate));

    rigTo_ = rig.Position();
    camTo_ = cam.LocalPosition();
    camTurnTo_ = cam.LocalRotation();
    stepChange_ = cam.ChangeCount();
    stepped_ = true;
}

}  // namespace Gaitwork::Camera
