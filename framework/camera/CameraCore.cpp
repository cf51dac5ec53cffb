#include "framework/camera/CameraCore.h"

#include "platform/core/Object.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RayHit.h"
#include "platform/render/Camera.h"

using namespace Engine;

namespace Gaitwork::Camera {

SW_REFLECT(CameraCore) {
    type.Field("cameraObject", &CameraCore::cameraObject)
        .Field("target", &CameraCore::target)
        .Field("targetOffset", &CameraCore::targetOffset)
        .Field("targetDistance", &CameraCore::targetDistance)
        .Field("smoothCamera", &CameraCore::smoothCamera)
        .Field("smoothCameraRate", &CameraCore::smoothCameraRate)
        .Field("collisionLayers", &CameraCore::collisionLayers)
        .Field("targetDistanceModifier", &CameraCore::targetDistanceModifier)
        .Field("targetRotationModifier", &CameraCore::targetRotationModifier)
        .Field("cameraPivot", &CameraCore::cameraPivot)
        .Field("useTargetOffset", &CameraCore::useTargetOffset);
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

void CameraCore::DrawBetweenSteps(bool on) {
    // The rig moves in physics steps while frames come at their own rate: the camera is drawn
    // between its poses at the ends of the last two steps, as the bodies it follows are.
    PhysicsWorld* physics = PhysicsWorld::Of(GetWorld());
    Engine::Camera* camera = cameraObject.Get();
    if (physics && camera) physics->SetInterpolated(camera->GetObject(), on);
}

void CameraCore::OnPhysicsStep() {
    Engine::Camera* camera = cameraObject.Get();
    Object* yaw = cameraPivot.size() > 0 ? cameraPivot[0].Get() : nullptr;
    Object* pitch = cameraPivot.size() > 1 ? cameraPivot[1].Get() : nullptr;
    Object* followed = target.Get();
    if (!camera || !yaw || !pitch || !followed) return;
    const float dt = GetWorld().GetTime().deltaTime;
    Transform& cam = camera->GetTransform();

    const Vec3 f = cam.Forward();
    const Vec3 r = cam.Right();
    currentOffset +=
        (targetOffset + targetOffsetModifer - currentOffset) * Clamp01(smoothCameraRate * dt);
    yaw->GetTransform().SetLocalEulerAngles(Vec3(0.0f, cameraXAxis, 0.0f));
    cameraZClamp = Lerp(cameraZClamp, 70.0f, Clamp01(dt * 8.0f));
    cameraZAxis = Clamp(cameraZAxis, -60.0f, cameraZClamp);
    pitch->GetTransform().SetLocalEulerAngles(Vec3(cameraZAxis, 0.0f, 0.0f));

    // Probes from the yaw pivot back toward the camera: straight behind, then toward the
    // shoulder; a hit pulls the camera in front of what was hit.
    const Vec3 o = yaw->GetTransform().Position();
    const uint32_t mask = static_cast<uint32_t>(collisionLayers);
    RayHit hit;
    bool blocked =
        mask != 0 && Physics::SphereCast(GetWorld(), o, 0.1f, -f, hit, targetDistance * 0.5f, mask);
    if (!blocked && mask != 0)
        blocked = Physics::SphereCast(GetWorld(), o, 0.2f, r * (currentOffset.x * 0.5f) - f, hit,
                                      targetDistance, mask);
    const Vec3 local = cam.LocalPosition();
    if (blocked) {
        currentCamDistance =
            Clamp(glm::length(o - hit.point) - targetDistanceModifier, 0.1f, targetDistance);
        const Vec3 goal(0.0f, 0.0f, 0.3f - currentCamDistance);
        cam.SetLocalPosition(local + (goal - local) * Clamp01(dt * 100.0f));
    } else {
        currentCamDistance = targetDistance - targetDistanceModifier;
        const Vec3 goal(useTargetOffset ? currentOffset.x : 0.0f, 0.0f, -currentCamDistance);
        cam.SetLocalPosition(local + (goal - local) * Clamp01(dt * 10.0f));
    }

    // The rig follows the target, raised along the up axis of the target's root.
    const Transform& t = followed->GetTransform();
    const Transform* root = &t;
    while (root->Parent()) root = root->Parent();
    Vec3 q = t.Position() + root->Up() * (useTargetOffset ? currentOffset.y : 0.0f);
    Transform& rig = GetTransform();
    if (smoothCamera) q = rig.Position() + (q - rig.Position()) * Clamp01(smoothCameraRate * dt);
    rig.SetPosition(q);

    cam.SetLocalRotation(Lerp(cam.LocalRotation(), targetRotationModifier, dt * 2.0f));
}

}  // namespace Gaitwork::Camera
