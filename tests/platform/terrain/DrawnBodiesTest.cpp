// Meshes riding on rigid bodies are drawn at the bodies' interpolated poses in every frame,
// although the renderer keeps the placements of meshes that do not move.
#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Renderer.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace Engine;

TEST(DrawnBodiesTest, KeptMeshPlacementsFollowInterpolatedBodies) {
    Testing::CheckedLog log;
    World world(1);
    world.AddSubsystem(std::make_unique<PhysicsWorld>());
    Renderer* renderer = world.AddSubsystem(std::make_unique<Renderer>(nullptr));
    Object* cam = world.CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 0, -30});
    cam->AddComponent<Camera>();
    // A body gliding at 5 m/s with a mesh on a child, and a still mesh beside it.
    Object* cart = world.CreateObject("Cart");
    cart->AddComponent<SphereCollider>()->SetRadius(0.5f);
    auto* rb = cart->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({5, 0, 0});
    Object* seat = world.CreateObject("Seat", cart);
    seat->GetTransform().SetLocalPosition({0, 2, 0});
    seat->AddComponent<MeshRenderer>()->shape = PrimitiveShape::Sphere;
    world.CreateObject("Post")->AddComponent<MeshRenderer>();
    for (int i = 0; i < 30; ++i) {
        world.RunFrames(1, 1.0f / 60.0f);  // shorter than the physics step
        const RenderFrame& f = renderer->LastFrame();
        ASSERT_EQ(f.meshes[static_cast<int>(PrimitiveShape::Sphere)].size(), 1u);
        const Vec3 drawn(f.meshes[static_cast<int>(PrimitiveShape::Sphere)][0].model[3]);
        EXPECT_NEAR(Distance(drawn, seat->GetTransform().DrawnPosition()), 0.0f, 1e-5f) << i;
        ASSERT_EQ(f.meshes[static_cast<int>(PrimitiveShape::Box)].size(), 1u);
        EXPECT_EQ(Vec3(f.meshes[static_cast<int>(PrimitiveShape::Box)][0].model[3]), Vec3(0.0f));
    }
    EXPECT_GT(seat->GetTransform().DrawnPosition().x, 2.0f);
}

}  // namespace
