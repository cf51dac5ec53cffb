// One pointer event of a frame: a finger (or the mouse acting as one) going down, moving,
// going up, or being cancelled by the platform.
#pragma once

#include "platform/math/Math.h"

namespace Engine {

/// What happened to a pointer.
enum class PointerPhase { Down, Move, Up, Cancel };

/// A pointer event; positions are screen pixels with the origin at the top-left corner.
struct PointerEvent {
    /// 0 is the mouse; fingers get 1, 2, ... while they touch (lowest free number first).
    int pointerId = 0;
    PointerPhase phase = PointerPhase::Down;
    /// Where the pointer is now, in screen pixels.
    Vec2 position{0, 0};
    /// Movement since the previous event of this pointer, in screen pixels.
    Vec2 delta{0, 0};
    /// Where this pointer went down, in screen pixels.
    Vec2 pressPosition{0, 0};
};

/// The pointer id of the mouse.
inline constexpr int kMousePointerId = 0;

}  // namespace Engine
