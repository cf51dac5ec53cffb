// Makes a patrolling character step out of the way of the vehicle the player drives: when the
// vehicle comes toward it and the character stands in the lane the vehicle sweeps over the next
// seconds, the character's agent is sent to the nearer side of that lane, out of it. Once there
// the patrol goes on with its next waypoint.
#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace Gaitwork::Npc {

class NpcBehaviour;

class GiveWay : public Engine::Behaviour {
    SW_COMPONENT(GiveWay, Engine::Behaviour)
public:
    /// Half the width of the lane a vehicle sweeps, metres (a truck is 2.5 m wide).
    float laneHalfWidth = 3.0f;
    /// How far ahead of the vehicle the lane reaches: this many seconds of its travel...
    float lookAheadTime = 2.5f;
    /// ... plus this many metres.
    float lookAheadDistance = 6.0f;
    /// Vehicles slower than this, m/s, are walked around as they are.
    float minimumSpeed = 1.5f;
    /// How far beyond the lane's edge the character steps, metres.
    float margin = 1.5f;

    /// True while the character is on its way out of a lane.
    bool GivingWay() const { return givingWay_; }

    void OnStart() override;
    void OnFrame() override;

private:
    Engine::Ref<NpcBehaviour> npc_;
    bool givingWay_ = false;
};

}  // namespace Gaitwork::Npc
