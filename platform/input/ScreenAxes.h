// Motion readings in the screen's axes: a phone reports them in its own axes (x toward its
// right edge, y toward its top, z out of the screen), while the game reads tilt in the axes
// of the screen as the player sees it, which the system turns with the phone.
#pragma once

#include "platform/math/Math.h"

namespace Engine {

/// `device` on a screen turned by `screenAngle` degrees counter-clockwise from the phone's
/// natural orientation (the browser's orientation angle: 0, 90, 180 or 270; other angles
/// snap to the nearest quarter turn, negative ones count clockwise).
Vec3 DeviceToScreen(const Vec3& device, int screenAngle);

}  // namespace Engine
