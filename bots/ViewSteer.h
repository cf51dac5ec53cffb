// Walks the man toward a point the way a player does with keyboard and mouse: the mouse turns
// the view toward the point, and W is held while the point lies near enough straight ahead.
#pragma once

#include "platform/math/Math.h"

namespace Engine {
class InputService;
class Transform;
}  // namespace Engine

/// One frame of steering from `at` toward `end`, seen through the camera `view`.
void ViewSteer(Engine::InputService& input, const Engine::Transform& view, Engine::Vec3 at,
               Engine::Vec3 end);
