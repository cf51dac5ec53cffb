// The walk bot's legs through the climbing corner of "ProvingGround", after the water legs:
// with the keys and the mouse a player uses it walks the man out of the water area round to
// the 1.4 m ledge, walks into it (he climbs it), off its back, up the steps to their landing
// and through the narrow corridor, where both of the camera's shoulders are blocked. Done when
// the man climbed onto the ledge, stood on the landing and had walls on either shoulder;
// stuck when a leg takes too long.
#pragma once

#include <string>

namespace Engine {
class InputService;
class World;
}  // namespace Engine

namespace Gaitwork::Player {
class HumanoidCore;
}

class BodyLegs {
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
    bool climbed_ = false;  // climbing, then on top of the ledge
    bool climbing_ = false;
    bool landing_ = false;    // stood on the steps' landing
    bool bothWalls_ = false;  // both shoulders blocked in the corridor
};
