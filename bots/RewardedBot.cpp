/*
 * Asks for one rewarded video and checks that closing it raises the stored score by exactly the
 * expected amount. FrameEnd moves phase_ forward from menu to request, to closing the ad, to the
 * check; since_ times the wait in each.
 */
#include "bots/RewardedBot.h"

#include "ads/Ads.h"
#include "bots/ButtonTaps.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"

using namespace Engine;

void RewardedBot::FrameEnd(World& world) {
    const double now = world.GetTime().time;
    const Store* store = world.GetSubsystem<Store>();
    if (phase_ == Phase::Done || !store) return;
    // One limit serves each wait, as since_ is set anew after the request and after the close; the
    // wait for the menu counts from game time 0.
    if (now - since_ > 30.0) {
        Log::Error("[RewardedBot] stuck");
        world.Quit(1);
        phase_ = Phase::Done;
        return;
    }
    switch (phase_) {
        case Phase::WaitMenu:
            // The rewarded video has had time to load after the start-up requested it.
            if (world.SceneName() == "MainMenu" && now > 2.0) phase_ = Phase::Show;
            break;
        case Phase::Show:
            scoreBefore_ = store->GetInt("TotalScore");
            Ads::Instance(world)->ShowRewardBasedVideo(2);
            phase_ = Phase::Watch;
            since_ = now;
            break;
        case Phase::Watch:
            if (ButtonTaps::CloseAd(world)) {
                phase_ = Phase::Paid;
                since_ = now;
            }
            break;
        case Phase::Paid:
            // The pause leaves time for a second payment to show. From 1200 only 6200 passes; 1200
            // (unpaid) and 11200 (paid twice) both fail.
            if (now - since_ < 0.5) break;
            if (store->GetInt("TotalScore") != scoreBefore_ + 5000) {
                Log::Error("[RewardedBot] TotalScore went from ", scoreBefore_, " to ",
                           store->GetInt("TotalScore"), ", not up by 5000");
                world.Quit(1);
            } else {
                Log::Info("[RewardedBot] the reward was paid once");
                world.Quit(0);
            }
            phase_ = Phase::Done;
            break;
        case Phase::Done:
            break;
    }
}
