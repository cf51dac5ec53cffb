/*
 * Ties closing to the countdown: Tick pays once the rewarded time has run, and Closable holds a
 * showing ad open until then.
 */
#include "platform/ads/RewardedAd.h"

#include <algorithm>

#include "platform/ads/MobileAds.h"

namespace Engine {

double RewardedAd::Remaining(double now) const {
    if (earned_ || !IsShowing()) return 0.0;
    return std::max(0.0, ShownAt() + Sdk()->Serving().rewardedSeconds - now);
}

bool RewardedAd::Closable(double) const {
    return IsShowing() && earned_;
}

void RewardedAd::Tick(double now) {
    if (earned_ || now + 1e-9 < ShownAt() + Sdk()->Serving().rewardedSeconds) return;
    // Set before the callback, so that a nested Tick cannot pay twice.
    earned_ = true;
    if (OnUserEarnedReward) OnUserEarnedReward(reward_);
}

}  // namespace Engine
