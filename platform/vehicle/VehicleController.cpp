#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/vehicle/VehicleSettings.h"

namespace Engine {

SW_REFLECT(VehicleController) {
    type.Field("tracked", &VehicleController::tracked);
    type.Field("trackTurnSpeed", &VehicleController::trackTurnSpeed);
    type.Field("canControl", &VehicleController::canControl);
    type.Field("maxSteerAngle", &VehicleController::maxSteerAngle);
    type.Field("highSpeedSteer", &VehicleController::highSpeedSteer);
    type.Field("steerRate", &VehicleController::steerRate);
    type.Field("tiltDeadZone", &VehicleController::tiltDeadZone);
    type.Field("tiltFullLock", &VehicleController::tiltFullLock);
    type.Field("idleRpm", &VehicleController::idleRpm);
    type.Field("peakTorqueRpm", &VehicleController::peakTorqueRpm);
    type.Field("maxRpm", &VehicleController::maxRpm);
    type.Field("peakTorque", &VehicleController::peakTorque);
    type.Field("gearRatios", &VehicleController::gearRatios);
    type.Field("reverseRatio", &VehicleController::reverseRatio);
    type.Field("finalDrive", &VehicleController::finalDrive);
    type.Field("shiftUpRpm", &VehicleController::shiftUpRpm);
    type.Field("shiftDownRpm", &VehicleController::shiftDownRpm);
    type.Field("topSpeed", &VehicleController::topSpeed);
    type.Field("reverseTopSpeed", &VehicleController::reverseTopSpeed);
    type.Field("brakeTorque", &VehicleController::brakeTorque);
    type.Field("handbrakeTorque", &VehicleController::handbrakeTorque);
    type.Field("holdBrake", &VehicleController::holdBrake);
    type.Field("cabEye", &VehicleController::cabEye);
    type.Field("chaseDistance", &VehicleController::chaseDistance);
    type.Field("chaseHeight", &VehicleController::chaseHeight);
    type.Field("workPart", &VehicleController::workPart);
    type.Field("workTool", &VehicleController::workTool);
    type.Field("workDistance", &VehicleController::workDistance);
    type.Field("workHeight", &VehicleController::workHeight);
    type.Field("engineSound", &VehicleController::engineSound);
    type.Field("enginePitchIdle", &VehicleController::enginePitchIdle);
    type.Field("enginePitchMax", &VehicleController::enginePitchMax);
    type.Field("parkedVolume", &VehicleController::parkedVolume);
    type.Op("TakeControl", &VehicleController::TakeControl);
    type.Op("Upright", &VehicleController::Upright);
}

namespace {

// The controllers of a world that are active and enabled, in no order, and the count of
// switch-ons that orders them. A handful of vehicles at most, so the active one is found by a
// walk.
struct SwitchedOn {
    std::vector<Ref<VehicleController>> enabled;
    uint64_t activations = 0;
};
std::vector<Ref<VehicleController>>& EnabledControllers(World& world) {
    return world.Local<SwitchedOn>().enabled;
}
uint64_t NextActivation(World& world) {
    return ++world.Local<SwitchedOn>().activations;
}

constexpr float kRadPerSecToRpm = 9.5492966f;
constexpr float kMsToKmh = 3.6f;
// An on-screen button's axis counts as held above this.
constexpr float kAxisHeld = 0.5f;
// The wheel radius taken without a driven wheel, and the smallest one the engine speed is
// worked out from, m.
constexpr float kDefaultWheelRadius = 0.5f;
constexpr float kMinWheelRadius = 0.05f;

// The stronger of two steering inputs.
float Strongest(float a, float b) {
    // Compares size but returns the signed value: -0.8 beats 0.5. On a tie the first argument
    // wins.
    return std::fabs(b) > std::fabs(a) ? b : a;
}

}  // namespace

VehicleController* VehicleController::ActivePlayer(World& world) {
    VehicleController* best = nullptr;
    auto& list = EnabledControllers(world);
    for (size_t i = 0; i < list.size();) {
        VehicleController* c = list[i].Get();
        if (!c) {
            list[i] = list.back();
            list.pop_back();
            continue;
        }
        ++i;
        if (!c->canControl || !c->IsActiveAndEnabled()) continue;
        if (!best || c->activation_ > best->activation_) best = c;
    }
    return best;
}

// Looked up on each call and may be null; the physics step does nothing without a body.
Rigidbody* VehicleController::Body() const {
    return GetObject().GetComponent<Rigidbody>();
}

bool VehicleController::IsActivePlayer() {
    return ActivePlayer(GetWorld()) == this;
}

void VehicleController::TakeControl() {
    activation_ = NextActivation(GetWorld());
    working_ = true;
}

float VehicleController::SpeedKmh() const {
    return std::fabs(forwardSpeed_) * kMsToKmh;
}

// The values hold until replaced or cleared, and they override player input even when this vehicle
// has control. Disabling the component does not clear them, so a scripted drive resumes when it is
// enabled again.
void VehicleController::SetScriptedInput(float throttle, float brake, float steer, bool handbrake) {
    scripted_ = true;
    scriptThrottle_ = Clamp01(throttle);
    scriptBrake_ = Clamp01(brake);
    scriptSteer_ = Clamp(steer, -1.0f, 1.0f);
    scriptHandbrake_ = handbrake;
}

void VehicleController::ClearScriptedInput() {
    scripted_ = false;
    scriptThrottle_ = scriptBrake_ = scriptSteer_ = 0.0f;
    scriptHandbrake_ = false;
}

void VehicleController::OnEnable() {
    activation_ = NextActivation(GetWorld());
    working_ = true;
    EnabledControllers(GetWorld()).push_back(this);
    tiltNeutralSet_ = false;
    FindWheels();
    // Shown again after being hidden: the engine starts again.
    if (Started())
        if (AudioSource* s = engineSound.Get(); s && !s->IsPlaying()) s->Play();
}

void VehicleController::OnDisable() {
    auto& list = EnabledControllers(GetWorld());
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == this) {
            list[i] = list.back();
            list.pop_back();
            break;
        }
    ReleaseInput();
    if (AudioSource* s = engineSound.Get()) s->Stop();
}

