// The device's tilt in a browser: the page's motion readings (accelerometer with gravity),
// turned from the device's axes into the screen's as the screen is rotated, feed the input
// service's tilt. A page that never gets a reading (a desktop, or a phone whose owner refused
// the motion permission) leaves the service's emulated tilt in place.
#pragma once

#include "platform/core/Subsystem.h"
#include "platform/math/Math.h"

namespace Engine {

class InputService;

class BrowserTilt final : public Subsystem {
public:
    /// Listens to the page's motion events while it lives; `input` must outlive it.
    explicit BrowserTilt(InputService& input);
    ~BrowserTilt() override;
    BrowserTilt(const BrowserTilt&) = delete;
    BrowserTilt& operator=(const BrowserTilt&) = delete;

    /// Passes one reading in the device's axes on, turned into the screen's (ScreenAxes.h)
    /// for a screen turned by `screenAngle` degrees (the motion callback calls this).
    void Reading(const Vec3& device, int screenAngle);

private:
    InputService& input_;
};

}  // namespace Engine
