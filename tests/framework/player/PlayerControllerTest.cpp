// The player controller driving a copy of the character template on a floor, with an orbit
// camera rig following the model, through keys injected into the input service. Every frame
// is one physics step of 0.02 s; a key injected before a frame is seen by that frame.
#include "framework/camera/CameraCore.h"
#include "framework/items/GameManager.h"
#include "framework/items/HumanoidEquipment.h"
#include "framework/items/HumanoidInventory.h"
#include "framework/items/HumanoidPickup.h"
#include "framework/items/ItemPickup.h"
#include "framework/player/PlayerController.h"
#include "platform/core/Object.h"
#include "platform/input/InputService.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "tests/framework/player/PlayerFixture.h"

using namespace Engine;
using Gaitwork::Camera::CameraCore;
using Gaitwork::Core::GameManager;
using Gaitwork::Core::ItemPickup;
using Gaitwork::Core::Scriptables::InventoryDatabase;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::HumanoidEquipment;
using Gaitwork::Player::HumanoidInventory;
using Gaitwork::Player::HumanoidPickup;
using Gaitwork::Player::PlayerController;

namespace {

using Testing::PlayerControllerTest;

TEST_F(PlayerControllerTest, StartTakesTheSceneCameraAndLocksTheCursor) {
    EXPECT_EQ(controller->cameraCore.Get(), camera);
    EXPECT_FLOAT_EQ(controller->originalSide, 0.5f);
    EXPECT_EQ(input->CursorLock(), CursorLockMode::Locked);
    EXPECT_FALSE(controller->LoadedEquipmentPlugin());
    EXPECT_FALSE(controller->LoadedPickupPlugin());
    EXPECT_FALSE(log.Contains("[PlayerController] Loaded"));
    EXPECT_EQ(log.ErrorCount(), 0u);
}

TEST_F(PlayerControllerTest, SwitchedOffItFreesTheCursorAndAClickOnTheWorldLocksItAgain) {
    for (const bool wholeCharacter : {false, true}) {
        SCOPED_TRACE(wholeCharacter ? "character off" : "controller off");
        ASSERT_EQ(input->CursorLock(), CursorLockMode::Locked);
        if (wholeCharacter)
            core->GetObject().SetActive(false);
        else
            controller->SetEnabled(false);
        EXPECT_EQ(input->CursorLock(), CursorLockMode::None);
        Frames(1);
        if (wholeCharacter)
            core->GetObject().SetActive(true);
        else
            controller->SetEnabled(true);
        Frames(1);
        EXPECT_EQ(input->CursorLock(), CursorLockMode::None);  // until the player clicks
        input->InjectMouseButton(0, true, {400, 300});
        Frames(1);
        input->InjectMouseButton(0, false, {400, 300});
        EXPECT_EQ(input->CursorLock(), CursorLockMode::Locked);
    }
}

TEST_F(PlayerControllerTest, StartRecordsTheOptionalPartsItWasGiven) {
    struct Case {
        bool equipment, pickup;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "equipment " << c.equipment << " pickup " << c.pickup);
        log.Clear();
        auto* other = world->CreateObject("Other")->AddComponent<PlayerController>();
        other->humanoidCore = core;
        if (c.equipment)
            other->humanoidEquipment = other->GetObject().AddComponent<HumanoidEquipment>();
        if (c.pickup) other->humanoidPickup = other->GetObject().AddComponent<HumanoidPickup>();
        Frames(1);
        EXPECT_EQ(other->LoadedEquipmentPlugin(), c.equipment);
        EXPECT_EQ(other->LoadedPickupPlugin(), c.pickup);
        EXPECT_EQ(log.Count("[PlayerController] Loaded Equipment Plugin"), c.equipment ? 1u : 0u);
        EXPECT_EQ(log.Count("[PlayerController] Loaded Pickup Plugin"), c.pickup ? 1u : 0u);
        world->Destroy(&other->GetObject());
    }
}

