#include "bots/BodyLegs.h"

#include <cmath>

#include "bots/ViewSteer.h"
#include "framework/camera/CameraCore.h"
#include "framework/core/HumanoidCore.h"
#include "framework/player/PlayerController.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/render/Camera.h"

using namespace Engine;
using Gaitwork::Camera::CameraCore;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::PlayerController;

namespace {

// Ends of the legs on the ground (x, z), in the order walked: out of the water area by its
// west ground, round south of the climbing corner, up to the 1.4 m ledge and into it, off its
// back, up the steps, through the corridor, and round its end to walk north along the outside
// of its west wall, which is then on the man's right.
constexpr float kLegs[][2] = {{19.0f, 38.0f}, {18.0f, 15.0f}, {-6.0f, 15.0f}, {-6.0f, 19.5f},
                              {-6.0f, 23.2f}, {-6.0f, 26.0f}, {-6.0f, 31.0f}, {-6.0f, 26.0f},
                              {1.9f, 25.5f},  {1.9f, 33.0f},  {0.2f, 33.7f},  {0.2f, 27.2f},
                              {0.2f, 29.0f}};
constexpr int kLegCount = sizeof(kLegs) / sizeof(kLegs[0]);
constexpr int kLedgeLeg = 4, kLandingLeg = 6;
// The last leg stands there and aims (the right mouse button): the camera, blocked on its
// right shoulder by the wall, goes over the open left one to aim past the wall.
constexpr int kAimLeg = kLegCount;
// A leg ends within this distance of its end, m; one that takes longer than this is stuck, s.
constexpr float kReach = 0.6f;
constexpr double kLegTime = 25.0;

}  // namespace

BodyLegs::Result BodyLegs::Step(World& world, InputService& input, HumanoidCore& core) {
    CameraCore* rig = world.FindObjectOfType<CameraCore>();
    Camera* camera = rig ? rig->GetObject().GetComponentInChildren<Camera>() : nullptr;
    const PlayerController* controller = world.FindObjectOfType<PlayerController>();
    if (!camera || !controller) return Result::Stuck;
    const double now = world.GetTime().time;
    if (legStart_ < 0.0) legStart_ = now;

    const Vec3 at = core.playerAnimator->GetTransform().Position();
    climbing_ = climbing_ || core.isClimbing;
    if (climbing_ && !core.isClimbing && at.y > 1.3f) climbed_ = true;
    if (leg_ == kLandingLeg && at.y > 0.7f) landing_ = true;
    if (controller->CurrentSideCollision() && controller->OppositeSideCollision() && at.x > 1.0f &&
        at.x < 2.8f && at.z > 27.0f)
        bothWalls_ = true;

    if (leg_ == kAimLeg) return Aim(now, input, core, *rig);

    const Vec3 end(kLegs[leg_][0], at.y, kLegs[leg_][1]);
    // The ledge leg ends on the ledge: the climb carries the man past its end.
    const bool reached = leg_ == kLedgeLeg ? climbed_ : Distance(at, end) < kReach;
    if (reached) {
        ++leg_;
        legStart_ = now;
        if (leg_ == kAimLeg) {
            input.InjectKey(KeyCode::W, false);
            side_ = rig->targetOffset.x;
        }
        return Result::Going;
    }
    if (now - legStart_ > kLegTime) {
        input.InjectKey(KeyCode::W, false);
        return Result::Stuck;
    }
    ViewSteer(input, camera->GetTransform(), at, end);
    return Result::Going;
}

BodyLegs::Result BodyLegs::Aim(double now, InputService& input, const HumanoidCore& core,
                               const CameraCore& rig) {
    const Vec2 centre(640.0f, 360.0f);
    if (now - legStart_ > kLegTime) {
        input.InjectMouseButton(1, false, centre);
        return Result::Stuck;
    }
    if (!aimedPast_) {
        input.InjectMouseButton(1, true, centre);
        aimedPast_ = core.isAiming && side_ * rig.targetOffset.x < 0.0f;
        return Result::Going;
    }
    // Let go: the camera goes back to the shoulder it had.
    input.InjectMouseButton(1, false, centre);
    if (core.isAiming || rig.targetOffset.x != side_) return Result::Going;
    return climbed_ && landing_ && bothWalls_ ? Result::Done : Result::Stuck;
}

std::string BodyLegs::Summary() const {
    return "legs " + std::to_string(leg_) + " of " + std::to_string(kLegCount) +
           (climbed_ ? ", climbed the ledge" : ", never climbed") +
           (landing_ ? ", stood on the landing" : ", never on the landing") +
           (bothWalls_ ? ", walls on both shoulders" : ", never walls on both shoulders") +
           (aimedPast_ ? ", aimed past the wall" : ", never aimed past the wall");
}
