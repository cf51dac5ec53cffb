// A headless engine as the game builds it, with scenery made of boxes and characters copied
// from the shipped character template. Frames last one physics step (0.02 s), so every frame
// runs exactly one physics step and the rates of the core's eases can be checked exactly.
#pragma once

#include <memory>
#include <string>

#include "framework/core/HumanoidCore.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/support/EngineFixture.h"

namespace Engine {
class Animator;
class CapsuleCollider;
class Rigidbody;
}  // namespace Engine

namespace Testing {

class CharacterTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    CharacterTest();
    ~CharacterTest() override;

    /// A static box whose top face is at `top`, centred on (x, z); layer "Ground" by default.
    Engine::Object* Box(const Engine::Vec3& centre, const Engine::Vec3& size,
                        const char* layer = "Ground");
    /// A 40 x 40 m floor whose top is at y = 0.
    Engine::Object* Floor();
    /// A copy of the character template with its model origin at `at`, started (one frame
    /// has run).
    Gaitwork::Player::HumanoidCore* Spawn(const Engine::Vec3& at, bool start = true);
    void Frames(int n) { world->RunFrames(n, kStep); }

    static Engine::Animator& AnimatorOf(Gaitwork::Player::HumanoidCore& core);
    static Engine::Transform& ModelOf(Gaitwork::Player::HumanoidCore& core);

    Testing::CheckedLog log;
    TempDir dataDir;
    std::unique_ptr<Engine::World> world;
};

}  // namespace Testing