// The look axes turn the camera by mouseSensitivity degrees per unit: right turns right,
// pushing up (the mouse away from the user) pitches the view up, to negative angles.
TEST_F(PlayerControllerTest, LookAxesTurnTheCamera) {
    Frames(60);  // the pitch limit has risen
    const float yaw = camera->CameraXAxis(), pitch = camera->CameraZAxis();
    controller->mouseSensitivity = 2.0f;
    input->InjectMouseMotion(Vec2(40, -30));  // 4 and 3 look units at the default scale
    Frames(1);
    EXPECT_NEAR(camera->CameraXAxis() - yaw, 8.0f, 1e-4f);
    EXPECT_NEAR(camera->CameraZAxis() - pitch, -6.0f, 1e-4f);
    input->InjectMouseMotion(Vec2(0, 30));
    Frames(1);
    EXPECT_NEAR(camera->CameraZAxis() - pitch, 0.0f, 1e-4f);
}

TEST_F(PlayerControllerTest, AttackingFreezesTheAxesAndTheLookButNotMoveAxis) {
    Settle();
    Key(KeyCode::W, true);
    Frames(1);
    EXPECT_EQ(controller->movementAxis, Vec2(0, 1));
    EXPECT_FLOAT_EQ(core->YAxis(), 1.0f);

    core->isAttacking = true;
    const float yaw = camera->CameraXAxis();
    Key(KeyCode::W, false);
    Key(KeyCode::D, true);
    input->InjectMouseMotion(Vec2(50, 0));
    Frames(1);
    EXPECT_EQ(core->XAxis(), 0.0f);
    EXPECT_EQ(core->YAxis(), 0.0f);
    EXPECT_EQ(camera->CameraXAxis(), yaw);
    EXPECT_EQ(controller->movementAxis, Vec2(0, 1));  // the last input before the attack
    const Vec3 f = camera->cameraObject->GetTransform().Forward();
    EXPECT_NEAR(core->moveAxis.x, f.x, 1e-5f);
    EXPECT_NEAR(core->moveAxis.z, f.z, 1e-5f);

    core->isAttacking = false;
    input->InjectMouseMotion(Vec2(50, 0));
    Frames(1);
    EXPECT_EQ(controller->movementAxis, Vec2(1, 0));
    EXPECT_FLOAT_EQ(core->XAxis(), 1.0f);
    EXPECT_GT(camera->CameraXAxis(), yaw);
}

TEST_F(PlayerControllerTest, RunKeyHoldAndToggle) {
    // Hold: running exactly while the key is held.
    Key(KeyCode::LeftShift, true);
    Frames(3);
    EXPECT_TRUE(core->isRunning);
    Key(KeyCode::LeftShift, false);
    Frames(1);
    EXPECT_FALSE(core->isRunning);

    // Toggle: a held key toggles once, on the frame it goes down.
    controller->runMode = PlayerController::RunMode::Toggle;
    Key(KeyCode::LeftShift, true);
    Frames(5);
    EXPECT_TRUE(core->isRunning);
    Key(KeyCode::LeftShift, false);
    Frames(2);
    EXPECT_TRUE(core->isRunning);
    Tap(KeyCode::LeftShift);
    EXPECT_FALSE(core->isRunning);
}

// Crouching stops the jump (the core refuses it while crouched), and the stand-up that
// follows on the same frame gets the character up: had the stand-up come first, he would
// have jumped.
TEST_F(PlayerControllerTest, JumpKeyJumpsThenStands) {
    Settle();
    Tap(KeyCode::C);
    ASSERT_TRUE(core->crouch);
    Frames(10);
    Tap(KeyCode::Space);
    EXPECT_FALSE(core->crouch);
    EXPECT_LT(core->rb->Velocity().y, 0.5f);

    Frames(20);
    Tap(KeyCode::Space);
    EXPECT_GT(core->rb->Velocity().y, 2.0f);  // standing, the same key jumps
}

// After the crouch key the camera is lowered only when the core ended up crouched.
TEST_F(PlayerControllerTest, CrouchOffsetOnlyWhenCrouched) {
    Settle();
    Tap(KeyCode::C);
    ASSERT_TRUE(core->crouch);
    EXPECT_EQ(camera->TargetOffsetModifier(), Vec2(0.0f, -0.5f));
    Tap(KeyCode::C);
    ASSERT_FALSE(core->crouch);
    EXPECT_EQ(camera->TargetOffsetModifier(), Vec2(0.0f));

    core->playerFeatures.canCrouch = false;  // the core refuses
    camera->SetTargetOffsetModifier(Vec2(0.0f, -0.5f));
    Tap(KeyCode::C);
    EXPECT_FALSE(core->crouch);
    EXPECT_EQ(camera->TargetOffsetModifier(), Vec2(0.0f));
}

