// A box collider: centre and size in the object's own space, scaled with the object.
#pragma once

#include "platform/physics/Collider.h"

namespace Engine {

class BoxCollider : public Collider {
    SW_COMPONENT(BoxCollider, Collider)
public:
    /// Centre in the object's space, metres.
    Vec3 center{0.0f};
    /// Full edge lengths in the object's space, metres.
    Vec3 size{1.0f};

    ShapeKind Kind() const override { return ShapeKind::Box; }
    void SetCenter(const Vec3& c);
    void SetSize(const Vec3& s);
};

}  // namespace Engine
