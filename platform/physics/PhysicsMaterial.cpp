/*
 * Reads and writes friction and bounciness straight on the owning collider; the material itself
 * holds only the reference to it. Without a collider the getters give 0 and the setters do
 * nothing. Each setter stores the value first and then calls MaterialChanged().
 */
#include "platform/physics/PhysicsMaterial.h"

#include <algorithm>

#include "platform/physics/Collider.h"

namespace Engine {

float PhysicsMaterial::DynamicFriction() const {
    const Collider* c = owner_.Get();
    return c ? c->dynamicFriction : 0.0f;
}

float PhysicsMaterial::StaticFriction() const {
    const Collider* c = owner_.Get();
    return c ? c->staticFriction : 0.0f;
}

float PhysicsMaterial::Bounciness() const {
    const Collider* c = owner_.Get();
    return c ? c->bounciness : 0.0f;
}

void PhysicsMaterial::SetDynamicFriction(float value) {
    if (Collider* c = owner_.Get()) {
        // With 0.0f as the first argument, std::max also turns NaN into 0.
        c->dynamicFriction = std::max(0.0f, value);
        c->MaterialChanged();
    }
}

void PhysicsMaterial::SetStaticFriction(float value) {
    if (Collider* c = owner_.Get()) {
        c->staticFriction = std::max(0.0f, value);
        c->MaterialChanged();
    }
}

void PhysicsMaterial::SetBounciness(float value) {
    if (Collider* c = owner_.Get()) {
        c->bounciness = Clamp01(value);
        c->MaterialChanged();
    }
}

}  // namespace Engine