TEST_F(PlayerControllerTest, DeadCharacterKeepsItsMoveAxis) {
    Settle();
    core->humanoidStatus = HumanoidCore::Status::Dead;
    core->moveAxis = Vec3(0.25f, 0.0f, -0.5f);
    Key(KeyCode::W, true);
    Frames(3);
    EXPECT_EQ(core->moveAxis, Vec3(0.25f, 0.0f, -0.5f));
    EXPECT_EQ(controller->movementAxis, Vec2(0, 1));  // the input is still read
}

// moveAxis is the camera's forward times "Vertical" plus its right times "Horizontal",
// flattened but not normalised.
TEST_F(PlayerControllerTest, MoveAxisFollowsTheCameraUnnormalised) {
    struct Case {
        float yaw, pitch;
        bool w, d;
        Vec3 expected;
    };
    const float c30 = std::cos(glm::radians(30.0f));
    const Case cases[] = {
        {0, 0, true, false, Vec3(0, 0, 1)},
        {0, 0, true, true, Vec3(1, 0, 1)},  // diagonal: length 1.41
        {90, 0, true, false, Vec3(1, 0, 0)},
        {0, 30, true, false, Vec3(0, 0, c30)},  // pitched: a shorter forward
    };
    Frames(60);  // the pitch limit rises past 30
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch);
        camera->SetCameraX(c.yaw - camera->CameraXAxis());
        camera->SetCameraZ(c.pitch - camera->CameraZAxis());
        Frames(1);  // the camera turns in this frame's physics step
        Key(KeyCode::W, c.w);
        Key(KeyCode::D, c.d);
        Frames(1);
        EXPECT_NEAR(core->moveAxis.x, c.expected.x, 1e-3f);
        EXPECT_EQ(core->moveAxis.y, 0.0f);
        EXPECT_NEAR(core->moveAxis.z, c.expected.z, 1e-3f);
        Key(KeyCode::W, false);
        Key(KeyCode::D, false);
    }
}

TEST_F(PlayerControllerTest, CharacterTurnsTowardTravelAndWalksThere) {
    Settle();
    const Vec3 start = ModelOf(*core).Position();
    Key(KeyCode::D, true);  // camera right: world +x
    Frames(100);
    const Transform& model = ModelOf(*core);
    EXPECT_GT(model.Forward().x, 0.98f);
    const Vec3 moved = model.Position() - start;
    EXPECT_GT(moved.x, 1.0f);
    EXPECT_LT(std::abs(moved.z), 0.3f * moved.x);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

// The pickup key takes the item the character touches, with a pickup component whose
// automatic pickup is off; without the key nothing is taken.
TEST_F(PlayerControllerTest, ThePickupKeyTakesTheTouchedItem) {
    auto database = std::make_shared<InventoryDatabase>();
    database->itemDatabase.push_back(std::make_shared<InventoryDatabase::Item>());
    world->CreateObject("HUD")->AddComponent<GameManager>()->inventoryDatabase = database;
    auto* pickup = core->GetObject().AddComponent<HumanoidPickup>();
    pickup->automaticPickup = false;
    // A controller that finds the pickup at its start, in place of the fixture's.
    world->Destroy(controller);
    controller = core->GetObject().AddComponent<PlayerController>();
    controller->humanoidCore = core;
    controller->humanoidPickup = pickup;
    Object* thing = world->CreateObject("Thing");
    thing->SetTag("Item");
    auto* item = thing->AddComponent<ItemPickup>();
    item->type = ItemPickup::PickupType::InventoryItem;
    Frames(1);
    ASSERT_TRUE(controller->LoadedPickupPlugin());
    Collision touch;
    touch.object = thing;
    pickup->ContactStay(touch);
    auto* inventory = core->GetComponent<HumanoidInventory>();
    Frames(10);
    EXPECT_EQ(inventory->ItemCount(), 0);
    Tap(controller->pickUpWeaponKey);
    EXPECT_EQ(inventory->ItemCount(), 1);
    EXPECT_FALSE(item->Enabled());
}

}  // namespace
