// The shipped machines: each stands level on its wheels, touches the world through one
// collider and carries the children the game's animations and mounts expect.
#include <cmath>

#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/WheelCollider.h"
#include "tests/platform/vehicle/VehicleFixture.h"

using namespace Engine;

namespace Testing {
namespace {

class TemplateTest : public VehicleTest {};

Object* Find(Object& root, const std::string& name) {
    for (size_t i = 0; i < root.GetTransform().ChildCount(); ++i) {
        Object& c = root.GetTransform().Child(i)->GetObject();
        if (c.Name() == name) return &c;
    }
    return nullptr;
}

TEST_F(TemplateTest, EveryMachineStandsOnItsWheels) {
    const struct {
        const char* path;
        const char* child;  // a child the game relies on
        bool tracked;
    } cases[] = {
        {"Vehicles/DumpTruck", "Bed", false},
        {"Vehicles/FlatbedTruck", "Cab", false},
        {"Vehicles/ExcavatorBase", "UpperBodyMount", true},
        {"Vehicles/MobileCrane", "Hook", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Open();
        Object* ground = Ground();
        VehicleController* v = Vehicle(c.path);
        ASSERT_NE(v, nullptr);
        Seconds(1.0f);
        Object& o = v->GetObject();
        EXPECT_EQ(v->tracked, c.tracked);
        EXPECT_NE(Find(o, c.child), nullptr);
        ASSERT_GE(v->Wheels().size(), 4u);
        for (const Ref<WheelCollider>& w : v->Wheels()) {
            EXPECT_TRUE(w->IsGrounded()) << w->GetObject().Name();
            EXPECT_EQ(w->GroundCollider(), ground->GetComponent<Collider>());
            EXPECT_GT(w->Compression(), 0.0f);
            EXPECT_LT(w->Compression(), w->suspensionTravel);
        }
        EXPECT_GT(o.GetTransform().Up().y, 0.999f);
        EXPECT_LT(v->Body()->Speed(), 0.05f);
        // One collider: a trigger volume sees one entry per vehicle.
        EXPECT_EQ(o.GetComponentsInChildren<Collider>(true).size(), 1u);
    }
}

// The shipped prop animations move the children they name: the dump truck's bed tips up at
// the front about its rear hinge, the crane's hook goes down.
TEST_F(TemplateTest, TruckTipAndHoistAnimationsMoveTheirChildren) {
    Ground();
    VehicleController* truck = Vehicle("Vehicles/DumpTruck");
    VehicleController* crane = Vehicle("Vehicles/MobileCrane", {20, 0, 0});
    ASSERT_NE(truck, nullptr);
    ASSERT_NE(crane, nullptr);
    Object* bed = Find(truck->GetObject(), "Bed");
    Object* hook = Find(crane->GetObject(), "Hook");
    Object* cable = Find(crane->GetObject(), "Cable");
    ASSERT_NE(bed, nullptr);
    ASSERT_NE(hook, nullptr);
    ASSERT_NE(cable, nullptr);
    EXPECT_GT(cable->GetTransform().Position().y, hook->GetTransform().Position().y);
    const Vec3 bedFront = bed->GetTransform().TransformPoint({0, 0, 5});
    const float hookY = hook->GetTransform().Position().y;
    truck->GetObject().GetComponent<Animator>()->SetEnabled(true);
    crane->GetObject().GetComponent<Animator>()->SetEnabled(true);
    Seconds(4.0f);
    EXPECT_GT(bed->GetTransform().TransformPoint({0, 0, 5}).y, bedFront.y + 3.0f);
    EXPECT_LT(hook->GetTransform().Position().y, hookY - 1.0f);
    // The truck stands still on its wheels meanwhile.
    EXPECT_LT(truck->Body()->Speed(), 0.05f);
}

}  // namespace
}  // namespace Testing
