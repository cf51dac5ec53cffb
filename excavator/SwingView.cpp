#include "excavator/SwingView.h"

using namespace Engine;

float SwingView::Sign(const Vec3& armForward, const Vec3& viewForward) {
    const Vec3 arm(armForward.x, 0.0f, armForward.z);
    const Vec3 view(viewForward.x, 0.0f, viewForward.z);
    // An arm or a view pointing almost straight up or down has no heading to compare (a view
    // from above shows the turn as the arm's own): the turns are left as they are.
    constexpr float kMinLevelLength = 0.1f;  // of the level part of a unit direction
    if (Length(arm) < kMinLevelLength || Length(view) < kMinLevelLength) return 1.0f;
    return Dot(arm, view) < 0.0f ? -1.0f : 1.0f;
}
