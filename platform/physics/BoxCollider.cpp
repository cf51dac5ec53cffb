/*
 * Reflects the box's centre and size, and gives both setters that store the value before
 * ShapeChanged rebuilds the simulated shape.
 */
#include "platform/physics/BoxCollider.h"

namespace Engine {

SW_REFLECT(BoxCollider) {
    type.Field("center", &BoxCollider::center);
    type.Field("size", &BoxCollider::size);
}

void BoxCollider::SetCenter(const Vec3& c) {
    center = c;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vec3& s) {
    size = s;
    ShapeChanged();
}

}  // namespace Engine
