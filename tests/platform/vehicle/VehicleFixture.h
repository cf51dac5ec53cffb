// A headless engine as the game builds it (every facility and module), with flat ground, the
// vehicle templates at hand and helpers that drive through the player's inputs.
#pragma once

#include <string>

#include "app/Facilities.h"
#include "platform/core/Object.h"
#include "platform/input/InputService.h"
#include "platform/math/Math.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/EngineFixture.h"

namespace Testing {

class VehicleTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 50.0f;  // one physics step per frame

    VehicleTest() { Open(); }

    /// Builds a fresh engine on the test's data folder (the store survives).
    void Open();
    /// A static box whose top face is at height 0 (turned about X by `slopeDegrees`).
    Engine::Object* Ground(const Engine::Vec3& center = {0, 0, 0}, float slopeDegrees = 0.0f,
                           const Engine::Vec3& size = {400, 1, 400});
    /// A copy of a template under assets/resources (e.g. "Vehicles/DumpTruck"), its origin at
    /// `position`, turned by `yaw` degrees.
    Engine::Object* Spawn(const std::string& path, const Engine::Vec3& position, float yaw = 0.0f);
    /// A vehicle template put down with its wheels on flat ground, settled for a second.
    Engine::VehicleController* Vehicle(const std::string& path, const Engine::Vec3& at = {0, 0, 0},
                                       float yaw = 0.0f);

    Engine::Object* Make(const std::string& name) { return world->CreateObject(name); }
    void Seconds(float s) { world->RunSeconds(s, kFrame); }
    void Frames(int n, float dt = kFrame) { world->RunFrames(n, dt); }
    void Key(Engine::KeyCode key, bool down) { input->InjectKey(key, down); }
    /// Heading about Y of an object's forward axis, degrees (positive turned right).
    static float Yaw(const Engine::Object& o);

    Testing::CheckedLog log;
    TempDir dataDir;
    std::unique_ptr<Engine::World> world;
    Facilities facilities;
    Engine::InputService* input = nullptr;
};

}  // namespace Testing
