// A capsule collider: centre, radius, total height (caps included) and the axis it lies
// along (0 = X, 1 = Y, 2 = Z) in the object's space.
#pragma once

#include "platform/physics/Collider.h"

namespace Engine {

class CapsuleCollider : public Collider {
    SW_COMPONENT(CapsuleCollider, Collider)
public:
    /// Centre in the object's space, metres.
    Vec3 center{0.0f};
    /// Radius in metres.
    float radius = 0.5f;
    /// Total height from tip to tip in metres; never less than twice the radius.
    float height = 2.0f;
    /// Axis of the capsule: 0 = X, 1 = Y, 2 = Z.
    int direction = 1;

    ShapeKind Kind() const override { return ShapeKind::Capsule; }
    void SetCenter(const Vec3& c);
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);
};

}  // namespace Engine
