// A vehicle tipped over is set back on its wheels: by itself after lying still on its side
// for a few seconds, or at once when asked (the pause panel's control), at a clear spot near
// where it lay.
#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WheelCollider.h"
#include "tests/platform/vehicle/VehicleFixture.h"

using namespace Engine;

namespace Testing {
namespace {

class RightingTest : public VehicleTest {
protected:
    /// A truck put down on flat ground, then thrown over by `tip` and left to fall.
    VehicleController* TippedTruck(const Quat& tip) {
        VehicleController* truck = Vehicle("Vehicles/DumpTruck", {0, 0, 0}, 30.0f);
        if (!truck) return nullptr;
        Rigidbody* rb = truck->Body();
        rb->SetPosition(rb->Position() + Vec3(0, 2.5f, 0));
        rb->SetRotation(rb->Rotation() * tip);
        Seconds(2.0f);  // lands and comes to rest
        return truck;
    }
    static bool Upright(const VehicleController& v) {
        return (v.GetTransform().Rotation() * Axis::Up).y > 0.97f;
    }
    static int WheelsOnGround(const VehicleController& v) {
        int n = 0;
        for (const Ref<WheelCollider>& w : v.Wheels()) n += w.Get() && w->IsGrounded();
        return n;
    }
};

TEST_F(RightingTest, ATruckLyingStillRightsItselfAfterTheDelay) {
    struct Case {
        const char* how;
        Quat tip;
    } cases[] = {
        {"on its left side", Euler(0, 0, 90)},
        {"on its right side", Euler(0, 0, -90)},
        {"upside down", Euler(0, 0, 180)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Open();
        Ground();
        VehicleController* truck = TippedTruck(c.tip);
        ASSERT_NE(truck, nullptr);
        ASSERT_TRUE(truck->IsTipped());
        const Vec3 lay = truck->GetTransform().Position();
        // It has lain still for a while; it stays down until the delay is over.
        ASSERT_GT(truck->TippedTime(), 0.5f);
        Seconds(VehicleController::kSelfRightDelay - truck->TippedTime() - 0.2f);
        EXPECT_TRUE(truck->IsTipped());
        Seconds(0.4f);
        EXPECT_FALSE(truck->IsTipped());
        Seconds(1.5f);  // settles on its springs
        EXPECT_TRUE(Upright(*truck));
        EXPECT_EQ(WheelsOnGround(*truck), static_cast<int>(truck->Wheels().size()));
        EXPECT_NEAR(DeltaAngle(30.0f, Yaw(truck->GetObject())), 0.0f, 1.0f);  // heading kept
        Vec3 moved = truck->GetTransform().Position() - lay;
        moved.y = 0;
        EXPECT_LT(Length(moved), 3.0f);
        EXPECT_LT(truck->Body()->Speed(), 0.3f);
        // And it drives again.
        Key(KeyCode::W, true);
        Seconds(3.0f);
        EXPECT_GT(truck->ForwardSpeed(), 2.0f);
        Key(KeyCode::W, false);
    }
}

TEST_F(RightingTest, AToppledOrRollingTruckWaitsButAnUprightOneIsLeftAlone) {
    Ground();
    VehicleController* truck = Vehicle("Vehicles/DumpTruck");
    ASSERT_NE(truck, nullptr);
    // Standing on its wheels it never counts as tipped, however long it stands.
    Seconds(VehicleController::kSelfRightDelay + 1.0f);
    EXPECT_FALSE(truck->IsTipped());
    EXPECT_EQ(truck->TippedTime(), 0.0f);
    // On its side but sliding: the clock only runs once it lies still.
    Rigidbody* rb = truck->Body();
    rb->SetRotation(rb->Rotation() * Euler(0, 0, 90));
    rb->SetPosition(rb->Position() + Vec3(0, 1.5f, 0));
    Seconds(1.5f);
    for (int i = 0; i < 100; ++i) {
        rb->SetVelocity(Vec3(0.0f, rb->Velocity().y, 3.0f));  // sliding along its length
        Frames(1);
    }
    EXPECT_TRUE(truck->IsTipped());
    EXPECT_EQ(truck->TippedTime(), 0.0f);
}

TEST_F(RightingTest, UprightAtOnceFindsAClearSpotBesideABlockingHeap) {
    Ground();
    VehicleController* truck = TippedTruck(Euler(0, 0, 180));
    ASSERT_NE(truck, nullptr);
    // A bank of spoil right where the truck would stand up.
    const Vec3 lay = truck->GetTransform().Position();
    Object* bank = Make("Bank");
    bank->GetTransform().SetPosition(Vec3(lay.x, 2.0f, lay.z));
    bank->AddComponent<BoxCollider>()->SetSize({6, 4, 4});
    Frames(1);
    ASSERT_TRUE(InvokeOp(truck, "Upright"));  // as a button bound to it would
    EXPECT_TRUE(Upright(*truck));
    EXPECT_EQ(truck->Body()->Velocity(), Vec3(0.0f));
    const Vec3 at = truck->GetTransform().Position();
    Vec3 moved = at - lay;
    moved.y = 0;
    EXPECT_GT(Length(moved), 3.0f);   // clear of the bank
    EXPECT_LT(Length(moved), 12.5f);  // but near where it lay
    Seconds(1.5f);
    EXPECT_TRUE(Upright(*truck));
    EXPECT_EQ(WheelsOnGround(*truck), static_cast<int>(truck->Wheels().size()));
    EXPECT_TRUE(log.Contains("set upright"));
}

}  // namespace
}  // namespace Testing
