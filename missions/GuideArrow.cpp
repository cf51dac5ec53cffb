/*
 * Places the arrow from the target's current position and the world time alone, so no motion state
 * is carried between frames.
 */
#include "missions/GuideArrow.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/World.h"

using namespace Engine;

SW_REFLECT(GuideArrow) {
    type.Field("target", &GuideArrow::target, true);
    type.Field("route", &GuideArrow::route);
    type.Field("height", &GuideArrow::height);
    type.Field("bobHeight", &GuideArrow::bobHeight);
    type.Field("bobSpeed", &GuideArrow::bobSpeed);
    type.Field("turnSpeed", &GuideArrow::turnSpeed);
}

void GuideArrow::OnLateFrame() {
    Object* marked = target.Get();
    // Without a target the arrow stays where it was.
    if (!marked) return;
    const double t = GetWorld().GetTime().time;
    const float bob = bobHeight * static_cast<float>(std::sin(t * bobSpeed));
    const Vec3 place = marked->GetTransform().Position() + Vec3(0, height + bob, 0);
    // Wrapped in double before narrowing, so the angle keeps its precision at large times: at 90
    // degrees per second, t = 5 gives 450, then 90.
    const float yaw = static_cast<float>(std::fmod(t * turnSpeed, 360.0));
    GetTransform().SetPositionAndRotation(place, Euler(0, yaw, 0));
}
