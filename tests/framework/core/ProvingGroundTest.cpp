// The character test area played headless: every character walks its route with the gaits
// the area is built to show, and nobody falls into the trench or stays stuck.
#include <map>
#include <string>

#include "app/ReplaySession.h"
#include "bots/LocomotionTestDriver.h"
#include "framework/core/HumanoidCore.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "tests/support/GameWorld.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;

namespace {

TEST(ProvingGround, CharactersWalkRunCrouchAndJumpTheirRoutes) {
    Testing::CheckedLog log;
    Testing::GameWorld game;
    ASSERT_TRUE(game.Start("ProvingGround"));
    World& world = *game;

    std::map<std::string, LocomotionTestDriver*> drivers;
    for (LocomotionTestDriver* d : world.FindObjectsOfType<LocomotionTestDriver>())
        drivers[d->GetObject().Name()] = d;
    ASSERT_GE(drivers.size(), 8u);
    HumanoidCore& jumper = *drivers["Jumper"]->GetComponent<HumanoidCore>();
    HumanoidCore& croucher = *drivers["Croucher"]->GetComponent<HumanoidCore>();

    float lowest = 0.0f, highest = 0.0f;
    bool crouchedUnderRoof = false, airborne = false;
    for (int frame = 0; frame < 30 * 20; ++frame) {
        world.RunFrames(1, 1.0f / 30.0f);
        const Vec3 j = jumper.playerAnimator->GetTransform().Position();
        lowest = std::min(lowest, j.y);
        highest = std::max(highest, j.y);
        airborne = airborne || !jumper.grounded;
        const Vec3 c = croucher.playerAnimator->GetTransform().Position();
        if (c.z > 0 && c.z < 2 && croucher.crouch && croucher.CapsuleSize() < 0.8f)
            crouchedUnderRoof = true;
    }
    EXPECT_GT(lowest, -0.2f);  // never in the trench
    EXPECT_GT(highest, 0.5f);  // really jumped
    EXPECT_TRUE(airborne);
    EXPECT_TRUE(crouchedUnderRoof);
    // Every route went round at least once (walls and the slope give up a leg, not the route).
    for (const auto& [name, d] : drivers) EXPECT_GE(d->Reached(), 2) << name;
    EXPECT_EQ(log.ErrorCount(), 0u);
}

}  // namespace

namespace {

// Every object's world placement after `frames` frames of the test area, bit for bit.
uint64_t PlayHash(int frames) {
    Testing::CheckedLog log;
    Testing::GameWorld game(3);
    if (!game.Start("ProvingGround")) return 0;
    game->RunFrames(frames, 1.0f / 30.0f);
    return ReplaySession::PlacementHash(*game);
}

TEST(ProvingGround, TwoRunsAreEqual) {
    EXPECT_EQ(PlayHash(150), PlayHash(150));
}

}  // namespace
