#include "platform/physics/RegisterPhysicsTypes.h"

#include "platform/core/ProcessState.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WheelCollider.h"

namespace Engine {

void RegisterPhysicsTypes() {
    // The project's layer names and collision matrix are read by the application at start.
    // Registered once, however often the types are registered.
    static const bool resetAdded = (ProcessState::OnReset(&PhysicsLayers::ResetProject), true);
    (void)resetAdded;
    TypeRegistry::Register<Rigidbody>();
    TypeRegistry::Register<Collider>();
    TypeRegistry::Register<BoxCollider>();
    TypeRegistry::Register<SphereCollider>();
    TypeRegistry::Register<CapsuleCollider>();
    TypeRegistry::Register<MeshCollider>();
    TypeRegistry::Register<HeightFieldCollider>();
    TypeRegistry::Register<Joint>();
    TypeRegistry::Register<HingeJoint>();
    TypeRegistry::Register<ConeTwistJoint>();
    TypeRegistry::Register<WheelCollider>();
}

}  // namespace Engine
