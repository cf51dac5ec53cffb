// A copy of the character template on a floor with a player controller on its root and an
// orbit camera rig following its model, keys injected into the input service. Every frame is
// one physics step of 0.02 s; a key injected before a frame is seen by that frame.
#pragma once

#include "framework/camera/CameraCore.h"
#include "framework/player/PlayerController.h"
#include "platform/core/Object.h"
#include "platform/input/InputService.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/render/Camera.h"
#include "tests/framework/core/CharacterFixture.h"

namespace Testing {

using namespace Engine;
using Gaitwork::Camera::CameraCore;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::PlayerController;

class PlayerControllerTest : public Testing::CharacterTest {
protected:
    PlayerControllerTest() {
        Floor();
        core = Spawn(Vec3(0.0f), false);
        Object* rig = world->CreateObject("Rig");
        Object* yaw = world->CreateObject("Yaw", rig);
        Object* pitch = world->CreateObject("Pitch", yaw);
        Object* camObject = world->CreateObject("Camera", pitch);
        camObject->AddComponent<Engine::Camera>();
        camera = rig->AddComponent<CameraCore>();
        camera->cameraPivot = {yaw, pitch};
        camera->collisionLayers = 1 << PhysicsLayers::NameToLayer("Ground");
        camera->useTargetOffset = true;
        camera->SetTarget(&ModelOf(*core).GetObject());
        controller = core->GetObject().AddComponent<PlayerController>();
        controller->humanoidCore = core;
        input = InputService::Find(*world);
        Frames(1);
    }
    void Key(KeyCode key, bool down) { input->InjectKey(key, down); }
    /// Presses and releases a key within one frame's input.
    void Tap(KeyCode key) {
        Key(key, true);
        Frames(1);
        Key(key, false);
    }
    /// Lets the character settle onto the floor and into its move state.
    void Settle() {
        Frames(30);
        ASSERT_TRUE(core->grounded);
        ASSERT_TRUE(core->inMoveState);
    }

    HumanoidCore* core = nullptr;
    CameraCore* camera = nullptr;
    PlayerController* controller = nullptr;
    InputService* input = nullptr;
};

}  // namespace Testing
