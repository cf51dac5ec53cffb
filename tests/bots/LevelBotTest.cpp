// The level bot by touch in the game as the executable builds it, meeting what a player meets
// on the way: a full-screen ad over the controls it holds, the truck lying on its side, and the
// excavator pushed off the spot it digs from.
#include <gtest/gtest.h>

#include "ads/Ads.h"
#include "bots/LevelBot.h"
#include "platform/core/Object.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/shell/ShellFixture.h"

using namespace Engine;

namespace {

class LevelBotTest : public Testing::ShellTest {
protected:
    // The bot plays level 1 by touch from the main menu; runs until `done` or `seconds`.
    template <class Done>
    bool RunUntil(double seconds, Done done) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            if (done()) return true;
            world->Step(1.0f / 60.0f);
            if (world->QuitRequested()) return done();
        }
        return done();
    }
    void StartBot() {
        Start("MainMenu");
        world->AddSubsystem(std::make_unique<LevelBot>(std::vector<int>{0}, BotPlay{true, ""}));
    }
    VehicleController* Driven() { return VehicleController::ActivePlayer(*world); }
    size_t Lines(const std::string& text) const { return log.Count(text); }
    std::string Text() const {
        std::string out;
        for (const auto& line : log.Lines()) out += line.text + "\n";
        return out;
    }
};

TEST_F(LevelBotTest, AnAdOverTheHeldStickIsClosedAndTheWalkGoesOn) {
    StartBot();
    ASSERT_TRUE(RunUntil(40.0, [&] { return world->SceneName() == "GamePlay"; }));
    Run(3.0);  // walking, a finger on the stick
    Ads::Instance(*world)->ShowInterstitial();
    ASSERT_TRUE(RunUntil(60.0, [&] { return Driven() != nullptr; })) << Text();
    EXPECT_GE(Lines("closed an advertisement"), 2u);  // the level list's and this one
}

TEST_F(LevelBotTest, ATruckOnItsSideIsRightedAndTheDriveGoesOn) {
    StartBot();
    ASSERT_TRUE(RunUntil(80.0, [&] { return Driven() != nullptr; })) << Text();
    Run(2.0);
    VehicleController* truck = Driven();
    ASSERT_NE(truck, nullptr);
    Rigidbody* body = truck->Body();
    body->SetRotation(body->Rotation() * AngleAxis(90.0f, Axis::Forward));
    // The pause that rights it brings an interstitial over the pedals for a moment.
    log.Expect(LogLevel::Warning, "[LevelBot] no on-screen pedal for \"DumpTruck\"");
    ASSERT_TRUE(RunUntil(20.0, [&] { return Lines("lies on its side") == 1; })) << Text();
    ASSERT_TRUE(RunUntil(30.0, [&] { return Lines("is upright again") == 1; })) << Text();
    // On to the loading bay: the excavator is driven next.
    ASSERT_TRUE(RunUntil(120.0, [&] { return Driven() && Driven() != truck; })) << Text();
}

// Moved off its spot while it digs (a stray stick drives it), the excavator is driven back
// before the arm goes on: from 6 m back the pick lies out of the arm's reach.
TEST_F(LevelBotTest, AnExcavatorMovedOffItsDiggingSpotIsDrivenBackAndTheDigGoesOn) {
    StartBot();
    ASSERT_TRUE(RunUntil(120.0, [&] { return Lines("heading for \"PickTrigger1\"") == 1; }))
        << Text();
    Run(2.0);
    VehicleController* excavator = Driven();
    ASSERT_NE(excavator, nullptr);
    Rigidbody* body = excavator->Body();
    body->SetPosition(body->Position() - excavator->GetTransform().Forward() * 6.0f);
    body->SetVelocity(Vec3(0.0f));
    ASSERT_TRUE(RunUntil(10.0, [&] { return Lines("off its digging spot") == 1; })) << Text();
    ASSERT_TRUE(RunUntil(120.0, [&] { return Lines("\"PickTrigger1\" reached") == 1; })) << Text();
}

}  // namespace
