// The Sandbox's camera rig: orbits a point of interest. Dragging with the left or right
// mouse button turns it, the wheel brings it closer or farther (read from the input service,
// so drags on on-screen controls leave it alone). Headless it keeps its pose.
#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

class SandboxOrbit : public Engine::Behaviour {
    SW_COMPONENT(SandboxOrbit, Engine::Behaviour)
public:
    Engine::Vec3 target{1.0f, 2.5f, 3.0f};  // the point looked at, metres
    float yaw = 30.0f;                      // turn about the vertical, degrees
    float pitch = 18.0f;                    // tilt downward, degrees (limited to 5..80)
    float distance = 26.0f;                 // metres from the target (limited to 3..60)
    float turnSpeed = 0.25f;                // degrees per pixel dragged

    void OnStart() override;
    void OnLateFrame() override;

    /// Places the object on the orbit and turns it toward the target.
    void Place();
};
