// The walk bot's last legs in "ProvingGround", after the climbing corner's: with the keys and
// the mouse a player uses it walks the man round to the east foot of the steps up the 8 m drop
// tower, climbs them to the top, walks off the tower's north side, lies limp where he lands,
// and stands up with the jump key. Done when he went limp in the fall and stood up again on
// the ground below; stuck when a leg takes too long.
#pragma once

#include <string>

namespace Engine {
class InputService;
class World;
}  // namespace Engine

namespace Gaitwork::Player {
class HumanoidCore;
}

class DropLegs {
public:
    enum class Result { Going, Done, Stuck };

    /// One frame of play.
    Result Step(Engine::World& world, Engine::InputService& input,
                Gaitwork::Player::HumanoidCore& core);
    /// What the legs saw, for the log at the end.
    std::string Summary() const;

private:
    int leg_ = 0;
    double legStart_ = -1.0;
    int climbs_ = 0;
    bool climbing_ = false;
    float top_ = 0.0f;       // the highest the man stood
    bool wentLimp_ = false;  // limp in the fall
    double limpSince_ = -1.0;
    bool gotUp_ = false;
    double upSince_ = -1.0;
    float landed_ = 0.0f;  // his height when he got up
};
