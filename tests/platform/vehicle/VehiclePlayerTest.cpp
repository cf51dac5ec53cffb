// Which vehicle the player drives, what hiding one releases, the stored mode, the on-screen
// layouts and the camera that follows.
#include <cmath>

#include "platform/core/BotRegistry.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/store/Store.h"
#include "platform/ui/UiRect.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleControls.h"
#include "platform/vehicle/VehicleSettings.h"
#include "platform/vehicle/VehicleSwitcher.h"
#include "tests/platform/vehicle/VehicleFixture.h"

using namespace Engine;

namespace Testing {
namespace {

class PlayerTest : public VehicleTest {};

TEST_F(PlayerTest, TheVehicleSwitchedOnLastIsTheActivePlayer) {
    Ground();
    VehicleController* dump = Vehicle("Vehicles/DumpTruck", {0, 0, 0});
    VehicleController* flat = Vehicle("Vehicles/FlatbedTruck", {10, 0, 0});
    EXPECT_EQ(VehicleController::ActivePlayer(*world), flat);

    // Shown again after the flatbed: the dump truck takes over.
    dump->GetObject().SetActive(false);
    EXPECT_EQ(VehicleController::ActivePlayer(*world), flat);
    dump->GetObject().SetActive(true);
    EXPECT_EQ(VehicleController::ActivePlayer(*world), dump);

    // Hiding the active one falls back to the other, still shown.
    dump->GetObject().SetActive(false);
    EXPECT_EQ(VehicleController::ActivePlayer(*world), flat);
    EXPECT_EQ(VehicleController::ActivePlayer(*world)->Body(),
              flat->GetObject().GetComponent<Rigidbody>());

    // A machine that may not be driven, or whose controller is off, is never the one.
    flat->canControl = false;
    EXPECT_EQ(VehicleController::ActivePlayer(*world), nullptr);
    flat->canControl = true;
    flat->SetEnabled(false);
    EXPECT_EQ(VehicleController::ActivePlayer(*world), nullptr);
    flat->SetEnabled(true);
    flat->GetObject().SetActive(false);
    EXPECT_EQ(VehicleController::ActivePlayer(*world), nullptr);

    // A destroyed vehicle leaves nothing behind.
    dump->GetObject().SetActive(true);
    world->Destroy(&dump->GetObject());
    Frames(1);
    EXPECT_EQ(VehicleController::ActivePlayer(*world), nullptr);
}

TEST_F(PlayerTest, OnlyTheActiveVehicleObeysTheKeys) {
    Ground();
    VehicleController* dump = Vehicle("Vehicles/DumpTruck", {0, 0, 0});
    VehicleController* flat = Vehicle("Vehicles/FlatbedTruck", {10, 0, 0});
    Key(KeyCode::W, true);
    Seconds(2.0f);
    EXPECT_GT(flat->ForwardSpeed(), 2.0f);
    EXPECT_LT(dump->Body()->Speed(), 0.2f);
}

TEST_F(PlayerTest, HidingAVehicleLeavesNoHeldInputBehind) {
    Ground();
    Object* controls = Spawn("Vehicles/VehicleControls", {0, 0, 0});
    Frames(1);
    VehicleController* truck = Vehicle("Vehicles/DumpTruck");
    // Gas held on screen, steering held by a key.
    Object* gas = nullptr;
    for (UiRect* r : controls->GetComponentsInChildren<UiRect>())
        if (r->GetObject().Name() == "Gas" && r->IsActiveAndEnabled()) gas = &r->GetObject();
    ASSERT_NE(gas, nullptr);
    input->InjectTouch(1, PointerPhase::Down, gas->GetComponent<UiRect>()->ScreenCenter());
    Key(KeyCode::D, true);
    Seconds(1.0f);
    ASSERT_GT(truck->ThrottleInput(), 0.0f);

    // The game hides the vehicle and its controls.
    truck->GetObject().SetActive(false);
    controls->SetActive(false);
    Frames(1);
    EXPECT_EQ(VehicleController::ActivePlayer(*world), nullptr);
    EXPECT_EQ(truck->ThrottleInput(), 0.0f);
    EXPECT_EQ(truck->SteerInput(), 0.0f);
    for (const Ref<WheelCollider>& w : truck->Wheels()) {
        EXPECT_EQ(w->motorTorque, 0.0f);
        EXPECT_EQ(w->steerAngle, 0.0f);
    }
    EXPECT_FALSE(input->GetKey(KeyCode::UpArrow));  // the on-screen gas let go

    // Shown again with the key let go meanwhile: it coasts on the speed it kept, and slows.
    Key(KeyCode::D, false);
    input->InjectTouch(1, PointerPhase::Up, {0, 0});
    truck->GetObject().SetActive(true);
    Frames(1);
    const float kept = truck->Body()->Speed();
    Seconds(1.0f);
    EXPECT_EQ(truck->ThrottleInput(), 0.0f);
    EXPECT_EQ(truck->SteerInput(), 0.0f);
    EXPECT_LT(truck->Body()->Speed(), kept);
}

TEST_F(PlayerTest, CallersCopeWithoutAnActiveVehicle) {
    EXPECT_EQ(VehicleController::ActivePlayer(*world), nullptr);
    Object* cam = Spawn("Vehicles/VehicleCamera", {0, 5, 0});
    Frames(3);
    EXPECT_EQ(cam->GetComponent<VehicleCamera>()->Target(), nullptr);
    EXPECT_TRUE(log.Contains("[VehicleCamera] No active player vehicle to follow"));
    // The switcher with nothing to switch to does nothing.
    Make("Yard")->AddComponent<VehicleSwitcher>()->Next();
}

TEST_F(PlayerTest, TheModeLivesInItsWorldAndAnOlderStoredModeIsReadOnce) {
    Store* store = world->GetSubsystem<Store>();
    EXPECT_EQ(VehicleSettings::Mode(*world), MobileControllerMode::TouchScreen);
    VehicleSettings::SetMode(*world, MobileControllerMode::SteeringWheel);
    EXPECT_EQ(VehicleSettings::Mode(*world), MobileControllerMode::SteeringWheel);
    EXPECT_FALSE(store->HasKey(VehicleSettings::kModeKey));  // the package writes nothing

    // Another world has a mode of its own.
    World other(2);
    EXPECT_EQ(VehicleSettings::Mode(other), MobileControllerMode::TouchScreen);
    VehicleSettings::SetMode(other, MobileControllerMode::Joystick);
    EXPECT_EQ(VehicleSettings::Mode(*world), MobileControllerMode::SteeringWheel);

    // A mode an earlier version stored comes back in the next engine, read once: a later
    // change in the store does not reach the running one.
    store->SetInt(VehicleSettings::kModeKey, 1);
    Open();
    EXPECT_EQ(VehicleSettings::Mode(*world), MobileControllerMode::Gyro);
    world->GetSubsystem<Store>()->SetInt(VehicleSettings::kModeKey, 2);
    EXPECT_EQ(VehicleSettings::Mode(*world), MobileControllerMode::Gyro);

    // A value outside the modes is refused; a stored one reads as the touch screen.
    VehicleSettings::SetMode(*world, static_cast<MobileControllerMode>(7));
    EXPECT_TRUE(log.Contains("[VehicleSettings] Unknown mobile controller mode 7"));
    EXPECT_EQ(VehicleSettings::Mode(*world), MobileControllerMode::Gyro);
    world->GetSubsystem<Store>()->SetInt(VehicleSettings::kModeKey, 9);
    Open();
    EXPECT_EQ(VehicleSettings::Mode(*world), MobileControllerMode::TouchScreen);
}

TEST_F(PlayerTest, EachWorldHasItsOwnActiveVehicle) {
    Ground();
    VehicleController* truck = Vehicle("Vehicles/DumpTruck");
    World other(2);
    auto* there = other.CreateObject("There")->AddComponent<VehicleController>();
    // Switched on after the truck, but in another world.
    EXPECT_EQ(VehicleController::ActivePlayer(*world), truck);
    EXPECT_EQ(VehicleController::ActivePlayer(other), there);
    truck->GetObject().SetActive(false);
    EXPECT_EQ(VehicleController::ActivePlayer(*world), nullptr);
    EXPECT_EQ(VehicleController::ActivePlayer(other), there);
}

TEST_F(PlayerTest, ControlsShowTheLayoutOfTheCurrentMode) {
    Object* ui = Spawn("Vehicles/VehicleControls", {0, 0, 0});
    auto* controls = ui->GetComponent<VehicleControls>();
    ASSERT_NE(controls, nullptr);
    const struct {
        MobileControllerMode mode;
        Ref<Object> VehicleControls::*layout;
    } cases[] = {
        {MobileControllerMode::Gyro, &VehicleControls::gyroLayout},
        {MobileControllerMode::SteeringWheel, &VehicleControls::steeringWheelLayout},
        {MobileControllerMode::Joystick, &VehicleControls::joystickLayout},
        {MobileControllerMode::TouchScreen, &VehicleControls::touchLayout},
    };
    Ref<Object> VehicleControls::*all[] = {
        &VehicleControls::touchLayout, &VehicleControls::gyroLayout,
        &VehicleControls::steeringWheelLayout, &VehicleControls::joystickLayout};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        VehicleSettings::SetMode(*world, c.mode);
        Frames(1);
        EXPECT_EQ(controls->ShownMode(), c.mode);
        for (auto layout : all) {
            Object* o = (controls->*layout).Get();
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->ActiveSelf(), layout == c.layout) << o->Name();
        }
    }
}

