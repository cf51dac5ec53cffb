/*
 * Reflects the capsule's fields and provides setters that store a value first and then have
 * ShapeChanged rebuild the simulated shape from it.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Engine {

SW_REFLECT(CapsuleCollider) {
    type.Field("center", &CapsuleCollider::center);
    type.Field("radius", &CapsuleCollider::radius);
    type.Field("height", &CapsuleCollider::height);
    type.Field("direction", &CapsuleCollider::direction);
}

void CapsuleCollider::SetCenter(const Vec3& c) {
    // An equal value returns here, which spares detaching the collider and building its shape
    // anew.
    if (c == center) return;
    center = c;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
    if (r == radius) return;
    radius = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    if (h == height) return;
    height = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // A bad axis, 3 for instance, is logged and the old direction stays.
    if (axis < 0 || axis > 2) {
        Log::Error("[CapsuleCollider] direction ", axis, " of \"", GetObject().Name(),
                   "\" is not 0, 1 or 2");
        return;
    }
    direction = axis;
    ShapeChanged();
}

}  // namespace Engine
