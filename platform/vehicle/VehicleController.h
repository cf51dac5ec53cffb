// Drives a vehicle: reads the player's input (keyboard, gamepad, tilt and the on-screen
// controls of the current mobile controller mode) while the vehicle is the active player
// vehicle, runs the engine and its automatic gearbox, and sets the torque, brake and steering
// of the WheelColliders below its object. A tracked machine steers by driving its two sides
// apart (skid steering) and can turn on the spot.
//
// The object carries the vehicle's Rigidbody and colliders; each wheel is a child object with
// a WheelCollider, whose first child (if any) is the wheel's model, placed and turned each
// frame to show the wheel rolling, steering and riding its suspension.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace Engine {

class AudioSource;
class Rigidbody;
class WheelCollider;
class World;

class VehicleController : public Behaviour {
    SW_COMPONENT(VehicleController, Behaviour)
public:
    // ---- machine ----
    /// Tracks instead of steered wheels: steering drives the two sides apart.
    bool tracked = false;
    /// Speed each track adds or loses at full steering, m/s (turning on the spot: the tracks
    /// run this fast in opposite directions).
    float trackTurnSpeed = 0.9f;
    /// A track gets full torque once its speed is this far off the speed asked of it, m/s
    /// (proportionally less when nearer).
    static constexpr float kTrackFullTorqueSlip = 0.3f;
    /// Whether the player may drive it (a parked machine set false is never the active one).
    bool canControl = true;
    float maxSteerAngle = 35.0f;  // wheel angle at full lock, degrees (at walking pace)
    float highSpeedSteer = 0.4f;  // share of the full lock left at top speed
    float steerRate = 2.5f;       // how fast steering follows the input, full range per second
    float tiltDeadZone = 3.0f;    // device roll that steers nothing, degrees
    float tiltFullLock = 25.0f;   // device roll for full lock, degrees

    // ---- engine and gearbox ----
    float idleRpm = 600.0f;         // engine speed at idle, rpm
    float peakTorqueRpm = 1200.0f;  // engine speed of the peak torque, rpm
    float maxRpm = 2000.0f;         // governed engine speed, rpm
    float peakTorque = 2000.0f;     // engine torque at its peak, N·m
    std::vector<float> gearRatios{7.0f, 4.6f, 3.1f, 2.1f, 1.45f, 1.0f};  // forward gears
    float reverseRatio = 7.0f;                                           // reverse gear ratio
    float finalDrive = 4.0f;        // axle ratio after the gearbox
    float shiftUpRpm = 1750.0f;     // the automatic shifts up above this, rpm
    float shiftDownRpm = 1000.0f;   // and down below this, rpm
    float topSpeed = 45.0f;         // forward speed the engine stops pushing at, km/h
    float reverseTopSpeed = 12.0f;  // backward, km/h
    /// Shape of the torque curve, shares of peakTorque: kTorqueAtIdle at idle, rising by
    /// kTorqueRise to the peak at peakTorqueRpm, flat to kFlatTorqueEnd (share of maxRpm),
    /// falling by kTorqueFall to kTorqueAtGoverned at maxRpm, and to nothing kOverRevRpm
    /// above it, where the gearbox stops driving.
    static constexpr float kTorqueAtIdle = 0.6f, kTorqueRise = 0.4f;
    static constexpr float kFlatTorqueEnd = 0.8f;
    static constexpr float kTorqueFall = 0.3f, kTorqueAtGoverned = 0.7f;
    static constexpr float kOverRevRpm = 100.0f;
    /// Share of the engine's torque times the ratios that reaches the wheels.
    static constexpr float kDriveEfficiency = 0.9f;
    /// A tracked machine's hydrostatic drive runs the engine up to this share of maxRpm at
    /// full pedal, whatever the tracks do.
    static constexpr float kHydrostaticRpmShare = 0.9f;
    /// The engine speed follows its target at this rate: a step of dt seconds closes dt x rate
    /// of the gap, at most all.
    static constexpr float kRpmFollowRate = 10.0f;
    /// A gear change takes this long, without drive, seconds.
    static constexpr float kShiftTime = 0.25f;

    // ---- brakes ----
    float brakeTorque = 25000.0f;      // per braked wheel at full brake, N·m
    float handbrakeTorque = 40000.0f;  // per braked wheel with the handbrake, N·m
    /// Brake share applied with no pedal at all below walking pace, so the machine holds on
    /// slopes (0 lets it roll).
    float holdBrake = 0.3f;
    /// Walking pace below which holdBrake applies with no pedal, m/s.
    static constexpr float kHoldBelowSpeed = 1.5f;
    /// Brake share applied with no pedal above walking pace (engine braking).
    static constexpr float kEngineBraking = 0.03f;
    /// Brake share of tilt steering while no pedal is pressed, so that a player holding the
    /// phone can stop.
    static constexpr float kTiltCoastBrake = 0.6f;
    /// Below this speed a pedal against the motion reverses instead of braking, m/s.
    static constexpr float kReverseBelowSpeed = 1.0f;