void VehicleController::OnStart() {
    FindWheels();
    if (!Body()) Log::Error("[VehicleController] ", GetObject().Name(), " has no Rigidbody");
    if (AudioSource* s = engineSound.Get()) {
        s->loop = true;
        if (!s->IsPlaying()) s->Play();
    }
}

// Rebuilds the list from the object's children on enable and on start, so a wheel added later is
// not driven until one of these runs again.
void VehicleController::FindWheels() {
    wheels_.clear();
    for (WheelCollider* w : GetObject().GetComponentsInChildren<WheelCollider>(true))
        wheels_.emplace_back(w);
}

// Zeroes the input and also the wheel colliders, which would otherwise keep the last torque and
// angle written to them. Gear and engine speed are left alone.
void VehicleController::ReleaseInput() {
    inThrottle_ = inBrake_ = inSteer_ = inCoastBrake_ = 0.0f;
    inHandbrake_ = false;
    throttle_ = brake_ = steer_ = steerSmoothed_ = 0.0f;
    handbrake_ = false;
    tiltNeutralSet_ = false;
    for (const Ref<WheelCollider>& r : wheels_)
        if (WheelCollider* w = r.Get()) {
            w->motorTorque = 0.0f;
            w->brakeTorque = 0.0f;
            w->steerAngle = 0.0f;
        }
}