TEST_F(PlayerTest, CameraFollowsTheActiveVehicleAndWinsOverOtherCameras) {
    Ground();
    Object* walker = Make("Walking Camera");
    walker->AddComponent<Camera>()->depth = 1.0f;
    Object* camObj = Spawn("Vehicles/VehicleCamera", {0, 5, -30});
    VehicleController* dump = Vehicle("Vehicles/DumpTruck", {0, 0, 0});
    EXPECT_EQ(Camera::Current(*world), camObj->GetComponent<Camera>());
    auto* cam = camObj->GetComponent<VehicleCamera>();
    EXPECT_EQ(cam->Target(), dump);
    const Transform& ct = camObj->GetTransform();
    // Behind the truck, above it, looking at it.
    EXPECT_NEAR(ct.Position().z, -dump->chaseDistance, 1.0f);
    EXPECT_GT(ct.Position().y, dump->chaseHeight - 0.5f);
    EXPECT_GT(Dot(ct.Forward(), Normalized(dump->GetTransform().Position() - ct.Position())),
              0.95f);

    // Another vehicle takes over: the camera goes with it at once.
    VehicleController* flat = Vehicle("Vehicles/FlatbedTruck", {30, 0, 0});
    EXPECT_EQ(cam->Target(), flat);
    EXPECT_LT(Length(ct.Position() - flat->GetTransform().Position()), 20.0f);

    // The view key puts it in the cab.
    Key(KeyCode::C, true);
    Frames(1);
    Key(KeyCode::C, false);
    EXPECT_TRUE(cam->cabView);
    EXPECT_LT(Length(ct.Position() - flat->GetTransform().TransformPoint(flat->cabEye)), 0.01f);
}

