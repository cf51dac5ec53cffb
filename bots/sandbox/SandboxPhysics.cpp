// Bodies for the Sandbox: the ground, the pad and the hut are static colliders; the crates and
// the balls are rigid bodies, so those held in the air fall onto the stack and settle.
#include "bots/sandbox/Sandbox.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace Engine;

void AddSandboxPhysics(World&, SandboxObjects& objects) {
    // The ground plane gets a slab whose top is the plane, thick enough that nothing tunnels.
    auto* ground = objects.ground->AddComponent<BoxCollider>();
    ground->size = {1, 2, 1};
    ground->center = {0, -1, 0};
    for (Object* prop : objects.props)
        if (prop->Name() == "Concrete Pad")
            prop->AddComponent<BoxCollider>();
        else if (prop->Name() == "Site Hut")
            if (Object* walls = prop->FindChild("Walls")) walls->AddComponent<BoxCollider>();

    for (Object* crate : objects.crates) {
        crate->AddComponent<BoxCollider>();
        auto* body = crate->AddComponent<Rigidbody>();
        body->mass = 20;  // kg, a filled wooden crate
    }
    for (Object* ball : objects.balls) {
        auto* c = ball->AddComponent<SphereCollider>();
        c->bounciness = 0.4f;
        auto* body = ball->AddComponent<Rigidbody>();
        body->mass = 3;
        body->angularDrag = 0.3f;
    }
}
