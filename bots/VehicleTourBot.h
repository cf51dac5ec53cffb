// A scripted player for a scene with several machines (the vehicle yard): it drives each
// vehicle in turn for a few seconds (gas, a right turn, the handbrake) through the controls of
// the current mobile controller mode, as a player would: the on-screen gas and arrow buttons,
// a tilt of the device, a drag of the on-screen steering wheel, or the on-screen stick; with
// no on-screen controls, the keys. Then it hands over to the next machine with Tab and steps
// the mode with M, so every machine and every mode is seen; on the last machine it looks from
// the cab for two seconds (the view key, C). It quits with 0 when every machine
// moved off its spot, 1 when one did not (or there was none to drive).
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"
#include "platform/input/KeyCode.h"
#include "platform/math/Math.h"

namespace Engine {
class InputService;
class VehicleController;
}  // namespace Engine

class VehicleTourBot final : public Engine::Subsystem {
public:
    /// Seconds each machine is driven.
    static constexpr double kLeg = 5.0;

    void FrameEnd(Engine::World& world) override;

private:
    void Drive(Engine::World& world, Engine::InputService& in, double t);
    void EndLeg(Engine::World& world, Engine::InputService& in);
    int leg_ = -1;
    int legs_ = 0;
    double legStart_ = 0.0;
    bool failed_ = false;
    bool switched_ = false;
    Engine::Ref<Engine::VehicleController> driving_;
    Engine::Vec3 start_{0.0f};
    float startHeading_ = 0.0f;
    // What is held now, so that each press and release is sent once.
    bool gas_ = false, steer_ = false, handbrake_ = false, cab_ = false, viewKeyHeld_ = false;
    Engine::KeyCode gasKey_ = Engine::KeyCode::None, steerKey_ = Engine::KeyCode::None;
    Engine::Vec2 gasPoint_{0, 0}, wheelCenter_{0, 0};
    float wheelRadius_ = 0.0f;
};