// The chase camera lands in the same place whatever the frame rate, and never moves back and
// forth along the road while the truck drives on.
TEST_F(PlayerTest, ChaseCameraIsSmoothAtAnyFrameRate) {
    Vec3 endOffset[2];
    const float frameTimes[2] = {1.0f / 30.0f, 1.0f / 144.0f};
    for (int run = 0; run < 2; ++run) {
        Open();
        Ground();
        Object* camObj = Spawn("Vehicles/VehicleCamera", {0, 5, -12});
        VehicleController* truck = Vehicle("Vehicles/DumpTruck");
        Key(KeyCode::W, true);
        const int frames = static_cast<int>(std::lround(5.0f / frameTimes[run]));
        float lastZ = camObj->GetTransform().Position().z;
        float backSteps = 0.0f;
        for (int i = 0; i < frames; ++i) {
            Frames(1, frameTimes[run]);
            const float z = camObj->GetTransform().Position().z;
            backSteps += std::max(0.0f, lastZ - z);
            lastZ = z;
        }
        EXPECT_LT(backSteps, 0.01f) << frameTimes[run];
        endOffset[run] = camObj->GetTransform().Position() - truck->GetTransform().Position();
    }
    EXPECT_LT(Length(endOffset[0] - endOffset[1]), 0.5f);
}

TEST_F(PlayerTest, SwitcherHandsTheKeysToTheNextVehicle) {
    Ground();
    VehicleController* dump = Vehicle("Vehicles/DumpTruck", {0, 0, 0});
    VehicleController* flat = Vehicle("Vehicles/FlatbedTruck", {10, 0, 0});
    Make("Yard")->AddComponent<VehicleSwitcher>();
    Frames(1);
    Key(KeyCode::Tab, true);
    Frames(1);
    Key(KeyCode::Tab, false);
    EXPECT_NE(VehicleController::ActivePlayer(*world), flat);
    EXPECT_EQ(VehicleController::ActivePlayer(*world), dump);
}

}  // namespace
}  // namespace Testing

namespace Testing {
namespace {

// The yard scene played by the tour bot through every mode's controls: each machine drives
// off and turns right.
TEST_F(PlayerTest, TourBotDrivesEveryMachineOfTheYard) {
    const BotInfo* bot = BotRegistry::Find("vehicle-tour");
    ASSERT_NE(bot, nullptr);
    world->AddSubsystem(bot->create());
    ASSERT_TRUE(world->LoadSceneNow("VehicleYard"));
    for (int i = 0; i < 30 * 50 && !world->QuitRequested(); ++i) Frames(1);
    EXPECT_TRUE(world->QuitRequested());
    EXPECT_EQ(world->ExitCode(), 0);
    for (const char* name : {"DumpTruck", "MobileCrane", "ExcavatorBase", "FlatbedTruck"})
        EXPECT_TRUE(log.Contains(std::string("[VehicleTour] ") + name + " drove")) << name;
    EXPECT_FALSE(log.Contains("stuck"));
}

}  // namespace
}  // namespace Testing
