#include "ads/AdsModule.h"

#include "platform/assets/SettingsSchema.h"

using namespace Engine;

void RegisterAdsModule() {
    // The ad unit identifiers the advertising start-up hands to the facade.
    SettingsSchema::Declare({"myAdBannerID", "ad unit of the small and adaptive banners"});
    SettingsSchema::Declare({"myAdAdaptiveBannerID", "ad unit of the smart banner"});
    SettingsSchema::Declare({"myAdRectBannerID", "ad unit of the rectangle banners"});
    SettingsSchema::Declare({"myAdIntersID", "ad unit of the interstitial"});
    SettingsSchema::Declare({"myAdRewardedID", "ad unit of the rewarded video"});
}
