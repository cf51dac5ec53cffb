// A small driver for characters in the test area: it walks the character of its object along
// a route of points, one leg after another, in the gait each leg names (walk, run, crouch, or
// jump at the start of the leg), turning the character toward its travel as a controller
// would. A character that falls limp is asked to stand until it gets up. It talks to the core
// only through the core's commands and input fields.
#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace Gaitwork::Player {
class HumanoidCore;
}

class LocomotionTestDriver : public Engine::Behaviour {
    SW_COMPONENT(LocomotionTestDriver, Engine::Behaviour)
public:
    SW_NESTED_ENUM(Gait, Walk, Run, Crouch, Jump)

    /// The character driven; the core on this object when not set.
    Engine::Ref<Gaitwork::Player::HumanoidCore> core;
    /// World points to walk to, in order; only their horizontal place matters.
    std::vector<Engine::Vec3> route;
    /// The gait of each leg (the leg toward route[i]); legs without one walk.
    std::vector<Gait> gaits;
    /// After the last point, start again from the first.
    bool loop = true;
    /// m: a point counts as reached within this horizontal distance.
    float reachDistance = 0.4f;
    /// s: a pause at each reached point, standing still.
    float pause = 0.0f;
    /// s: a leg not finished in this time is given up for the next (0: never). Routes that
    /// walk into walls use it.
    float giveUpAfter = 0.0f;

    /// Index of the point walked to now; route.size() once a route without loop is done.
    size_t Leg() const { return leg_; }
    /// Number of points reached so far.
    int Reached() const { return reached_; }

    void OnStart() override;
    void OnFrame() override;

private:
    void BeginLeg();

    size_t leg_ = 0;
    int reached_ = 0;
    float pauseLeft_ = 0.0f;
    float legTime_ = 0.0f;
    bool legBegun_ = false;
};
