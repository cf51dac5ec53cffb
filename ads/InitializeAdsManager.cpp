/*
 * Starts advertising according to the stored "RemoveAds" value, filling the facade's ad unit
 * fields before InitializeAds builds ads from them.
 */
#include "ads/InitializeAdsManager.h"

#include "ads/Ads.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"

using namespace Engine;

SW_REFLECT(InitializeAdsManager) {
    type.Field("myAdBannerID", &InitializeAdsManager::myAdBannerID);
    type.Field("myAdAdaptiveBannerID", &InitializeAdsManager::myAdAdaptiveBannerID);
    type.Field("myAdRectBannerID", &InitializeAdsManager::myAdRectBannerID);
    type.Field("myAdIntersID", &InitializeAdsManager::myAdIntersID);
    type.Field("myAdRewardedID", &InitializeAdsManager::myAdRewardedID);
}

void InitializeAdsManager::OnStart() {
    Store* store = GetWorld().GetSubsystem<Store>();
    if (!store) return;
    if (!store->HasKey("RemoveAds")) store->SetInt("RemoveAds", 0);
    const int removeAds = store->GetInt("RemoveAds");
    // A value of 1 ends here, before a facade is made. Another non-zero value, such as 2, still
    // fills the identifiers but stops short of the SDK.
    if (removeAds == 1) return;
    Ads* ads = Ads::Instance(GetWorld());
    ads->AdBannerID = myAdBannerID;
    ads->AdAdaptiveBannerID = myAdAdaptiveBannerID;
    ads->RectBannerID = myAdRectBannerID;
    ads->AdIntersID = myAdIntersID;
    ads->myAdRewardedID = myAdRewardedID;
    if (removeAds != 0) return;
    ads->InitializeAds();
    // Hiding has to follow InitializeAds: before it the banner pointers are null and these calls
    // would do nothing.
    ads->HideSmallBanner();
    ads->HideSmartBanner();
    ads->HideAdaptiveBanner();
    ads->HideRectangleBanner();
    ads->HideSmallRectangleBanner();
}
