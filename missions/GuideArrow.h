// A guide arrow: a marker that floats above the place the player heads for next, bobbing and
// turning so that it catches the eye from across the site. Its `route` lists the way points
// that lead there round obstacles, in order; the level bot follows them as a player follows
// the small arrows placed along the way.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class GuideArrow : public Engine::Behaviour {
    SW_COMPONENT(GuideArrow, Engine::Behaviour)
public:
    Engine::Ref<Engine::Object> target;              // the place the arrow marks
    std::vector<Engine::Ref<Engine::Object>> route;  // way points before the target, in order
    float height = 4.0f;                             // metres above the target
    float bobHeight = 0.4f;                          // metres up and down
    float bobSpeed = 2.5f;                           // radians per second
    float turnSpeed = 90.0f;                         // degrees per second

    void OnLateFrame() override;
};
