// Registers the physics component classes with the type registry, for scenes and templates.
#pragma once

namespace Engine {

/// Registers Rigidbody, the colliders and the joints; safe to call more than once.
void RegisterPhysicsTypes();

}  // namespace Engine
