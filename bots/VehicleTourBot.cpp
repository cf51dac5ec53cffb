/*
 * Plays a fixed script of injected keys, touches and tilts for each vehicle, advanced by one
 * FrameEnd call a frame. Drive compares the leg's time with a window for each control and sends a
 * press or release when the wanted state and the held one differ. EndLeg then judges distance and
 * turn against the place and heading that Drive stored when the gas went down, and a failure is
 * kept for the exit code. The driving windows close by 4.6 s, which leaves Drive time to let go
 * before FrameEnd turns to the hand-over at 4.9 s.
 */
#include "bots/VehicleTourBot.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/TouchJoystick.h"
#include "platform/ui/UiRect.h"
#include "platform/vehicle/SteeringWheelControl.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"

using namespace Engine;

namespace {

// Two touch ids, because the gas and steering touches can be down together from 1.5 s to 3.0 s.
constexpr int64_t kGasFinger = 901, kSteerFinger = 902;

// The screen centre of the shown on-screen button that holds `key`, if there is one.
bool ButtonFor(World& world, KeyCode key, Vec2& at) {
    for (TouchButton* b : world.FindObjectsOfType<TouchButton>())
        if (b->IsActiveAndEnabled() && b->key == key)
            if (const UiRect* r = b->GetComponent<UiRect>()) {
                at = r->ScreenCenter();
                return true;
            }
    return false;
}

// Gives null when no T is active, or when the first active one has no UiRect. In joystick mode
// Drive then falls back to the arrow buttons, and to the keys if those are not shown either.
template <class T>
const UiRect* Shown(World& world) {
    for (T* c : world.FindObjectsOfType<T>())
        if (c->IsActiveAndEnabled()) return c->template GetComponent<UiRect>();
    return nullptr;
}

// Degrees clockwise from +Z seen from above: a forward of (1, 0, 0) gives 90, so a right turn
// makes the heading grow.
float HeadingOf(const VehicleController& v) {
    const Vec3 f = v.GetTransform().Forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
}

}  // namespace

void VehicleTourBot::FrameEnd(World& world) {
    InputService* in = InputService::Find(world);
    if (!in) {
        Log::Error("[VehicleTour] No input service to play through");
        world.Quit(1);
        return;
    }
    const double now = world.GetTime().time;
    if (leg_ < 0) {
        legs_ = 0;
        for (VehicleController* v : world.FindObjectsOfType<VehicleController>())
            if (v->canControl && v->Enabled()) ++legs_;
        if (legs_ == 0) {
            Log::Error("[VehicleTour] No vehicle to drive");
            world.Quit(1);
            return;
        }
        leg_ = 0;
        legStart_ = now;
    }
    const double t = now - legStart_;
    if (t < 4.9) {
        Drive(world, *in, t);
    } else if (!switched_) {
        // The last leg is judged here too, but quits before the hand-over keys are pressed.
        EndLeg(world, *in);
        if (leg_ + 1 >= legs_) {
            world.Quit(failed_ ? 1 : 0);
            return;
        }
        // Both keys stay down for one frame: switched_ sends the next frame to the branch below,
        // which lifts them. Starting at 4.9 s leaves about 0.1 s for the change before the next
        // leg's clock starts.
        in->InjectKey(KeyCode::Tab, true);
        in->InjectKey(KeyCode::M, true);
        switched_ = true;
    } else {
        in->InjectKey(KeyCode::Tab, false);
        in->InjectKey(KeyCode::M, false);
        if (t >= kLeg) {
            ++leg_;
            legStart_ = now;
            switched_ = false;
        }
    }
}

