// The orbit camera rig on its own: a target, the rig (yaw pivot, pitch pivot, camera) and
// walls of the "Ground" layer behind the target. Every frame is one physics step of 0.02 s.
// Several rigs may share a world, each far from the others (the rig reads no singleton).
#include <cmath>
#include <string>

#include "framework/camera/CameraCore.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/render/Camera.h"
#include "tests/framework/core/CharacterFixture.h"

using namespace Engine;
using Gaitwork::Camera::CameraCore;

namespace {

class CameraCoreTest : public Testing::CharacterTest {
protected:
    struct Rig {
        Object* target = nullptr;
        Object* yaw = nullptr;
        Object* pitch = nullptr;
        Transform* cam = nullptr;
        CameraCore* core = nullptr;
    };
    /// A rig following a target at `at`; with `wall` > 0 a wide wall's near face lies that
    /// far behind the target (along -z).
    Rig MakeRig(const Vec3& at, float wall = 0.0f) {
        Rig r;
        r.target = world->CreateObject("Target");
        r.target->GetTransform().SetPosition(at);
        Object* rig = world->CreateObject("Rig");
        rig->GetTransform().SetPosition(at);  // the rig starts where it follows
        r.yaw = world->CreateObject("Yaw", rig);
        r.pitch = world->CreateObject("Pitch", r.yaw);
        Object* camObject = world->CreateObject("Camera", r.pitch);
        camObject->AddComponent<Engine::Camera>();
        r.cam = &camObject->GetTransform();
        r.core = rig->AddComponent<CameraCore>();
        r.core->cameraPivot = {r.yaw, r.pitch};
        r.core->SetTarget(r.target);
        r.core->collisionLayers = 1 << PhysicsLayers::NameToLayer("Ground");
        if (wall > 0.0f) Box(Vec3(at.x, at.y, at.z - wall - 0.5f), Vec3(6, 6, 1));
        return r;
    }
};

TEST_F(CameraCoreTest, StartFindsTheCameraBelowTheRig) {
    Rig r = MakeRig(Vec3(0, 1, 0));
    Frames(1);
    EXPECT_EQ(r.core->cameraObject.Get(), r.cam->GetObject().GetComponent<Engine::Camera>());
    EXPECT_EQ(std::string(CameraCore::Version), "0.1.0");
}

// The distance modifier when free and blocked: free, the distance is targetDistance minus the
// modifier, unclamped, and the camera eases toward it; blocked, it is the hit distance minus
// the modifier kept in 0.1..targetDistance, and the camera snaps 0.3 in front of it (the
// blocked ease factor dt x 100 is 1 at this step).
TEST_F(CameraCoreTest, DistanceModifierFreeAndBlocked) {
    struct Case {
        float wall;  // gap behind the target, 0 for none
        float modifier;
        float distance;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 2.0f}, {0.0f, 0.3f, 1.7f},  {0.0f, -0.3f, 2.3f}, {0.8f, 0.0f, 0.8f},
        {0.8f, 0.3f, 0.5f}, {0.8f, -0.3f, 1.1f}, {0.15f, 0.3f, 0.1f},  // closer than the floor
    };
    std::vector<Rig> rigs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        rigs.push_back(MakeRig(Vec3(20.0f * i, 1, 0), cases[i].wall));
        rigs.back().core->SetTargetDistanceModifier(cases[i].modifier);
    }
    Frames(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "wall " << c.wall << ", modifier " << c.modifier);
        const Rig& r = rigs[i];
        EXPECT_NEAR(r.core->CurrentCamDistance(), c.distance, 1e-3f);
        if (c.wall > 0.0f) {
            EXPECT_NEAR(r.cam->LocalPosition().z, 0.3f - c.distance, 1e-3f);
            EXPECT_EQ(r.cam->LocalPosition().x, 0.0f);  // no shoulder while blocked
        } else {
            EXPECT_NEAR(r.cam->LocalPosition().z, -c.distance * 0.2f, 1e-4f);  // dt x 10
        }
    }
    Frames(100);
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].wall == 0.0f) {
            EXPECT_NEAR(rigs[i].cam->LocalPosition().z, -cases[i].distance, 1e-3f);
        }
    }
}