void VehicleController::ReadInput() {
    inThrottle_ = inBrake_ = inSteer_ = inCoastBrake_ = 0.0f;
    inHandbrake_ = false;
    if (scripted_) {
        inThrottle_ = scriptThrottle_;
        inBrake_ = scriptBrake_;
        inSteer_ = scriptSteer_;
        inHandbrake_ = scriptHandbrake_;
        return;
    }
    if (!active_) {
        tiltNeutralSet_ = false;
        return;
    }
    const InputService* in = InputService::Find(GetWorld());
    if (!in) return;
    // Keyboard, gamepad stick and on-screen controls: the strongest wins.
    const float v = Strongest(in->GetAxisRaw("Vertical"), in->GetAxisRaw("VehicleDrive"));
    inThrottle_ =
        std::max({0.0f, v, in->GetAxisRaw("VehicleThrottle"), in->GetGamepadAxis("RightTrigger")});
    inBrake_ =
        std::max({0.0f, -v, in->GetAxisRaw("VehicleBrake"), in->GetGamepadAxis("LeftTrigger")});
    inSteer_ = Strongest(in->GetAxisRaw("Horizontal"), in->GetAxisRaw("VehicleSteer"));
    inHandbrake_ = in->GetKey(KeyCode::Space) || in->GetAxisRaw("VehicleHandbrake") > kAxisHeld;

    if (VehicleSettings::Mode(GetWorld()) != MobileControllerMode::Gyro) {
        tiltNeutralSet_ = false;  // taken afresh when tilt steering starts again
    } else {
        // The device's roll steers, measured from the roll it had when driving started.
        const Vec3 g = in->Tilt();
        const float roll = std::atan2(g.x, -g.y) * kRad2Deg;
        if (!tiltNeutralSet_) {
            tiltNeutral_ = roll;
            tiltNeutralSet_ = true;
        }
        const float d = DeltaAngle(tiltNeutral_, roll);
        const float mag =
            std::fabs(d) <= tiltDeadZone
                ? 0.0f
                : Clamp01((std::fabs(d) - tiltDeadZone) / (tiltFullLock - tiltDeadZone));
        // A tracked machine would turn on the spot under a phone held a little aslant while
        // its arm is worked: it steers by tilt only while a pedal is pressed.
        if (!tracked || inThrottle_ > 0.0f || inBrake_ > 0.0f)
            inSteer_ = Strongest(inSteer_, Sign(d) * mag);
        // Without gas the machine brakes, so that a player holding the phone can stop.
        if (inThrottle_ <= 0.0f && inBrake_ <= 0.0f) inCoastBrake_ = 1.0f;
    }
    inSteer_ = Clamp(inSteer_, -1.0f, 1.0f);
    // Driving leaves the work view; a stick resting a hair off its centre does not.
    constexpr float kDriveIntent = 0.1f;
    if (std::max({inThrottle_, inBrake_, std::fabs(inSteer_)}) > kDriveIntent) working_ = false;
}

float VehicleController::EngineTorqueAt(float rpm) const {
    // Rises from idle to the peak, stays there to the end of the flat part, falls to the
    // governed speed and to nothing just above it (the spans are kept at least 1 rpm).
    const float flatEnd = std::max(peakTorqueRpm, kFlatTorqueEnd * maxRpm);
    float share;
    if (rpm <= idleRpm)
        share = kTorqueAtIdle;
    else if (rpm < peakTorqueRpm)
        share =
            kTorqueAtIdle + kTorqueRise * (rpm - idleRpm) / std::max(1.0f, peakTorqueRpm - idleRpm);
    else if (rpm <= flatEnd)
        share = 1.0f;
    else if (rpm <= maxRpm)
        share = 1.0f - kTorqueFall * (rpm - flatEnd) / std::max(1.0f, maxRpm - flatEnd);
    else
        share = std::max(0.0f, kTorqueAtGoverned * (1.0f - (rpm - maxRpm) / kOverRevRpm));
    return peakTorque * share;
}

// Control must be settled first, since ReadInput ignores the player when `active_` is false.
// Physics steps use the stored input until the next frame refreshes it.
void VehicleController::OnFrame() {
    active_ = IsActivePlayer();
    ReadInput();
}

