/*
 * Places a camera behind the active player vehicle or at its cab eye point, once per late frame.
 * Each pass settles the view toggle and whether the camera is on, picks the vehicle, then computes
 * the pose from its drawn transform. `snap_` links these steps: a change of view, vehicle or
 * camera state sets it, and the next placed pose skips smoothing and clears it.
 */
#include "platform/vehicle/VehicleCamera.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/VehicleController.h"

namespace Engine {

SW_REFLECT(VehicleCamera) {
    type.Field("cameraDepth", &VehicleCamera::cameraDepth);
    type.Field("followTime", &VehicleCamera::followTime);
    type.Field("turnTime", &VehicleCamera::turnTime);
    type.Field("lookHeight", &VehicleCamera::lookHeight);
    type.Field("pitchOffset", &VehicleCamera::pitchOffset);
    type.Field("collisionMargin", &VehicleCamera::collisionMargin);
    type.Field("cabView", &VehicleCamera::cabView);
    type.Op("ToggleView", &VehicleCamera::ToggleView);
}

namespace {

// The share of a gap closed in dt seconds by smoothing that closes 95 % of it in `time`.
float Approach(float dt, float time) {
    if (!(time > 0.0f)) return 1.0f;
    // With dt equal to `time` this gives 1 - e^-3, about 0.95. Two steps of half that length leave
    // the same remaining gap as one full step, which is why the result does not depend on frame
    // rate.
    return 1.0f - std::exp(-3.0f * dt / time);
}

// Heading in degrees about the up axis: 0 along +z, 90 along +x.
float HeadingOf(const Vec3& forward) {
    return std::atan2(forward.x, forward.z) * kRad2Deg;
}

}  // namespace

void VehicleCamera::OnStart() {
    if (Camera* cam = GetObject().GetComponent<Camera>())
        if (cam->depth < cameraDepth) cam->depth = cameraDepth;
}

void VehicleCamera::OnEnable() {
    snap_ = true;
}

void VehicleCamera::OnLateFrame() {
    World& world = GetWorld();
    if (const InputService* in = InputService::Find(world); in && in->GetKeyDown(KeyCode::C))
        ToggleView();

    const Camera* cam = GetObject().GetComponent<Camera>();
    const bool cameraOn = !cam || cam->IsActiveAndEnabled();
    // Tracked before the vehicle is looked up, so a camera switched on while there is no vehicle
    // still requests a snap, which waits until one appears.
    if (cameraOn && !cameraWasOn_) snap_ = true;
    cameraWasOn_ = cameraOn;

    VehicleController* v = VehicleController::ActivePlayer(world);
    if (v != target_.Get()) {
        target_ = v;
        snap_ = true;
    }
    if (!v) {
        // Logged once per spell without a vehicle, and only while the camera is on; finding a
        // vehicle arms the message again.
        if (cameraOn && !warned_) {
            Log::Info("[VehicleCamera] No active player vehicle to follow");
            warned_ = true;
        }
        return;
    }
    warned_ = false;

    Transform& own = GetTransform();
    const Transform& vt = v->GetTransform();
    const float dt = world.GetTime().deltaTime;
    // The vehicle is followed where it is drawn (between physics steps), so that it holds
    // still in the view at any frame rate.
    const Vec3 vehicleAt = vt.DrawnPosition();
    const Quat vehicleTurn = vt.DrawnRotation();
    if (cabView) {
        own.SetPositionAndRotation(Vec3(vt.DrawnLocalToWorld() * Vec4(v->cabEye, 1.0f)),
                                   vehicleTurn);
        snap_ = false;
        return;
    }

    const Vec3 pivot = vehicleAt + Axis::Up * lookHeight;
    Vec3 flat = vehicleTurn * Axis::Forward;
    flat.y = 0.0f;
    // A vehicle pointing straight up or down has no flat heading, so the previous one is kept.
    const float targetYaw = IsZero(flat) ? yaw_ : HeadingOf(flat);
    yaw_ = snap_ ? targetYaw : yaw_ + DeltaAngle(yaw_, targetYaw) * Approach(dt, turnTime);
    const Vec3 back = AngleAxis(yaw_, Axis::Up) * Axis::Forward;
    Vec3 desired = vehicleAt - back * v->chaseDistance + Axis::Up * v->chaseHeight;

    // Keep walls and slopes between the vehicle and the camera from hiding it.
    if (const PhysicsWorld* pw = PhysicsWorld::Of(world)) {
        const Vec3 toCam = desired - pivot;
        const float len = Length(toCam);
        RayHit hit;
        // The ray runs from the look point to the camera and skips the vehicle's own body, which
        // would otherwise block it. With the camera 10 m away, a wall at 6 m and a margin of 0.3,
        // the offset is scaled by 0.57. The floor of zero stops a very near wall from pushing the
        // camera past the pivot.
        if (len > 1e-3f && pw->RaycastIgnoring(v->Body(), pivot, toCam, hit, len))
            desired = pivot + toCam * (std::max(0.0f, hit.distance - collisionMargin) / len);
    }

    const Vec3 pos = snap_ ? desired : Lerp(own.Position(), desired, Approach(dt, followTime));
    const Vec3 look = pivot - pos;
    Quat rot = LookRotation(look, Axis::Up);
    // Multiplied on the right, so the tilt is about the camera's own right axis after it has been
    // aimed at the pivot.
    rot = rot * AngleAxis(pitchOffset, Axis::Right);
    own.SetPositionAndRotation(pos, rot);
    snap_ = false;
}

}  // namespace Engine
