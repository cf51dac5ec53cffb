// The walking test area played headless: the man walks where the camera looks when W is held,
// and after the mouse turns the camera he walks the new way.
#include "framework/camera/CameraCore.h"
#include "framework/core/HumanoidCore.h"
#include "framework/player/PlayerController.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/input/InputService.h"
#include "platform/render/Camera.h"
#include "tests/support/GameTest.h"

#include <cmath>
#include <utility>
#include <vector>

using namespace Engine;
using Gaitwork::Camera::CameraCore;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::PlayerController;

namespace {

Vec3 Flat(const Vec3& v) {
    const Vec3 f(v.x, 0.0f, v.z);
    return glm::length(f) > 0.0f ? glm::normalize(f) : f;
}

// The walking test area started and run for a second of `dt` frames, so the man stands.
class PlayerTestScene : public Testing::GameTest {
protected:
    PlayerController* Start(float dt) {
        if (!world.Start("PlayerTest")) return nullptr;
        world.Run(1.0, dt);
        return world->FindObjectOfType<PlayerController>();
    }
};

TEST_F(PlayerTestScene, TheManWalksWhereTheCameraLooks) {
    constexpr float kFrame = 1.0f / 30.0f;
    PlayerController* controller = Start(kFrame);
    ASSERT_NE(controller, nullptr);
    CameraCore* camera = controller->cameraCore.Get();
    ASSERT_EQ(camera, CameraCore::Instance(*world));
    HumanoidCore& core = *controller->humanoidCore;
    InputService& input = *InputService::Find(*world);
    const Transform& model = core.playerAnimator->GetTransform();
    const Transform& view = camera->cameraObject->GetTransform();

    // Two legs: straight ahead, then with the view turned by the mouse (about 90 degrees).
    for (int leg = 0; leg < 2; ++leg) {
        SCOPED_TRACE(leg == 0 ? "ahead" : "after turning");
        if (leg == 1) {
            for (int i = 0; i < 10; ++i) {
                input.InjectMouseMotion(Vec2(30, 0));
                world->RunFrames(1, kFrame);
            }
            world->RunFrames(5, kFrame);
        }
        const Vec3 look = Flat(view.Forward());
        const Vec3 start = model.Position();
        input.InjectKey(KeyCode::W, true);
        world->RunFrames(60, kFrame);
        input.InjectKey(KeyCode::W, false);
        world->RunFrames(10, kFrame);
        const Vec3 moved = model.Position() - start;
        EXPECT_GT(glm::dot(moved, look), 1.5f);
        EXPECT_GT(glm::dot(Flat(moved), look), 0.95f);
        // The rig followed him: the camera is behind and near him.
        EXPECT_LT(glm::length(camera->GetTransform().Position() - model.Position()), 2.5f);
    }
    EXPECT_GT(camera->CameraXAxis(), 60.0f);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

// The man walks straight ahead at 60 Hz frames over 50 Hz physics steps: once his pace is
// steady, every frame draws him and the camera a step further, steps of equal length (no
// frame frozen, none jumping two steps' worth), and he keeps his place in the view; turning
// the view as he walks turns it evenly too.
TEST_F(PlayerTestScene, TheWalkIsDrawnSmoothly) {
    constexpr float kFrame = 1.0f / 60.0f;
    PlayerController* controller = Start(kFrame);
    ASSERT_NE(controller, nullptr);
    const Transform& model = controller->humanoidCore->playerAnimator->GetTransform();
    const Transform& view = controller->cameraCore->cameraObject->GetTransform();
    InputService& input = *InputService::Find(*world);
    input.InjectKey(KeyCode::W, true);
    world->RunFrames(60, kFrame);  // up to walking pace

    std::vector<float> manSteps, cameraSteps;
    Vec3 man = model.DrawnPosition(), camera = view.DrawnPosition();
    for (int i = 0; i < 120; ++i) {
        world->RunFrames(1, kFrame);
        const Vec3 m = model.DrawnPosition(), c = view.DrawnPosition();
        manSteps.push_back(glm::length(m - man));
        cameraSteps.push_back(glm::length(c - camera));
        // Where he stands seen from the camera changes by less than a centimetre a frame.
        EXPECT_LT(glm::length((m - c) - (man - camera)), 0.01f) << "frame " << i;
        man = m;
        camera = c;
    }
    const float pace = controller->humanoidCore->playerSettings.walkSpeed * kFrame;
    for (const auto& [what, steps] : {std::pair{"man", &manSteps}, {"camera", &cameraSteps}}) {
        SCOPED_TRACE(what);
        for (size_t i = 0; i < steps->size(); ++i)
            EXPECT_NEAR((*steps)[i], pace, pace * 0.05f) << "frame " << i;
    }
    // Game logic still reads the stepped placement, up to a step ahead of the drawn one.
    EXPECT_GT(glm::length(model.Position() - model.DrawnPosition()), 0.0f);
    EXPECT_LT(glm::length(model.Position() - model.DrawnPosition()), pace * 60.0f * 0.021f);

    // Turning the view while he walks: the same mouse movement every frame turns the drawn
    // view by the same angle every frame, and he still walks at an even pace.
    auto heading = [](const Quat& q) {
        const Vec3 f = q * Axis::Forward;
        return glm::degrees(std::atan2(f.x, f.z));
    };
    for (int i = 0; i < 10; ++i) {
        input.InjectMouseMotion(Vec2(2, 0));
        world->RunFrames(1, kFrame);
    }
    std::vector<float> turns;
    float look = heading(view.DrawnRotation());
    man = model.DrawnPosition();
    manSteps.clear();
    for (int i = 0; i < 60; ++i) {
        input.InjectMouseMotion(Vec2(2, 0));
        world->RunFrames(1, kFrame);
        const float h = heading(view.DrawnRotation());
        turns.push_back(std::remainder(h - look, 360.0f));
        look = h;
        manSteps.push_back(glm::length(model.DrawnPosition() - man));
        man = model.DrawnPosition();
    }
    const float turn = turns[0];
    EXPECT_GT(turn, 0.5f);
    for (size_t i = 0; i < turns.size(); ++i) {
        EXPECT_NEAR(turns[i], turn, turn * 0.05f) << "frame " << i;
        EXPECT_NEAR(manSteps[i], pace, pace * 0.1f) << "frame " << i;
    }
    EXPECT_EQ(log.ErrorCount(), 0u);
}

}  // namespace
