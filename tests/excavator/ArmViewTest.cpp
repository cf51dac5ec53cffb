// The driven excavator and the vehicle camera: the work view over the arm that frames the
// bucket with the nearest work place, left for the driving view behind the tracks as soon as
// the machine is driven, and taken again when an arm button is held.
#include <gtest/gtest.h>

#include "app/Facilities.h"
#include "excavator/ArmView.h"
#include "excavator/ButtonsInfo.h"
#include "excavator/ExcivtorControllar.h"
#include "platform/assets/Resources.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/input/InputService.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class ArmViewTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 50.0f;

    ArmViewTest() {
        ButtonsInfo::ReleaseAll();
        RegisterEngineTypes();
        AppOptions options;
        options.headless = true;
        Facilities facilities;
        std::string error;
        EXPECT_TRUE(InstallFacilities(world, options, dataDir.Path(), facilities, error)) << error;
        input = facilities.input;
        Object* ground = world.CreateObject("Ground");
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
        camera = Spawn("Vehicles/VehicleCamera", {0, 5, -20});
        Object* machine = Spawn("Vehicles/Excavator", {0, 1.2f, 0});
        vehicle = machine->GetComponent<VehicleController>();
        view = machine->GetComponentInChildren<ArmView>();
        rig = machine->GetComponentInChildren<ExcivtorControllar>();
        Seconds(1.0f);
    }
    ~ArmViewTest() override { ButtonsInfo::ReleaseAll(); }

    Object* Spawn(const std::string& path, const Vec3& at) {
        Object* original = Resources::LoadTemplate(world, path);
        EXPECT_NE(original, nullptr) << path;
        return original ? world.Instantiate(*original, at, Quat(1, 0, 0, 0)) : nullptr;
    }
    Object* Volume(const std::string& name, const Vec3& at) {
        Object* o = world.CreateObject(name);
        o->GetTransform().SetPosition(at);
        BoxCollider* box = o->AddComponent<BoxCollider>();
        box->SetSize({2.4f, 2, 2.4f});
        box->SetTrigger(true);
        return o;
    }
    void Seconds(float s) { world.RunFrames(static_cast<int>(s / kFrame + 0.5f), kFrame); }
    /// Whether a world point is inside the picture of the vehicle camera.
    bool OnScreen(const Vec3& p) const {
        const Vec2 size(1920, 1080);
        const Vec3 s = camera->GetComponent<Camera>()->WorldToScreenPoint(p, size);
        return s.z > 0 && s.x > 0 && s.x < size.x && s.y > 0 && s.y < size.y;
    }
    VehicleCamera* Cam() const { return camera->GetComponent<VehicleCamera>(); }
    Vec3 Bucket() const { return rig->bucket->GetTransform().Position(); }
    static float FlatDot(const Vec3& a, const Vec3& b) {
        return Dot(Normalized(Vec3(a.x, 0, a.z)), Normalized(Vec3(b.x, 0, b.z)));
    }

    Testing::CheckedLog log;
    Testing::TempDir dataDir;
    World world{3};
    InputService* input = nullptr;
    Object* camera = nullptr;
    VehicleController* vehicle = nullptr;
    ArmView* view = nullptr;
    ExcivtorControllar* rig = nullptr;
};

TEST_F(ArmViewTest, TheWorkViewFramesTheBucketWithTheNearestWorkPlace) {
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(vehicle->workPart.Get(), &view->GetObject());
    EXPECT_EQ(vehicle->workTool.Get(), rig->bucket.Get());
    // The pile to the machine's left, a trigger far away, and the bucket's own trigger
    // (nearest of all) which does not count.
    Object* pile = Volume("Pile", {-6.5f, 1, 2});
    Volume("Far", {30, 1, 0});
    Seconds(2.0f);
    ASSERT_TRUE(view->HasTarget());
    EXPECT_LT(Length(view->Target() - pile->GetTransform().Position()), 0.01f);
    EXPECT_TRUE(vehicle->HasWorkTarget());
    EXPECT_TRUE(Cam()->InWorkView());
    EXPECT_TRUE(OnScreen(Bucket()));
    EXPECT_TRUE(OnScreen(pile->GetTransform().Position()));
    // Swinging toward the pile keeps both in the picture all the way.
    ButtonsInfo::baseLeftPressing = true;
    for (int i = 0; i < 8; ++i) {
        Seconds(1.0f);
        EXPECT_TRUE(OnScreen(Bucket())) << i;
        EXPECT_TRUE(OnScreen(pile->GetTransform().Position())) << i;
    }
    ButtonsInfo::baseLeftPressing = false;
    // With no work place in reach there is no target.
    world.Destroy(pile);
    Seconds(0.2f);
    EXPECT_FALSE(view->HasTarget());
    EXPECT_FALSE(vehicle->HasWorkTarget());
}

TEST_F(ArmViewTest, DrivingAwayFromTheCameraWhicheverWayTheUpperBodyFaces) {
    for (float swung : {0.0f, 180.0f, 90.0f}) {
        SCOPED_TRACE(swung);
        // Work the arm: the view goes behind the upper body.
        view->GetTransform().SetLocalRotation(Euler(0, swung, 0));
        ButtonsInfo::arm1upPressing = true;
        Seconds(2.0f);
        ButtonsInfo::arm1upPressing = false;
        EXPECT_TRUE(Cam()->InWorkView());
        EXPECT_GT(FlatDot(camera->GetTransform().Forward(), view->GetTransform().Forward()), 0.7f);
        // Drive: the view swings behind the tracks and the machine moves away from it.
        input->InjectKey(KeyCode::W, true);
        Seconds(0.1f);
        EXPECT_FALSE(Cam()->InWorkView());
        Seconds(1.0f);
        const Vec3 from = vehicle->GetTransform().Position();
        const Vec3 look = camera->GetTransform().Forward();
        Seconds(2.0f);
        const Vec3 moved = vehicle->GetTransform().Position() - from;
        EXPECT_GT(FlatDot(look, vehicle->GetTransform().Forward()), 0.95f);
        EXPECT_GT(Length(moved), 1.0f);
        EXPECT_GT(FlatDot(moved, look), 0.9f);
        input->InjectKey(KeyCode::W, false);
        Seconds(2.0f);
    }
}

}  // namespace
