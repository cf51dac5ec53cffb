#include "ads/AdsModule.h"

#include "ads/Ads.h"
#include "ads/InitializeAdsManager.h"
#include "platform/assets/SettingsSchema.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Reflection.h"

using namespace Engine;

void RegisterAdsModule() {
    TypeRegistry::Register<Ads>();
    TypeRegistry::Register<InitializeAdsManager>();
    ProcessState::OnReset(&Ads::ResetProcessState);  // the facade and its two flags
    // The ad unit identifiers the advertising start-up hands to the facade.
    SettingsSchema::Declare({"myAdBannerID", "ad unit of the small and adaptive banners"});
    SettingsSchema::Declare({"myAdAdaptiveBannerID", "ad unit of the smart banner"});
    SettingsSchema::Declare({"myAdRectBannerID", "ad unit of the rectangle banners"});
    SettingsSchema::Declare({"myAdIntersID", "ad unit of the interstitial"});
    SettingsSchema::Declare({"myAdRewardedID", "ad unit of the rewarded video"});
    // How the offline ads SDK answers.
    SettingsSchema::Declare(
        {"adsLatency", "seconds from an ad request to its answer", SettingKind::Number, 0, 60});
    SettingsSchema::Declare(
        {"adsFillRate", "share of ad requests that get an ad (0..1)", SettingKind::Number, 0, 1});
    // Error codes and switches are whole numbers: -0.5 is no error code, 0.3 no switch.
    SettingsSchema::Declare({"adsFailLoads", "error code every ad load fails with; -1 none",
                             SettingKind::WholeNumber, -1, 3});
    SettingsSchema::Declare({"adsFailShows", "1: every full-screen ad fails to show; 0 none",
                             SettingKind::WholeNumber, 0, 1});
    // A rewarded ad pays at the end of its countdown: one that lasts no time pays unwatched.
    SettingsSchema::Declare({"adsRewardedSeconds", "length of a rewarded ad's countdown, s",
                             SettingKind::Number, 1, 120});
}
