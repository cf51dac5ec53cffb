// One device input as the input service received it, kept so that a play can be recorded
// and fed back frame by frame.
#pragma once

#include <cstdint>

#include "platform/math/Math.h"

namespace Engine {

struct InputEvent {
    enum class Kind : uint8_t {
        Key,            // a = key code, b = down
        MouseMotion,    // v.xy = pixels
        MousePosition,  // v.xy = pixels
        MouseButton,    // a = button, b = down, v.xy = position
        Touch,          // id = finger, a = phase, v.xy = position
        PadConnected,   // a = pad, b = connected
        PadAxis,        // a = pad, b = axis, v.x = value
        PadButton,      // a = pad, b = button | down << 8
        Acceleration,   // v
        Tilt,           // v
        FocusLost,
    };
    static constexpr int kKindCount = 11;

    /// The frame whose input snapshot takes this input in.
    uint64_t frame = 0;
    Kind kind = Kind::Key;
    int32_t a = 0;
    int32_t b = 0;
    int64_t id = 0;
    Vec3 v{0.0f};
};

}  // namespace Engine