// A wall within reach of only the slanted shoulder probe, with a negative modifier: the hit
// minus the modifier passes targetDistance, and the blocked distance stops there.
TEST_F(CameraCoreTest, BlockedNeverExceedsTargetDistance) {
    Rig r = MakeRig(Vec3(0, 1, 0), 1.9f);
    r.core->SetTargetDistanceModifier(-0.3f);
    Frames(1);
    EXPECT_FLOAT_EQ(r.core->CurrentCamDistance(), r.core->targetDistance);
    EXPECT_NEAR(r.cam->LocalPosition().z, 0.3f - 2.0f, 1e-4f);
}

TEST_F(CameraCoreTest, TargetOffsetOnlyWhenEnabled) {
    for (bool use : {false, true}) {
        SCOPED_TRACE(use ? "useTargetOffset on" : "useTargetOffset off");
        Rig r = MakeRig(Vec3(use ? 40.0f : 0.0f, 1, 3));
        r.core->useTargetOffset = use;
        Frames(300);
        const Vec3 rig = r.core->GetTransform().Position();
        const Vec3 goal = r.target->GetTransform().Position() + Vec3(0, use ? 1.5f : 0.0f, 0);
        EXPECT_NEAR(glm::length(rig - goal), 0.0f, 1e-3f);
        EXPECT_NEAR(r.cam->LocalPosition().x, use ? 0.5f : 0.0f, 1e-3f);
        EXPECT_NEAR(r.cam->LocalPosition().z, -2.0f, 1e-3f);
    }
}

TEST_F(CameraCoreTest, OffsetModifierAddsToTheSmoothedOffset) {
    Rig r = MakeRig(Vec3(0, 1, 0));
    r.core->SetTargetOffsetModifier(Vec2(0.0f, -0.5f));
    Frames(1);
    // One step of smoothing at rate 3: 6 % of the way from (0, 0) to (0.5, 1.0).
    EXPECT_NEAR(r.core->CurrentOffset().x, 0.03f, 1e-5f);
    EXPECT_NEAR(r.core->CurrentOffset().y, 0.06f, 1e-5f);
}

