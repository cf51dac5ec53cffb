// The walk bot's legs through the water and floors area of "ProvingGround": with the keys and
// the mouse a player uses it walks the man across the row of floor tiles (one of each kind),
// down the shallow edge into the pond, swims across and climbs the steps out. It looks
// through the man's camera while it plays. Done when the man stands past the steps having
// swum and heard a step on every kind of floor; stuck when a leg takes too long.
#pragma once

#include <cstdint>
#include <string>

#include "platform/math/Math.h"

namespace Engine {
class InputService;
class World;
}  // namespace Engine

namespace Gaitwork::Player {
class HumanoidCore;
}

class WaterLegs {
public:
    enum class Result { Going, Done, Stuck };

    /// One frame of play: steers the man toward the current leg's end.
    Result Step(Engine::World& world, Engine::InputService& input,
                Gaitwork::Player::HumanoidCore& core);
    /// What the legs saw, for the log at the end.
    std::string Summary() const;

private:
    int leg_ = 0;
    double legStart_ = -1.0;
    bool swam_ = false;
    uint32_t floorsHeard_ = 0;  // bit per FloorType heard under a step
};
