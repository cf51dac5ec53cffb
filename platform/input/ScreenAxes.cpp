#include "platform/input/ScreenAxes.h"

namespace Engine {

Vec3 DeviceToScreen(const Vec3& device, int screenAngle) {
    // The screen's axes are the device's turned by the angle, so the reading turns back.
    const int quarter = (((screenAngle % 360) + 360) % 360 + 45) / 90 % 4;
    switch (quarter) {
        case 1:
            return {-device.y, device.x, device.z};
        case 2:
            return {-device.x, -device.y, device.z};
        case 3:
            return {device.y, -device.x, device.z};
        default:
            return device;
    }
}

}  // namespace Engine