void VehicleController::OnPhysicsStep() {
    Rigidbody* rb = Body();
    if (!rb) return;
    const float dt = GetWorld().GetTime().deltaTime;
    if (!(dt > 0.0f)) return;
    WatchTipping(dt);
    if (!scripted_ && !IsActivePlayer()) ReleaseInput();

    const Vec3 forward = rb->Rotation() * Axis::Forward;
    forwardSpeed_ = Dot(rb->Velocity(), forward);
    const float speed = std::fabs(forwardSpeed_);

    // Pedals: gas while rolling backward brakes first, brake while rolling forward brakes,
    // brake at a standstill (or already backing) reverses.
    float drive = 0.0f, brake = inCoastBrake_ * kTiltCoastBrake;
    if (inThrottle_ > 0.0f && inBrake_ > 0.0f) {
        brake = std::max(brake, inBrake_);
    } else if (inThrottle_ > 0.0f) {
        if (forwardSpeed_ < -kReverseBelowSpeed)
            brake = std::max(brake, inThrottle_);
        else
            drive = inThrottle_;
    } else if (inBrake_ > 0.0f) {
        if (forwardSpeed_ > kReverseBelowSpeed)
            brake = std::max(brake, inBrake_);
        else
            drive = -inBrake_;
    }
    if (drive != 0.0f) brake = 0.0f;
    throttle_ = std::fabs(drive);
    brake_ = brake;
    handbrake_ = inHandbrake_;
    steerSmoothed_ = MoveTowards(steerSmoothed_, inSteer_, steerRate * dt);
    steer_ = steerSmoothed_;

    // Gearbox.
    if (drive < 0.0f)
        gear_ = -1;
    else if (drive > 0.0f && gear_ <= 0)
        gear_ = 1;
    const int gears = static_cast<int>(gearRatios.size());
    if (gears == 0) gear_ = drive < 0.0f ? -1 : 0;
    if (tracked && gear_ > 1) gear_ = 1;
    const auto ratioOf = [&](int g) {
        if (g < 0) return reverseRatio;
        if (g == 0 || gears == 0) return 0.0f;
        return gearRatios[static_cast<size_t>(std::min(g, gears) - 1)];
    };
    float wheelRadius = kDefaultWheelRadius;
    int driven = 0;
    for (const Ref<WheelCollider>& r : wheels_)
        if (WheelCollider* w = r.Get(); w && w->driven && w->IsActiveAndEnabled()) {
            wheelRadius = w->radius;
            ++driven;
        }
    const float wheelRpm = speed / std::max(wheelRadius, kMinWheelRadius) * kRadPerSecToRpm;
    float ratio = ratioOf(gear_);
    float coupled = wheelRpm * ratio * finalDrive;
    if (!tracked && gear_ > 0 && shiftTimer_ <= 0.0f) {
        if (coupled > shiftUpRpm && gear_ < gears) {
            ++gear_;
            shiftTimer_ = kShiftTime;
        } else if (coupled < shiftDownRpm && gear_ > 1) {
            --gear_;
            shiftTimer_ = kShiftTime;
        }
        ratio = ratioOf(gear_);
        coupled = wheelRpm * ratio * finalDrive;
    }
    if (shiftTimer_ > 0.0f) shiftTimer_ -= dt;
    const float pedal = tracked ? std::max(std::fabs(drive), std::fabs(steer_)) : std::fabs(drive);
    // The clutch slips below the peak-torque speed, so the engine revs up with the pedal.
    const float slipping = idleRpm + pedal * (peakTorqueRpm - idleRpm);
    // A tracked machine's hydrostatic drive lets the engine run up with the pedal whatever
    // the tracks do.
    const float target =
        tracked ? idleRpm + pedal * (kHydrostaticRpmShare * maxRpm - idleRpm)
                : std::max({idleRpm, coupled, slipping * (coupled < peakTorqueRpm ? 1.0f : 0.0f)});
    rpm_ += (target - rpm_) * std::min(1.0f, dt * kRpmFollowRate);

    const float limit = (drive < 0.0f ? reverseTopSpeed : topSpeed) / kMsToKmh;
    const bool overSpeed = speed > limit && Sign(forwardSpeed_) == Sign(drive);
    float axleTorque = 0.0f;
    if (tracked)
        axleTorque = peakTorque * ratio * finalDrive * kDriveEfficiency;
    else if (shiftTimer_ <= 0.0f && rpm_ <= maxRpm + kOverRevRpm)
        axleTorque = EngineTorqueAt(rpm_) * ratio * finalDrive * kDriveEfficiency;
    load_ = overSpeed ? 0.0f : pedal;

    // Wheels: drive, brakes and steering.
    const float perWheel = driven > 0 ? axleTorque / static_cast<float>(driven) : 0.0f;
    const float steerLock =
        maxSteerAngle * Lerp(1.0f, highSpeedSteer, speed / std::max(1.0f, topSpeed / kMsToKmh));
    const bool idle = drive == 0.0f && brake == 0.0f && (!tracked || steer_ == 0.0f);
    float wheelBrake = brake * brakeTorque + (handbrake_ ? handbrakeTorque : 0.0f);
    if (idle && speed < kHoldBelowSpeed)
        wheelBrake = std::max(wheelBrake, holdBrake * brakeTorque);
    else if (idle)
        wheelBrake = std::max(wheelBrake, kEngineBraking * brakeTorque);
    const Transform& own = GetTransform();
    // Tracks are driven to a speed each (hydrostatic drive): both at the pedal's share of the
    // top speed, pulled apart by the steering. Pushing them by torque alone would let both
    // slip at their grip and the machine would not turn.
    float sideSpeed[2] = {0.0f, 0.0f}, sideTarget[2] = {0.0f, 0.0f};
    if (tracked) {
        int count[2] = {0, 0};
        for (const Ref<WheelCollider>& r : wheels_)
            if (WheelCollider* w = r.Get(); w && w->IsGrounded()) {
                const int s = own.InverseTransformPoint(w->GetTransform().Position()).x < 0 ? 0 : 1;
                sideSpeed[s] += w->ForwardSpeed();
                ++count[s];
            }
        for (int s = 0; s < 2; ++s) {
            if (count[s] > 0) sideSpeed[s] /= static_cast<float>(count[s]);
            sideTarget[s] = drive * limit + (s == 0 ? steer_ : -steer_) * trackTurnSpeed;
        }
    }
    for (const Ref<WheelCollider>& r : wheels_) {
        WheelCollider* w = r.Get();
        if (!w) continue;
        if (tracked) {
            // Skid steering: the left side (x < 0) pushes forward to turn right.
            const int s = own.InverseTransformPoint(w->GetTransform().Position()).x < 0.0f ? 0 : 1;
            const bool moving = drive != 0.0f || steer_ != 0.0f;
            const float command =
                Clamp((sideTarget[s] - sideSpeed[s]) / kTrackFullTorqueSlip, -1.0f, 1.0f);
            w->motorTorque = (w->driven && moving) ? perWheel * command : 0.0f;
            w->steerAngle = 0.0f;
        } else {
            w->motorTorque = (w->driven && !overSpeed) ? perWheel * drive : 0.0f;
            w->steerAngle = w->steered ? steer_ * steerLock : 0.0f;
        }
        w->brakeTorque = w->braked ? wheelBrake : 0.0f;
    }
}

