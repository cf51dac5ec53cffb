#include "bots/ViewSteer.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/input/InputService.h"

using namespace Engine;

namespace {

// Mouse pixels per degree off the heading (at most kMaxTurn a frame), and the heading error
// under which the man walks.
constexpr float kPixelsPerDegree = 0.4f, kMaxTurn = 12.0f, kWalkWithin = 30.0f;

}  // namespace

void ViewSteer(InputService& input, const Transform& view, Vec3 at, Vec3 end) {
    Vec3 forward = view.Forward(), right = view.Right();
    forward.y = right.y = 0.0f;
    const Vec3 to = end - at;
    const float off =
        std::atan2(Dot(to, Normalized(right)), Dot(to, Normalized(forward))) * kRad2Deg;
    input.InjectMouseMotion(Vec2(Clamp(off * kPixelsPerDegree, -kMaxTurn, kMaxTurn), 0.0f));
    input.InjectKey(KeyCode::W, std::abs(off) < kWalkWithin);
}
