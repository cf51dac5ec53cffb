#include "platform/vehicle/VehicleCamera.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace Engine {

SW_REFLECT(VehicleCamera) {
    type.Field("cameraDepth", &VehicleCamera::cameraDepth);
    type.Field("followTime", &VehicleCamera::followTime);
    type.Field("turnTime", &VehicleCamera::turnTime);
    type.Field("lookHeight", &VehicleCamera::lookHeight);
    type.Field("pitchOffset", &VehicleCamera::pitchOffset);
    type.Field("collisionMargin", &VehicleCamera::collisionMargin);
    type.Field("collisionRadius", &VehicleCamera::collisionRadius);
    type.Field("workSideTurn", &VehicleCamera::workSideTurn);
    type.Field("dragTurn", &VehicleCamera::dragTurn);
    type.Field("cabView", &VehicleCamera::cabView);
    type.Op("ToggleView", &VehicleCamera::ToggleView);
}

namespace {

// Smoothing over a given time leaves e^-kSettle (5 %) of a gap open at its end.
constexpr float kSettle = 3.0f;

// The share of a gap closed in dt seconds by smoothing that closes 95 % of it in `time`.
float Approach(float dt, float time) {
    if (!(time > 0.0f)) return 1.0f;
    return 1.0f - std::exp(-kSettle * dt / time);
}

// The screen a drag is measured against when there is no user interface, pixels.
constexpr float kFallbackScreenWidth = 1920.0f, kFallbackScreenHeight = 1080.0f;

// The sweep that keeps the camera clear: a way shorter than kMinSweep (m) is not swept; the
// vehicle's own colliders are passed by stepping kPassOwn (m) beyond each, at most
// kOwnColliderPasses times.
constexpr float kMinSweep = 1e-3f;
constexpr float kPassOwn = 0.05f;
constexpr int kOwnColliderPasses = 4;

// The work view: without a tool it looks this far ahead of the turning part, m; a tool or a
// work target nearer than kMinHeadingReach (m, on the level) has no heading of its own.
constexpr float kToollessReach = 5.0f;
constexpr float kMinHeadingReach = 0.5f;
// The view is led toward the work target: by kLeadShare of the angle to a target within
// kFullLeadAngle of the tool (degrees), by less and less beyond, by nothing for one
// straight behind.
constexpr float kFullLeadAngle = 60.0f;
constexpr float kLeadShare = 0.5f;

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

void VehicleCamera::ReadDrag(bool turn) {
    const InputService* in = InputService::Find(GetWorld());
    if (!in) return;
    const UiSystem* ui = UiSystem::Find(GetWorld());
    const Vec2 screen = ui ? ui->ScreenSize() : Vec2(kFallbackScreenWidth, kFallbackScreenHeight);
    const float perPixel = dragTurn / std::max(1.0f, std::min(screen.x, screen.y));
    for (const PointerEvent& e : in->PointerEvents()) {
        int* slot = std::find(std::begin(dragging_), std::end(dragging_), e.pointerId);
        const bool mine = slot != std::end(dragging_);
        if (e.phase == PointerPhase::Down) {
            // Only a press on no control drags the view (a pointer number is used again
            // for a later press, which decides afresh).
            if (mine) *slot = -1;
            if (in->PointerClaimed(e.pointerId)) continue;
            if (int* free = std::find(std::begin(dragging_), std::end(dragging_), -1);
                free != std::end(dragging_))
                *free = e.pointerId;
        } else if (mine && e.phase == PointerPhase::Move) {
            if (turn) workTurn_ += e.delta.x * perPixel;
        } else if (mine) {
            *slot = -1;
        }
    }
    workTurn_ = DeltaAngle(0.0f, workTurn_);
}

Vec3 VehicleCamera::KeepClear(const VehicleController& v, const Vec3& from, const Vec3& to) const {
    const PhysicsWorld* pw = PhysicsWorld::Of(GetWorld());
    const Vec3 way = to - from;
    const float len = Length(way);
    if (!pw || len < kMinSweep) return to;
    const Vec3 dir = way / len;
    const Rigidbody* own = v.Body();
    // The vehicle's own colliders are passed through: the sweep starts again just beyond.
    float travelled = 0.0f;
    for (int tries = 0; tries < kOwnColliderPasses; ++tries) {
        RayHit hit;
        if (!pw->SphereCast(from + dir * travelled, collisionRadius, dir, hit, len - travelled))
            return to;
        const Collider* c = hit.collider.Get();
        if (c && own && c->AttachedRigidbody() == own) {
            travelled += hit.distance + kPassOwn;
            if (travelled >= len) return to;
            continue;
        }
        return from + dir * std::max(0.0f, travelled + hit.distance - collisionMargin);
    }
    return to;
}

void VehicleCamera::OnLateFrame() {
    World& world = GetWorld();
    if (const InputService* in = InputService::Find(world); in && in->GetKeyDown(KeyCode::C))
        ToggleView();

    const Camera* cam = GetObject().GetComponent<Camera>();
    const bool cameraOn = !cam || cam->IsActiveAndEnabled();
    if (cameraOn && !cameraWasOn_) snap_ = true;
    cameraWasOn_ = cameraOn;

    VehicleController* v = VehicleController::ActivePlayer(world);
    if (v != target_.Get()) {
        target_ = v;
        snap_ = true;
    }
    if (!v) {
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
        workView_ = false;
        snap_ = false;
        return;
    }

    const bool work = v->Working();
    if (work != workView_) workTurn_ = 0.0f;
    workView_ = work;
    ReadDrag(work);
    // Each view has the point it looks at, the heading it wants to look along, and the spot
    // it stands back from by its distance and height.
    Vec3 pivot, standFrom;
    float targetYaw = yaw_, distance, height;
    if (work) {
        // Over the turning part, toward the tool, led toward the place it works next.
        const Transform& part = v->workPart->GetTransform();
        const Vec3 base = part.DrawnPosition();
        const Vec3 partForward = part.Forward();
        const Object* toolObject = v->workTool.Get();
        const Vec3 tool = toolObject ? toolObject->GetTransform().DrawnPosition()
                                     : base + partForward * kToollessReach;
        Vec3 reach = tool - base;
        reach.y = 0.0f;
        const float toolYaw =
            Length(reach) > kMinHeadingReach ? HeadingOf(reach) : HeadingOf(partForward);
        float lead = 0.0f;
        if (v->HasWorkTarget()) {
            const Vec3 toTarget = v->WorkTarget() - base;
            if (Length(Vec3(toTarget.x, 0.0f, toTarget.z)) > kMinHeadingReach) {
                // The lead falls off evenly beyond the full-lead angle, so the view never
                // jumps.
                const float d = DeltaAngle(toolYaw, HeadingOf(toTarget));
                const float a = std::fabs(d);
                lead = a <= kFullLeadAngle ? d * kLeadShare
                                           : Sign(d) * (kFullLeadAngle * kLeadShare) *
                                                 (180.0f - a) / (180.0f - kFullLeadAngle);
            }
        }
        targetYaw = toolYaw + lead + workSideTurn + workTurn_;
        pivot = standFrom = (base + tool) * 0.5f;
        distance = v->workDistance;
        height = v->workHeight;
    } else {
        pivot = vehicleAt + Axis::Up * lookHeight;
        Vec3 flat = vehicleTurn * Axis::Forward;
        flat.y = 0.0f;
        if (!IsZero(flat)) targetYaw = HeadingOf(flat);
        standFrom = vehicleAt;
        distance = v->chaseDistance;
        height = v->chaseHeight;
    }
    yaw_ = snap_ ? targetYaw : yaw_ + DeltaAngle(yaw_, targetYaw) * Approach(dt, turnTime);
    const Vec3 back = AngleAxis(yaw_, Axis::Up) * Axis::Forward;
    const Vec3 desired = standFrom - back * distance + Axis::Up * height;

    Vec3 pos = snap_ ? desired : Lerp(own.Position(), desired, Approach(dt, followTime));
    // Terrain and props between the point looked at and the camera pull it in.
    pos = KeepClear(*v, pivot, pos);
    Quat rot = LookRotation(pivot - pos, Axis::Up);
    if (!work) rot = rot * AngleAxis(pitchOffset, Axis::Right);
    own.SetPositionAndRotation(pos, rot);
    snap_ = false;
}

}  // namespace Engine
