// The rewarded-video bot (`sitework --bot rewarded`): on the main menu it asks the facade for
// a rewarded video paying reward type 2, watches the countdown to its end, closes the ad with
// its close button and checks that "TotalScore" grew by 5000 exactly once. No screen of the
// game offers a rewarded video, so this bot is how one is seen.
#pragma once

#include "platform/core/Subsystem.h"

class RewardedBot final : public Engine::Subsystem {
public:
    void FrameEnd(Engine::World& world) override;

private:
    enum class Phase { WaitMenu, Show, Watch, Paid, Done } phase_ = Phase::WaitMenu;
    int scoreBefore_ = 0;
    double since_ = 0.0;  // game time at which the phase began
};
