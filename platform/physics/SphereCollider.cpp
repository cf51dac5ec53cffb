/*
 * The setters report each new centre or radius through ShapeChanged; writing the public fields
 * directly skips that report.
 */
#include "platform/physics/SphereCollider.h"

namespace Engine {

SW_REFLECT(SphereCollider) {
    type.Field("center", &SphereCollider::center);
    type.Field("radius", &SphereCollider::radius);
}

void SphereCollider::SetCenter(const Vec3& c) {
    center = c;
    ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
    radius = r;
    ShapeChanged();
}

}  // namespace Engine