    // ---- views and sound ----
    /// Driver's eye in the vehicle's own space, metres: the cab view of the vehicle camera.
    /// The shipped machines put it just ahead of the windscreen, whose glass is opaque.
    Vec3 cabEye{-0.5f, 2.6f, 1.5f};
    /// Chase view: distance behind and height above the vehicle's origin, metres.
    float chaseDistance = 11.0f;
    float chaseHeight = 4.5f;
    /// Work view of a machine that works in place (the excavator's arm): the vehicle camera
    /// looks over `workPart` (the turning upper body) at `workTool` (the bucket) and the work
    /// target, from `workDistance` behind and `workHeight` above the point between them. It
    /// is used while the player works the tool (NoteWork) and left as soon as they drive.
    /// Without a work part the machine has only the chase and cab views.
    Ref<Object> workPart;
    Ref<Object> workTool;
    float workDistance = 9.0f;
    float workHeight = 5.0f;
    /// Engine sound (optional); its pitch and volume follow revs and load.
    Ref<AudioSource> engineSound;
    float enginePitchIdle = 0.5f;  // pitch at idle (the shipped clip is an engine at 1200 rpm)
    float enginePitchMax = 1.65f;  // pitch at the governed speed
    /// Share of the engine's volume while another vehicle is driven (it idles, parked).
    float parkedVolume = 0.3f;
    /// The engine's volume: kIdleVolume at idle, plus kRevsVolume at the governed speed and
    /// kLoadVolume under full pedal (shares of the source's full volume).
    static constexpr float kIdleVolume = 0.35f, kRevsVolume = 0.35f, kLoadVolume = 0.3f;

    /// The vehicle the player drives now: the controllable, enabled controller on an active
    /// object switched on most recently; null when there is none.
    static VehicleController* ActivePlayer(World& world);
    /// The vehicle's rigid body (on its object), or null.
    Rigidbody* Body() const;
    /// True while this is the active player vehicle.
    bool IsActivePlayer();
    /// Makes this the active player vehicle as if its object had just been switched on.
    void TakeControl();

    // ---- working in place ----
    /// The player works the tool now (called each frame they do): the work view until they
    /// next drive.
    void NoteWork() { working_ = true; }
    /// Whether the work view is wanted: the machine has a work part and the player worked
    /// its tool since they last drove (a machine taken over starts so).
    bool Working() const { return working_ && workPart.Get(); }
    /// The place the tool works next (the pile, the bed), kept in view by the work view.
    void SetWorkTarget(const Vec3& at) {
        workTarget_ = at;
        hasWorkTarget_ = true;
    }
    void ClearWorkTarget() { hasWorkTarget_ = false; }
    bool HasWorkTarget() const { return hasWorkTarget_; }
    const Vec3& WorkTarget() const { return workTarget_; }

    // ---- righting ----
    /// Tilt of the vehicle's up axis from the vertical beyond which it counts as tipped (on
    /// its side or upside down), degrees.
    static constexpr float kTippedAngle = 60.0f;
    /// Speed below which a tipped vehicle counts as lying still, m/s.
    static constexpr float kRestingSpeed = 1.0f;
    /// Time a tipped vehicle lies still before it rights itself, seconds.
    static constexpr float kSelfRightDelay = 3.0f;
    /// Steepest ground a righted vehicle is put down on, degrees.
    static constexpr float kRightingMaxSlope = 20.0f;
    /// Whether the vehicle lies tipped (on its side or upside down) at the moment.
    bool IsTipped() const;
    /// Sets the vehicle back on its wheels or tracks: at the nearest clear, level enough spot
    /// around where it is (the spot itself first), heading as it was, at rest. A vehicle
    /// that lies tipped and still for kSelfRightDelay does this by itself.
    void Upright();
    /// Seconds the vehicle has lain tipped and still so far (0 while it is not).
    float TippedTime() const { return tippedTime_; }

    // ---- state ----
    /// Signed speed along the vehicle's forward axis, m/s.
    float ForwardSpeed() const { return forwardSpeed_; }
    /// Speed in km/h (always at least 0).
    float SpeedKmh() const;
    float EngineRpm() const { return rpm_; }
    /// Current gear: 1.. forward, -1 reverse, 0 neutral.
    int Gear() const { return gear_; }
    /// The input used in the last step: throttle 0..1, brake 0..1, steering -1..1 (right
    /// positive), handbrake.
    float ThrottleInput() const { return throttle_; }
    float BrakeInput() const { return brake_; }
    float SteerInput() const { return steer_; }
    bool Handbrake() const { return handbrake_; }
    const std::vector<Ref<WheelCollider>>& Wheels() const { return wheels_; }

    /// Input from code instead of the player's devices (a bot, a cut scene): held until
    /// cleared; while set it replaces every device.
    void SetScriptedInput(float throttle, float brake, float steer, bool handbrake = false);
    void ClearScriptedInput();

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnLateFrame() override;

private:
    void FindWheels();
    void ReadInput();
    void ReleaseInput();
    float EngineTorqueAt(float rpm) const;
    void UpdateSound();
    void WatchTipping(float dt);
    bool SpotIsClear(const Vec3& origin, const Quat& rotation) const;
    float GroundClearance() const;

    std::vector<Ref<WheelCollider>> wheels_;
    uint64_t activation_ = 0;  // order of the last switch-on, for ActivePlayer
    // Raw input of this frame, and what the step uses.
    float inThrottle_ = 0, inBrake_ = 0, inSteer_ = 0, inCoastBrake_ = 0;
    bool inHandbrake_ = false;
    bool scripted_ = false;
    bool active_ = false;  // the active player vehicle in this frame
    float scriptThrottle_ = 0, scriptBrake_ = 0, scriptSteer_ = 0;
    bool scriptHandbrake_ = false;
    float throttle_ = 0, brake_ = 0, steer_ = 0, steerSmoothed_ = 0;
    bool handbrake_ = false;
    float forwardSpeed_ = 0, rpm_ = 600, load_ = 0;
    int gear_ = 1;
    float shiftTimer_ = 0;
    // Tilt steering: the neutral taken when driving starts.
    bool tiltNeutralSet_ = false;
    float tiltNeutral_ = 0;
    float tippedTime_ = 0;
    bool working_ = true;
    bool hasWorkTarget_ = false;
    Vec3 workTarget_{0.0f};
};

}  // namespace Engine
