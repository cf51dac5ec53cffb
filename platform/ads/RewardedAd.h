// A rewarded ad of the offline SDK: a full-screen house creative that counts down the SDK's
// rewarded length (unscaled time), then raises OnUserEarnedReward and offers its close
// button; it cannot be closed before.
#pragma once

#include "platform/ads/FullScreenAd.h"

namespace Engine {

class RewardedAd final : public FullScreenAd {
public:
    RewardedAd(MobileAds& sdk, std::string adUnitId) : FullScreenAd(sdk, std::move(adUnitId)) {}

    /// What watching to the end pays.
    Reward GetReward() const { return reward_; }
    /// Seconds of the countdown still to run (0 once earned).
    double Remaining(double now) const;
    bool Earned() const { return earned_; }
    bool Closable(double now) const override;

    std::function<void(const Reward&)> OnUserEarnedReward;

protected:
    void Tick(double now) override;

private:
    Reward reward_{"coins", 10};
    bool earned_ = false;
};

}  // namespace Engine
