// The keyframed mover on a character's model object: while playing it eases its own object
// toward one point of its path after another, the body kinematic meanwhile. A point's x and z
// are offsets along the right and forward axes of `reference`, from its position; its y is a
// world height. The climb check fills the path and starts it; the climb animation's events
// move it on from point to point and, past the last, stop it.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace Engine {
class Object;
class Rigidbody;
}  // namespace Engine

namespace Gaitwork::Player {

class TransformPathMaker : public Engine::Behaviour {
    SW_COMPONENT(TransformPathMaker, Engine::Behaviour)
public:
    /// The mover is running.
    bool play = false;
    /// Frame in which the points' x and z are measured (scene).
    Engine::Ref<Engine::Object> reference;
    /// Index of the point being approached.
    int state = 0;
    /// The path: x right and z forward of `reference` (m), y a world height (m).
    std::vector<Engine::Vec3> points;
    /// Approach rate of each point, 1/s: a step closes rate x step of the remaining way.
    std::vector<float> pointsTime;
    /// World position of the current target.
    Engine::Vec3 correctPosition{0.0f};

    /// Starts moving toward point `state`; nothing while already playing.
    void Play();
    /// Moves on to the next point; past the last one, stops.
    void NextState();
    /// Stops, hands the body back to the physics engine, and starts again from point 0.
    void Reset();

    void OnStart() override;
    void OnPhysicsStep() override;

private:
    /// The world target of point `state` from the pose of `reference` now.
    Engine::Vec3 Target() const;

    Engine::Ref<Engine::Rigidbody> rb;
};

}  // namespace Gaitwork::Player
