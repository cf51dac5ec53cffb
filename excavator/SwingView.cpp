#include "excavator/SwingView.h"

using namespace Engine;

float SwingView::Sign(const Vec3& armForward, const Vec3& viewForward) {
    const Vec3 arm(armForward.x, 0.0f, armForward.z);
    const Vec3 view(viewForward.x, 0.0f, viewForward.z);
    // A view looking almost straight down shows the turn as the arm's own: leave it.
    if (Length(arm) < 0.1f || Length(view) < 0.1f) return 1.0f;
    return Dot(arm, view) < 0.0f ? -1.0f : 1.0f;
}
