// The climbing corner of the character test area played headless: the ledge climber ends on
// the 1.4 m ledge, the character that walks off the tower falls limp and gets up, and the
// bodies dropped onto the slope and the steps lie there and get up again.
#include <map>
#include <string>

#include "bots/LocomotionTestDriver.h"
#include "framework/core/HumanoidCore.h"
#include "framework/core/RagdollHelper.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "tests/support/GameWorld.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;

namespace {

TEST(ClimbingArea, ClimbFallLimpAndGetUp) {
    Testing::CheckedLog log;
    Testing::GameWorld game;
    ASSERT_TRUE(game.Start("ProvingGround"));
    World& world = *game;
    std::map<std::string, HumanoidCore*> cores;
    for (LocomotionTestDriver* d : world.FindObjectsOfType<LocomotionTestDriver>())
        cores[d->GetObject().Name()] = d->GetComponent<HumanoidCore>();
    const char* limpers[] = {"Faller", "SlopeFaller", "StepFaller"};
    std::map<std::string, bool> wentLimp, gotUp;
    bool climbed = false;
    for (int frame = 0; frame < 30 * 12; ++frame) {
        world.RunFrames(1, 1.0f / 30.0f);
        climbed = climbed || cores["LedgeClimber"]->isClimbing;
        for (const char* name : limpers) {
            const bool limp = cores[name]->ragdollHelper->ragdolled();
            wentLimp[name] = wentLimp[name] || limp;
            gotUp[name] = gotUp[name] || (wentLimp[name] && !limp);
        }
    }
    EXPECT_TRUE(climbed);
    const Vec3 top = cores["LedgeClimber"]->playerAnimator->GetTransform().Position();
    EXPECT_NEAR(top.y, 1.4f, 0.05f);
    EXPECT_GT(top.z, 21.0f);  // past the ledge's face
    for (const char* name : limpers) {
        EXPECT_TRUE(wentLimp[name]) << name;
        EXPECT_TRUE(gotUp[name]) << name;
    }
    EXPECT_EQ(log.ErrorCount(), 0u);
}

}  // namespace
