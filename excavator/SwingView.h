// Which way the swing buttons turn the upper body, as the player sees it. "Left" swings the
// arm to the left of the screen: from behind the arm that is a turn to the machine's left,
// but with the arm facing the camera the same turn carries the bucket to the right of the
// screen, so the buttons' turns are mirrored then.
#pragma once

#include "platform/math/Math.h"

class SwingView {
public:
    /// +1 when the buttons turn the upper body as their names say (the arm points away from
    /// the view), -1 when the arm faces the view; +1 when either direction is (near) vertical.
    static float Sign(const Engine::Vec3& armForward, const Engine::Vec3& viewForward);
};
