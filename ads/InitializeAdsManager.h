// The advertising start-up, placed in the first scene: writes "RemoveAds" = 0 when absent,
// hands the ad unit identifiers to the facade, initialises the SDK and hides the banners it
// has just requested.
#pragma once

#include <string>

#include "platform/core/Component.h"

class InitializeAdsManager final : public Engine::Behaviour {
    SW_COMPONENT(InitializeAdsManager, Engine::Behaviour)
public:
    std::string myAdBannerID;
    std::string myAdAdaptiveBannerID;
    std::string myAdRectBannerID;
    std::string myAdIntersID;
    std::string myAdRewardedID;

    void OnStart() override;
};
