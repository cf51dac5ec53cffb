// The vehicle camera keeps out of walls, spoil heaps and the ground behind the vehicle, and
// the work view of a machine working in place turns under a finger dragged across the free
// screen.
#include <cmath>
#include <functional>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleCamera.h"
#include "tests/platform/vehicle/VehicleFixture.h"

using namespace Engine;

namespace Testing {
namespace {

class CameraTest : public VehicleTest {
public:
    using VehicleTest::Ground;
    using VehicleTest::Make;

protected:
    /// Whether a ball of `radius` at `at` touches any collider but the vehicle's.
    bool Touches(const Vec3& at, float radius, const VehicleController& v) const {
        const PhysicsWorld* pw = PhysicsWorld::Of(*world);
        Collider* found[8];
        const int n = pw->OverlapSphere(at, radius, found, 8);
        for (int i = 0; i < n; ++i)
            if (found[i]->AttachedRigidbody() != v.Body()) return true;
        return false;
    }
};

TEST_F(CameraTest, TheChaseViewStaysOutsideWallsHeapsAndRisingGround) {
    struct Case {
        const char* what;
        std::function<void(CameraTest&)> build;
        float nearestZ;  // the camera stays in front of this
    } cases[] = {
        {"a wall behind the truck",
         [](CameraTest& t) {
             Object* wall = t.Make("Wall");
             wall->GetTransform().SetPosition({0, 3, -7});
             wall->AddComponent<BoxCollider>()->SetSize({30, 12, 1});
         },
         -6.5f},
        {"a spoil heap where the camera would be",
         [](CameraTest& t) {
             Object* heap = t.Make("Heap");
             heap->GetTransform().SetPosition({0, 1.5f, -11});
             heap->AddComponent<SphereCollider>()->SetRadius(5.0f);
         },
         -11.0f},
        {"ground rising steeply behind",
         [](CameraTest& t) {
             t.Ground({0, 0, -3}, 45.0f, {40, 1, 20});
         },
         -7.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        Ground();
        Object* camObj = Spawn("Vehicles/VehicleCamera", {0, 5, -12});
        VehicleController* truck = Vehicle("Vehicles/DumpTruck");
        c.build(*this);
        auto* cam = camObj->GetComponent<VehicleCamera>();
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            // Never inside anything, at any frame of the glide.
            ASSERT_FALSE(
                Touches(camObj->GetTransform().Position(), cam->collisionRadius * 0.9f, *truck))
                << i;
        }
        // Still in front of the obstacle, looking at the truck.
        const Vec3 at = camObj->GetTransform().Position();
        EXPECT_GT(at.z, c.nearestZ);
        EXPECT_GT(Dot(camObj->GetTransform().Forward(),
                      Normalized(truck->GetTransform().Position() - at)),
                  0.8f);
    }
}

TEST_F(CameraTest, AFingerOnTheFreeScreenTurnsTheWorkViewAndDrivingResetsIt) {
    Ground();
    Object* camObj = Spawn("Vehicles/VehicleCamera", {0, 5, -12});
    VehicleController* base = Vehicle("Vehicles/ExcavatorBase");
    ASSERT_NE(base, nullptr);
    Object* part = Make("Turntable");
    part->GetTransform().SetParent(&base->GetTransform(), false);
    Object* tool = Make("Tool");
    tool->GetTransform().SetParent(&part->GetTransform(), false);
    tool->GetTransform().SetLocalPosition({0, 0, 6});
    base->workPart = part;
    base->workTool = tool;
    auto* cam = camObj->GetComponent<VehicleCamera>();
    Frames(100);
    ASSERT_TRUE(cam->InWorkView());
    const float before = Yaw(*camObj);

    // A drag that starts on a panel of the interface is the panel's.
    Object* canvas = Make("Canvas");
    canvas->AddComponent<UiCanvas>();
    Object* panel = Make("Panel");
    panel->GetTransform().SetParent(&canvas->GetTransform(), false);
    panel->AddComponent<UiRect>()->Set({0, 0}, {0, 0}, {0, 0}, {0, 0}, {600, 600});
    panel->AddComponent<UiImage>();
    Frames(1);
    input->InjectTouch(3, PointerPhase::Down, {50, 50});
    Frames(1);
    for (int i = 1; i <= 10; ++i) {
        input->InjectTouch(3, PointerPhase::Move, {50.0f + 27.0f * i, 50});
        Frames(1);
    }
    input->InjectTouch(3, PointerPhase::Up, {320, 50});
    Frames(1);
    EXPECT_EQ(cam->WorkTurn(), 0.0f);

    // A drag of 270 pixels to the right across the free screen.
    input->InjectTouch(7, PointerPhase::Down, {900, 500});
    Frames(1);
    for (int i = 1; i <= 10; ++i) {
        input->InjectTouch(7, PointerPhase::Move, {900.0f + 27.0f * i, 500});
        Frames(1);
    }
    input->InjectTouch(7, PointerPhase::Up, {1170, 500});
    Frames(100);
    const Vec2 screen = UiSystem::Find(*world)->ScreenSize();
    const float turn = cam->dragTurn * 270.0f / std::min(screen.x, screen.y);
    EXPECT_NEAR(cam->WorkTurn(), turn, 0.5f);
    EXPECT_NEAR(DeltaAngle(before, Yaw(*camObj)), turn, 2.0f);

    // Driving brings the driving view behind the machine, and the turn is forgotten.
    Key(KeyCode::W, true);
    Frames(100);
    EXPECT_FALSE(cam->InWorkView());
    EXPECT_EQ(cam->WorkTurn(), 0.0f);
    EXPECT_NEAR(DeltaAngle(Yaw(base->GetObject()), Yaw(*camObj)), 0.0f, 3.0f);
}

}  // namespace
}  // namespace Testing
