// The walk bot's legs through the climbing corner of "ProvingGround", after the water legs:
// with the keys and the mouse a player uses it walks the man out of the water area round to
// the 1.4 m ledge, walks into it (he climbs it), off its back, up the steps to their landing
// and through the narrow corridor, where both of the camera's shoulders are blocked, then round
// the corridor's end beside its west wall, where he aims and the camera goes over the open
// shoulder. Done when the man climbed onto the ledge, stood on the landing, had walls on either
// shoulder and aimed past the wall; stuck when a leg takes too long.
#pragma once

#include <string>

namespace Engine {
class InputService;
class World;
}  // namespace Engine

namespace Gaitwork::Player {
class HumanoidCore;
}
namespace Gaitwork::Camera {
class CameraCore;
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
    Result Aim(double now, Engine::InputService& input, const Gaitwork::Player::HumanoidCore& core,
               const Gaitwork::Camera::CameraCore& rig);

    int leg_ = 0;
    double legStart_ = -1.0;
    bool climbed_ = false;  // climbing, then on top of the ledge
    bool climbing_ = false;
    bool landing_ = false;    // stood on the steps' landing
    bool bothWalls_ = false;  // both shoulders blocked in the corridor
    bool aimedPast_ = false;  // aimed with the camera over the shoulder away from the wall
    float side_ = 0.0f;       // the camera's shoulder before the aim
};
