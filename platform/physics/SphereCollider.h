// A sphere collider: centre in the object's space and radius, scaled by the largest axis.
#pragma once

#include "platform/physics/Collider.h"

namespace Engine {

class SphereCollider : public Collider {
    SW_COMPONENT(SphereCollider, Collider)
public:
    /// Centre in the object's space, metres.
    Vec3 center{0.0f};
    /// Radius in metres.
    float radius = 0.5f;

    ShapeKind Kind() const override { return ShapeKind::Sphere; }
    void SetCenter(const Vec3& c);
    void SetRadius(float r);
};

}  // namespace Engine