// Pitch pushed past a limit is clamped at the next step and the excess is lost, so turning
// back responds at once. The lower limit starts at 0 and rises toward 70.
TEST_F(CameraCoreTest, PitchClampDropsTheExcess) {
    Rig r = MakeRig(Vec3(0, 1, 0));
    r.core->SetCameraZ(1000.0f);
    Frames(1);
    const float limit = r.core->CameraZClamp();
    EXPECT_NEAR(limit, 70.0f * 0.16f, 1e-3f);
    EXPECT_FLOAT_EQ(r.core->CameraZAxis(), limit);
    r.core->SetCameraZ(-5.0f);
    Frames(1);
    EXPECT_NEAR(r.core->CameraZAxis(), limit - 5.0f, 1e-4f);
    EXPECT_NEAR(r.pitch->GetTransform().LocalEulerAngles().x, limit - 5.0f, 1e-2f);

    r.core->SetCameraZ(-1000.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(r.core->CameraZAxis(), -60.0f);
    r.core->SetCameraZ(10.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(r.core->CameraZAxis(), -50.0f);
    Frames(200);
    EXPECT_NEAR(r.core->CameraZClamp(), 70.0f, 1e-3f);
}

TEST_F(CameraCoreTest, YawAccumulatesUnbounded) {
    Rig r = MakeRig(Vec3(0, 1, 0));
    r.core->SetCameraX(300.0f);
    r.core->SetCameraX(120.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(r.core->CameraXAxis(), 420.0f);
    const Vec3 forward = r.yaw->GetTransform().Forward();  // 60 degrees about up
    EXPECT_NEAR(forward.x, std::sin(glm::radians(60.0f)), 1e-4f);
    EXPECT_NEAR(forward.z, std::cos(glm::radians(60.0f)), 1e-4f);
}

// The construction default (all four components 0) leaves the camera's turn alone; a real
// rotation draws it in by dt x 2 per step.
TEST_F(CameraCoreTest, RotationModifier) {
    Rig still = MakeRig(Vec3(0, 1, 0));
    Rig turned = MakeRig(Vec3(20, 1, 0));
    const Quat start = AngleAxis(40.0f, Axis::Up);
    still.cam->SetLocalRotation(start);
    turned.cam->SetLocalRotation(start);
    turned.core->targetRotationModifier = Identity();
    Frames(10);
    EXPECT_NEAR(std::abs(glm::dot(still.cam->LocalRotation(), start)), 1.0f, 1e-6f);
    const float angle = glm::degrees(glm::angle(turned.cam->LocalRotation()));
    EXPECT_LT(angle, 40.0f * 0.9f);
    EXPECT_GT(angle, 0.0f);
}

// Moves its object 0.1 m along x in every physics step (5 m/s), as a walking body moves.
class StepWalker : public Behaviour {
    SW_COMPONENT(StepWalker, Behaviour)
public:
    void OnPhysicsStep() override { GetTransform().Translate(Vec3(0.1f, 0, 0)); }
};
SW_REFLECT(StepWalker) {}

// At 60 frames a second over 50 steps the camera is drawn between the steps: following a
// target that moves in steps, every frame moves it by the same distance; turned by the same
// yaw every frame, every frame turns it by that yaw, while the pivots (what logic reads) turn
// and move in whole steps. The correction goes with the rig's switch and the component.
TEST_F(CameraCoreTest, TheCameraIsDrawnBetweenStepsFollowingAndTurningEveryFrame) {
    Rig r = MakeRig(Vec3(0, 1, 0));
    r.target->AddComponent<StepWalker>();
    const float frame = 1.0f / 60.0f;
    world->RunFrames(30, frame);
    float last = r.cam->DrawnPosition().x;
    for (int i = 0; i < 30; ++i) {
        world->RunFrames(1, frame);
        const float drawn = r.cam->DrawnPosition().x;
        EXPECT_NEAR(drawn - last, 5.0f * frame, 1e-3f) << "frame " << i;
        EXPECT_NEAR(std::fmod(r.cam->Position().x + 1e-4f, 0.1f), 0.0f, 2e-4f);  // whole steps
        last = drawn;
    }

    r.target->GetComponent<StepWalker>()->SetEnabled(false);
    world->RunFrames(2, frame);
    auto heading = [](const Quat& q) {
        const Vec3 f = q * Axis::Forward;
        return glm::degrees(std::atan2(f.x, f.z));
    };
    float lastHeading = heading(r.cam->DrawnRotation());
    bool steppedUnevenly = false;
    float lastStepped = heading(r.cam->Rotation());
    for (int i = 0; i < 30; ++i) {
        r.core->SetCameraX(1.0f);
        world->RunFrames(1, frame);
        const float h = heading(r.cam->DrawnRotation());
        EXPECT_NEAR(h - lastHeading, 1.0f, 1e-3f) << "frame " << i;
        lastHeading = h;
        const float stepped = heading(r.cam->Rotation());
        steppedUnevenly |= std::fabs(stepped - lastStepped - 1.0f) > 0.5f;
        lastStepped = stepped;
    }
    EXPECT_TRUE(steppedUnevenly);  // logic's pivots turn per step, not per frame

    r.core->SetEnabled(false);
    EXPECT_EQ(r.cam->GetDrawCorrection(), nullptr);
    EXPECT_EQ(r.cam->DrawnPosition(), r.cam->Position());
    r.core->SetEnabled(true);
    EXPECT_NE(r.cam->GetDrawCorrection(), nullptr);
    world->Destroy(r.core);
    world->RunFrames(1, frame);
    EXPECT_EQ(r.cam->GetDrawCorrection(), nullptr);
}

TEST_F(CameraCoreTest, EmptyMaskNeverCollides) {
    Rig r = MakeRig(Vec3(0, 1, 0), 0.5f);
    r.core->collisionLayers = 0;
    Frames(1);
    EXPECT_FLOAT_EQ(r.core->CurrentCamDistance(), 2.0f);
}

}  // namespace