bool VehicleController::IsTipped() const {
    const Vec3 up = GetTransform().Rotation() * Axis::Up;
    return up.y < std::cos(kTippedAngle * kDeg2Rad);
}

void VehicleController::WatchTipping(float dt) {
    const Rigidbody* rb = Body();
    if (!rb || rb->IsKinematic() || !IsTipped() || rb->Speed() > kRestingSpeed) {
        tippedTime_ = 0.0f;
        return;
    }
    tippedTime_ += dt;
    if (tippedTime_ >= kSelfRightDelay) Upright();
}

float VehicleController::GroundClearance() const {
    // The height of the origin above flat ground with the springs at rest: from the lowest
    // tyre, or from the bottom of the body's box for a vehicle without wheels.
    const Transform& own = GetTransform();
    float lowest = INFINITY;
    for (const Ref<WheelCollider>& r : wheels_)
        if (const WheelCollider* w = r.Get()) {
            const float mount = own.InverseTransformPoint(w->GetTransform().Position()).y;
            lowest = std::min(lowest, mount - w->suspensionRestLength - w->radius);
        }
    if (lowest == INFINITY)
        if (const BoxCollider* box = GetObject().GetComponent<BoxCollider>())
            lowest = box->center.y - box->size.y * 0.5f;
    static constexpr float kShapelessClearance = 1.0f;  // neither wheels nor box, m
    return lowest == INFINITY ? kShapelessClearance : -lowest;
}

bool VehicleController::SpotIsClear(const Vec3& origin, const Quat& rotation) const {
    // Spheres along the body's box, clear of the ground below them, touch nothing but the
    // vehicle itself.
    const PhysicsWorld* pw = PhysicsWorld::Of(GetWorld());
    const BoxCollider* box = GetObject().GetComponent<BoxCollider>();
    if (!pw || !box) return true;
    const Rigidbody* own = Body();
    // The spheres' radius as a share of the box's narrower side, and the least spacing
    // between their centres, m.
    static constexpr float kProbeShare = 0.4f;
    static constexpr float kMinProbeSpacing = 0.1f;
    static constexpr int kMaxTouched = 8;  // colliders one sphere reports at most
    const float radius = kProbeShare * std::min(box->size.x, box->size.y);
    const float reach = std::max(0.0f, box->size.z * 0.5f - radius);
    const int count = 1 + static_cast<int>(std::ceil(reach / std::max(radius, kMinProbeSpacing)));
    for (int i = -count + 1; i < count; ++i) {
        const float along = count > 1 ? reach * static_cast<float>(i) / (count - 1) : 0.0f;
        const Vec3 at = origin + rotation * (box->center + Vec3(0.0f, 0.0f, along));
        Collider* found[kMaxTouched];
        const int n = pw->OverlapSphere(at, radius, found, kMaxTouched);
        for (int k = 0; k < n; ++k)
            if (found[k]->AttachedRigidbody() != own) return false;
    }
    return true;
}

