// A scripted player for the shooting range "WeaponRange", with fingers only, on the man's
// touch panel: it draws the pistol, aims and fires three shots, reloads, takes the next weapon
// (the rifle), fires a burst and reloads, takes the rocket launcher and fires a rocket down the range.
// It ends the run with 0 when both guns spent bullets, a bullet hole is on the range and the
// blast threw a dummy limp; with 1 otherwise (or when a button never came up).
#pragma once

#include <string>

#include "platform/core/Subsystem.h"
#include "platform/math/Math.h"

class RangeBot final : public Engine::Subsystem {
public:
    void FrameBegin(Engine::World& world) override;

private:
    /// Puts finger `finger` down on the touch button named `name`, if a finger reaches it.
    bool Press(Engine::World& world, int finger, const std::string& name);
    void Lift(Engine::World& world, int finger);
    void Fail(Engine::World& world, const std::string& why);

    bool started_ = false;
    double startTime_ = 0.0;
    int step_ = 0;
    Engine::Vec2 downAt_[8]{};
    bool down_[8]{};
    float dragLeft_ = 0.0f;
    int pistolBefore_ = -1;
    int rifleBefore_ = -1;
};
