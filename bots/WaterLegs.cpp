#include "bots/WaterLegs.h"

#include <cmath>

#include "bots/ViewSteer.h"
#include "framework/camera/CameraCore.h"
#include "framework/core/FloorType.h"
#include "framework/core/HumanoidCore.h"
#include "framework/core/HumanoidFootsteps.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/render/Camera.h"

using namespace Engine;
using Gaitwork::Camera::CameraCore;
using Gaitwork::Core::FloorType;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::HumanoidFootsteps;

namespace {

// Ends of the legs on the ground (x, z), in the order walked: across the seven floor tiles,
// round to the pond's shallow edge, into the water, across, onto the steps and out.
constexpr float kLegs[][2] = {{42.0f, 18.5f}, {34.0f, 22.0f}, {34.0f, 27.5f},
                              {30.0f, 31.0f}, {30.0f, 35.0f}, {30.0f, 39.2f}};
constexpr int kLegCount = sizeof(kLegs) / sizeof(kLegs[0]);
// A leg ends within this distance of its end, m; one that takes longer than this is stuck, s.
constexpr float kReach = 0.8f;
constexpr double kLegTime = 25.0;
constexpr uint32_t kEveryFloor = (1u << 8) - 1;

}  // namespace

WaterLegs::Result WaterLegs::Step(World& world, InputService& input, HumanoidCore& core) {
    CameraCore* rig = world.FindObjectOfType<CameraCore>();
    Camera* camera = rig ? rig->GetObject().GetComponentInChildren<Camera>() : nullptr;
    if (!camera) return Result::Stuck;
    camera->depth = 10.0f;  // the bot sees what the man's player would

    const double now = world.GetTime().time;
    if (legStart_ < 0.0) legStart_ = now;
    if (core.isSwimming) swam_ = true;
    if (const auto* steps = core.GetObject().GetComponent<HumanoidFootsteps>()) {
        // The kind of the last step (every floor of the area is marked, "Default" included).
        int kind = 0;
        if (EnumInfoOf<FloorType::Types>().Parse(steps->groundType, kind) && kind >= 0 && kind < 8)
            floorsHeard_ |= 1u << kind;
    }

    const Vec3 at = core.playerAnimator->GetTransform().Position();
    const Vec3 end(kLegs[leg_][0], at.y, kLegs[leg_][1]);
    if (Distance(at, end) < kReach) {
        ++leg_;
        legStart_ = now;
        if (leg_ == kLegCount) {
            input.InjectKey(KeyCode::W, false);
            return swam_ && floorsHeard_ == kEveryFloor ? Result::Done : Result::Stuck;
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

std::string WaterLegs::Summary() const {
    std::string heard;
    for (int k = 0; k < 8; ++k)
        if (floorsHeard_ & (1u << k)) {
            if (!heard.empty()) heard += ", ";
            heard += FloorType::NameOf(static_cast<FloorType::Types>(k));
        }
    return "legs " + std::to_string(leg_) + " of " + std::to_string(kLegCount) +
           (swam_ ? ", swam" : ", never swam") + ", steps heard on " +
           (heard.empty() ? std::string("nothing") : heard);
}
