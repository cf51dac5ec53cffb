// The excavator's side of the vehicle camera's work view. On the upper body of a driven
// excavator it makes the upper body the machine's work part and the bucket its tool, asks for
// the work view each frame an arm button (or key) is held, and names the place the bucket
// works next: the nearest switched-on trigger volume within the arm's reach that is not part
// of the machine (the pick place on the pile, the drop place over the truck's bed).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace Engine {
class VehicleController;
}

class ArmView : public Engine::Behaviour {
    SW_COMPONENT(ArmView, Engine::Behaviour)
public:
    /// How far from the upper body's centre a work place is looked for, metres (the arm
    /// reaches about 9 m).
    float reach = 11.0f;

    /// The work place found in the last frame, if any (kept by the vehicle as its work
    /// target; looked for only while the work view is wanted).
    bool HasTarget() const;
    Engine::Vec3 Target() const;

    void OnStart() override;
    void OnFrame() override;

private:
    Engine::VehicleController* Vehicle();

    Engine::Ref<Engine::VehicleController> vehicle_;
};
