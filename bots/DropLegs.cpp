#include "bots/DropLegs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bots/ViewSteer.h"
#include "framework/camera/CameraCore.h"
#include "framework/core/HumanoidCore.h"
#include "framework/core/RagdollHelper.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/render/Camera.h"

using namespace Engine;
using Gaitwork::Camera::CameraCore;
using Gaitwork::Player::HumanoidCore;

namespace {

// Ends of the walking legs on the ground (x, z): from the corridor's west side back south to
// the main ground, east along it, and north onto the water area's west ground at the east foot
// of the tower steps (x 7.5..16.5, z 18.5..21.5; the ground between the climbing corner and
// the water area is open below them).
constexpr float kWalks[][2] = {{0.2f, 26.0f}, {3.0f, 15.5f}, {17.5f, 15.5f}, {17.5f, 20.0f}};
constexpr int kWalkCount = sizeof(kWalks) / sizeof(kWalks[0]);
// Then up the steps westward to the tower's top (8 m), and off its north side.
constexpr int kClimbLeg = kWalkCount, kOffLeg = kWalkCount + 1, kLieLeg = kWalkCount + 2;
constexpr float kTopX = 6.0f, kTopZ = 20.0f, kOffZ = 25.0f, kTowerHeight = 8.0f;
// A leg ends within this distance of its end, m; one that takes longer than this is stuck, s.
// The man lies this long before the jump key, and stays up this long, s.
constexpr float kReach = 0.6f;
constexpr double kLegTime = 40.0, kLie = 2.0, kStayUp = 1.0;

bool Limp(const HumanoidCore& core) {
    const auto* ragdoll = core.ragdollHelper.Get();
    return ragdoll && ragdoll->ragdolled();
}

}  // namespace

DropLegs::Result DropLegs::Step(World& world, InputService& input, HumanoidCore& core) {
    CameraCore* rig = world.FindObjectOfType<CameraCore>();
    Camera* camera = rig ? rig->GetObject().GetComponentInChildren<Camera>() : nullptr;
    if (!camera) return Result::Stuck;
    const double now = world.GetTime().time;
    if (legStart_ < 0.0) legStart_ = now;
    const Vec3 at = core.playerAnimator->GetTransform().Position();
    if (core.isClimbing && !climbing_) ++climbs_;
    climbing_ = core.isClimbing;
    top_ = std::max(top_, at.y);
    if (now - legStart_ > kLegTime) {
        input.InjectKey(KeyCode::W, false);
        input.InjectKey(KeyCode::Space, false);
        return Result::Stuck;
    }
    const auto next = [&] {
        ++leg_;
        legStart_ = now;
    };
    if (leg_ < kWalkCount) {
        const Vec3 end(kWalks[leg_][0], at.y, kWalks[leg_][1]);
        if (Distance(at, end) < kReach) return next(), Result::Going;
        ViewSteer(input, camera->GetTransform(), at, end);
        return Result::Going;
    }
    if (leg_ == kClimbLeg) {
        // Walks west into each step in turn: each climb ends on the next step's top.
        if (at.y > kTowerHeight - 0.1f && !core.isClimbing && std::fabs(at.x - kTopX) < 1.0f)
            return next(), Result::Going;
        ViewSteer(input, camera->GetTransform(), at, Vec3(kTopX, at.y, kTopZ));
        return Result::Going;
    }
    if (leg_ == kOffLeg) {
        if (Limp(core)) {
            wentLimp_ = true;
            input.InjectKey(KeyCode::W, false);
            limpSince_ = now;
            return next(), Result::Going;
        }
        ViewSteer(input, camera->GetTransform(), at, Vec3(kTopX, at.y, kOffZ));
        return Result::Going;
    }
    if (leg_ == kLieLeg) {
        // Lies a moment, then the jump key stands him up; up, he stays on the ground he lay on.
        if (Limp(core)) {
            upSince_ = -1.0;
            const bool press = now - limpSince_ > kLie && static_cast<int>(now * 4.0) % 2 == 0;
            input.InjectKey(KeyCode::Space, press);
            return Result::Going;
        }
        input.InjectKey(KeyCode::Space, false);
        if (upSince_ < 0.0) {
            upSince_ = now;
            landed_ = at.y;
        }
        if (std::fabs(at.y - landed_) > 0.5f) return Result::Stuck;
        if (now - upSince_ < kStayUp) return Result::Going;
        gotUp_ = true;
        next();
    }
    return wentLimp_ && gotUp_ ? Result::Done : Result::Stuck;
}

std::string DropLegs::Summary() const {
    char text[200];
    std::snprintf(text, sizeof(text), "legs %d of %d, %d climbs up to %.1f m, %s, %s (at %.2f m)",
                  leg_, kLieLeg + 1, climbs_, static_cast<double>(top_),
                  wentLimp_ ? "went limp" : "never limp", gotUp_ ? "got up" : "never up",
                  static_cast<double>(landed_));
    return text;
}