void VehicleTourBot::Drive(World& world, InputService& in, double t) {
    const MobileControllerMode mode = VehicleSettings::Mode(world);
    const bool wantGas = t >= 0.2 && t < 3.8;
    const bool wantSteer = t >= 1.5 && t < 3.0;
    const bool wantHandbrake = t >= 3.8 && t < 4.6;
    const UiRect* stick =
        mode == MobileControllerMode::Joystick ? Shown<TouchJoystick>(world) : nullptr;

    if (wantGas && !gas_) {
        gas_ = true;
        driving_ = VehicleController::ActivePlayer(world);
        if (VehicleController* v = driving_.Get()) {
            // Taken from the vehicle that is active when the gas goes down, so that EndLeg
            // measures this leg alone.
            start_ = v->GetTransform().Position();
            startHeading_ = HeadingOf(*v);
        }
        // None means that a touch holds the gas; the release further down sends a key up only when
        // a key was pressed here.
        gasKey_ = KeyCode::None;
        if (stick) {
            gasPoint_ = stick->ScreenCenter();
            in.InjectTouch(kGasFinger, PointerPhase::Down, gasPoint_);
        } else if (ButtonFor(world, KeyCode::UpArrow, gasPoint_)) {
            in.InjectTouch(kGasFinger, PointerPhase::Down, gasPoint_);
        } else {
            gasKey_ = KeyCode::W;
            in.InjectKey(gasKey_, true);
        }
        if (mode == MobileControllerMode::Gyro) in.InjectTilt({0, -1, 0});  // held level
    }
    if (gas_ && stick) {
        // The stick pushed up for gas, and over to the right while turning.
        const float reach = std::min(stick->ScreenRect().w, stick->ScreenRect().h) * 0.5f;
        // The negative y pushes up the screen. A 200 by 200 stick has a reach of 100, so the push
        // while turning is (60, -75), about 96 long and still within the reach.
        const Vec2 push(wantSteer ? 0.6f * reach : 0.0f, -0.75f * reach);
        in.InjectTouch(kGasFinger, PointerPhase::Move, stick->ScreenCenter() + push);
    }
    if (wantSteer && !steer_) {
        steer_ = true;
        steerKey_ = KeyCode::None;
        Vec2 at;
        if (mode == MobileControllerMode::Gyro) {
            const float a = 20.0f * kDeg2Rad;  // the device rolled right
            in.InjectTilt({std::sin(a), -std::cos(a), 0});
        } else if (mode == MobileControllerMode::SteeringWheel) {
            if (const UiRect* wheel = Shown<SteeringWheelControl>(world)) {
                wheelCenter_ = wheel->ScreenCenter();
                wheelRadius_ = wheel->ScreenRect().h * 0.35f;
                in.InjectTouch(kSteerFinger, PointerPhase::Down,
                               wheelCenter_ + Vec2(0, -wheelRadius_));
            }
        } else if (!stick && ButtonFor(world, KeyCode::RightArrow, at)) {
            in.InjectTouch(kSteerFinger, PointerPhase::Down, at);
        } else if (!stick) {
            steerKey_ = KeyCode::D;
            in.InjectKey(steerKey_, true);
        }
    }
    if (steer_ && wantSteer && mode == MobileControllerMode::SteeringWheel && wheelRadius_ > 0) {
        // A hand turning the wheel a third of a turn clockwise over half a second.
        const float a = static_cast<float>(std::min(1.0, (t - 1.5) / 0.5)) * 120.0f * kDeg2Rad;
        // The angle is measured from the top of the wheel, where the finger went down. At t = 1.75
        // it is 60 degrees and the finger is at (0.87, -0.5) radii from the centre; from t = 2.0
        // it rests at 120 degrees, (0.87, 0.5).
        const Vec2 p = wheelCenter_ + Vec2(std::sin(a), -std::cos(a)) * wheelRadius_;
        in.InjectTouch(kSteerFinger, PointerPhase::Move, p);
    }
    if (!wantSteer && steer_) {
        steer_ = false;
        if (steerKey_ != KeyCode::None) in.InjectKey(steerKey_, false);
        if (mode == MobileControllerMode::Gyro) in.InjectTilt({0, -1, 0});
        in.InjectTouch(kSteerFinger, PointerPhase::Up, wheelCenter_);
        // A zero radius keeps the drag above from running until a later press has found a wheel
        // again.
        wheelRadius_ = 0.0f;
    }
    if (!wantGas && gas_) {
        gas_ = false;
        if (gasKey_ != KeyCode::None) in.InjectKey(gasKey_, false);
        in.InjectTouch(kGasFinger, PointerPhase::Up, gasPoint_);
    }
    if (wantHandbrake != handbrake_) {
        handbrake_ = wantHandbrake;
        in.InjectKey(KeyCode::Space, wantHandbrake);
    }
    // On the last machine the view key shows the cab view for two seconds.
    const bool wantCab = leg_ + 1 == legs_ && t >= 1.0 && t < 3.0;
    if (wantCab != cab_) {
        cab_ = wantCab;
        // C goes down at both changes, at 1.0 s and again at 3.0 s. The branch below lifts it a
        // frame after each, so that the second counts as a new press.
        in.InjectKey(KeyCode::C, true);
        viewKeyHeld_ = true;
    } else if (viewKeyHeld_) {
        in.InjectKey(KeyCode::C, false);
        viewKeyHeld_ = false;
    }
}

void VehicleTourBot::EndLeg(World&, InputService&) {
    VehicleController* v = driving_.Get();
    const float moved = v ? Length(v->GetTransform().Position() - start_) : 0.0f;
    const float turned = v ? DeltaAngle(startHeading_, HeadingOf(*v)) : 0.0f;
    // With no vehicle the leg fails. Otherwise both limits must be passed: 2 m is enough for a
    // tracked machine but not for another, and a left turn gives a negative angle and fails.
    const bool ok = v && moved > (v->tracked ? 1.5f : 3.0f) && turned > 5.0f;
    char distance[64];
    std::snprintf(distance, sizeof distance, "%.1f m, turning %.0f degrees right", moved, turned);
    Log::Info("[VehicleTour] ", v ? v->GetObject().Name() : std::string("(none)"), " drove ",
              distance, ok ? "" : ": stuck");
    failed_ = failed_ || !ok;
}
