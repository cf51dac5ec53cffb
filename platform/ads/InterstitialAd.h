// A full-screen interstitial of the offline SDK: a house creative over the whole screen with
// a close button.
#pragma once

#include "platform/ads/FullScreenAd.h"

namespace Engine {

class InterstitialAd final : public FullScreenAd {
public:
    InterstitialAd(MobileAds& sdk, std::string adUnitId) : FullScreenAd(sdk, std::move(adUnitId)) {}
};

}  // namespace Engine