void VehicleController::Upright() {
    Rigidbody* rb = Body();
    if (!rb) return;
    const Transform& own = GetTransform();
    // Heading as it was; a vehicle standing on its nose or tail (its forward axis less level
    // than kMinLevelForward) keeps the heading its sides give.
    static constexpr float kMinLevelForward = 0.2f;  // length of the axis's level part
    Vec3 forward = own.Forward();
    forward.y = 0.0f;
    if (Length(forward) < kMinLevelForward) {
        const Vec3 right = own.Right();
        forward = Cross(Vec3(right.x, 0.0f, right.z), Axis::Up);
    }
    forward = IsZero(forward) ? Axis::Forward : Normalized(forward);

    // The nearest clear spot: where it lies, then rings of kRingSpots around it (radii, m).
    static constexpr float kRings[] = {0.0f, 4.0f, 8.0f, 12.0f};
    static constexpr int kRingSpots = 8;
    static constexpr float kDropHeight = 0.15f;  // let down onto its springs from this high, m
    // The ground is looked for from this high above where the vehicle lies; ground higher
    // than a step above it (the top of a bank beside it) does not count.
    static constexpr float kSearchHeight = 3.0f;  // m
    static constexpr float kMaxStepUp = 1.0f;     // m
    static constexpr float kSearchDepth = 60.0f;  // how far down the ground is looked for, m
    const PhysicsWorld* pw = PhysicsWorld::Of(GetWorld());
    const Vec3 here = own.Position();
    const float clearance = GroundClearance();
    const float minUp = std::cos(kRightingMaxSlope * kDeg2Rad);
    Vec3 placed = here + Axis::Up * clearance;
    Quat turn = LookRotation(forward, Axis::Up);
    bool found = false;
    for (float ring : kRings) {
        for (int k = 0; k < (ring > 0.0f ? kRingSpots : 1) && !found; ++k) {
            const Quat around = AngleAxis(360.0f / kRingSpots * static_cast<float>(k), Axis::Up);
            const Vec3 spot = here + around * forward * ring;
            RayHit hit;
            if (!pw || !pw->RaycastIgnoring(rb, spot + Axis::Up * kSearchHeight, -Axis::Up, hit,
                                            kSearchDepth))
                continue;
            if (hit.normal.y < minUp || hit.point.y > here.y + kMaxStepUp) continue;
            // Upright on the ground's slope, heading kept.
            const Vec3 along = Normalized(forward - hit.normal * Dot(forward, hit.normal));
            const Quat r = LookRotation(along, hit.normal);
            const Vec3 origin = hit.point + hit.normal * (clearance + kDropHeight);
            if (!SpotIsClear(origin, r)) continue;
            placed = origin;
            turn = r;
            found = true;
        }
        if (found) break;
    }
    rb->SetVelocity(Vec3(0.0f));
    rb->SetAngularVelocity(Vec3(0.0f));
    rb->SetPosition(placed);
    rb->SetRotation(turn);
    tippedTime_ = 0.0f;
    Log::Info("[VehicleController] ", GetObject().Name(), " set upright");
}

void VehicleController::OnLateFrame() {
    // Each wheel's model rides its suspension, steers and rolls.
    for (const Ref<WheelCollider>& r : wheels_) {
        WheelCollider* w = r.Get();
        if (!w) continue;
        Transform& t = w->GetTransform();
        // The wheel object's first child is taken as its model; a wheel without children has
        // nothing to pose.
        if (t.ChildCount() == 0) continue;
        t.Child(0)->SetPositionAndRotation(w->WheelCenter(), w->WheelRotation());
    }
    UpdateSound();
}

void VehicleController::UpdateSound() {
    AudioSource* s = engineSound.Get();
    if (!s) return;
    const float revs = Clamp01((rpm_ - idleRpm) / std::max(1.0f, maxRpm - idleRpm));
    s->pitch = Lerp(enginePitchIdle, enginePitchMax, revs);
    s->volume =
        (kIdleVolume + kRevsVolume * revs + kLoadVolume * load_) * (active_ ? 1.0f : parkedVolume);
}

}  // namespace Engine
