/*
 * Registers a devicemotion callback that hands each gravity reading, with the screen's current
 * rotation, to Reading, which drops non-finite values, turns the rest into the screen's axes and
 * injects them as acceleration.
 */
#include "platform/input/BrowserTilt.h"

#include <emscripten/html5.h>

#include <cmath>

#include "platform/input/InputService.h"
#include "platform/input/ScreenAxes.h"

namespace Engine {

namespace {
EM_BOOL OnMotion(int, const EmscriptenDeviceMotionEvent* e, void* user) {
    // Readings without gravity (no accelerometer) carry no tilt.
    if (!(e->supportedFields &
          EMSCRIPTEN_DEVICE_MOTION_EVENT_SUPPORTS_ACCELERATION_INCLUDING_GRAVITY))
        return EM_FALSE;
    // The rotation is asked for with each reading since it can change between two; a failed query
    // counts as angle 0.
    EmscriptenOrientationChangeEvent o{};
    const int angle =
        emscripten_get_orientation_status(&o) == EMSCRIPTEN_RESULT_SUCCESS ? o.orientationAngle : 0;
    static_cast<BrowserTilt*>(user)->Reading(
        Vec3(static_cast<float>(e->accelerationIncludingGravityX),
             static_cast<float>(e->accelerationIncludingGravityY),
             static_cast<float>(e->accelerationIncludingGravityZ)),
        angle);
    return EM_FALSE;
}
}  // namespace

BrowserTilt::BrowserTilt(InputService& input) : input_(input) {
    emscripten_set_devicemotion_callback(this, EM_FALSE, OnMotion);
}

BrowserTilt::~BrowserTilt() {
    // The callback holds a raw pointer to this object, so it must be removed before the object is
    // gone.
    emscripten_set_devicemotion_callback(nullptr, EM_FALSE, nullptr);
}

void BrowserTilt::Reading(const Vec3& device, int screenAngle) {
    if (!std::isfinite(device.x) || !std::isfinite(device.y) || !std::isfinite(device.z)) return;
    input_.InjectAcceleration(DeviceToScreen(device, screenAngle));
}

}  // namespace Engine
