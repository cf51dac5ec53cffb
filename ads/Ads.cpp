/*
 * Serves banner, interstitial and rewarded ads through one component, and turns earned rewards
 * into points or gold in the store. InitializeAds runs once per process: it configures the SDK and
 * requests the ads, using the ad unit fields as they stand at that moment, so those must be filled
 * in first. The Show methods for banners and the interstitial go through AdsOn, while the Hide
 * methods work regardless of it. A rewarded video stores its reward type, its earned event raises
 * a static flag through Callback, and OnFrame sees that flag and pays through GiveRewardsMine.
 */
#include "ads/Ads.h"

#include <climits>

#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/RewardedAd.h"
#include "platform/assets/AppSettings.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"

using namespace Engine;

Ref<Ads> Ads::instance;
bool Ads::isInitialized = false;
bool Ads::callbackCalled = false;

// The strings are the names under which fields and operations are registered, independent of the
// C++ identifiers, so changing one affects whatever refers to it by name. The combined banner
// sets, such as ShowPanelBanners, are not registered and are reached from C++ only.
SW_REFLECT(Ads) {
    type.Field("AdBannerID", &Ads::AdBannerID);
    type.Field("AdAdaptiveBannerID", &Ads::AdAdaptiveBannerID);
    type.Field("RectBannerID", &Ads::RectBannerID);
    type.Field("AdIntersID", &Ads::AdIntersID);
    type.Field("myAdRewardedID", &Ads::myAdRewardedID);
    type.Field("rewardType", &Ads::rewardType);
    type.Op("InitializeAds", &Ads::InitializeAds);
    type.Op("RequestBanner", &Ads::RequestBanner);
    type.Op("RequestInterstitial", &Ads::RequestInterstitial);
    type.Op("RequestRewardBasedVideo", &Ads::RequestRewardBasedVideo);
    type.Op("ShowSmallBanner", &Ads::ShowSmallBanner);
    type.Op("ShowAdaptiveBanner", &Ads::ShowAdaptiveBanner);
    type.Op("ShowSmartBanner", &Ads::ShowSmartBanner);
    type.Op("ShowRectangleBanner", &Ads::ShowRectangleBanner);
    type.Op("ShowSmallRectangleBanner", &Ads::ShowSmallRectangleBanner);
    type.Op("HideSmallBanner", &Ads::HideSmallBanner);
    type.Op("HideAdaptiveBanner", &Ads::HideAdaptiveBanner);
    type.Op("HideSmartBanner", &Ads::HideSmartBanner);
    type.Op("HideRectangleBanner", &Ads::HideRectangleBanner);
    type.Op("HideSmallRectangleBanner", &Ads::HideSmallRectangleBanner);
    type.Op("HideAllAds", &Ads::HideAllAds);
    type.Op("DestroyAdBannerTop", &Ads::DestroyAdBannerTop);
    type.Op("DestroyAdRectangle", &Ads::DestroyAdRectangle);
    type.Op("ShowInterstitial", &Ads::ShowInterstitial);
    type.Op("DestroyInterstitial", &Ads::DestroyInterstitial);
    type.Op("ShowRewardBasedVideo", &Ads::ShowRewardBasedVideo);
    type.Op("GiveRewardsMine", &Ads::GiveRewardsMine);
}

Ads* Ads::Instance(World& world) {
    Ads* ads = instance.Get();
    // A facade is reused only while it is alive and belongs to the world asked for; a call with
    // another world creates a new one there and redirects the shared reference to it.
    if (!ads || &ads->GetWorld() != &world) {
        Object* o = world.CreateObject("AdsManager");
        ads = o->AddComponent<Ads>();
        instance = ads;
        o->KeepOnSceneLoad();
    }
    return ads;
}

// RegisterAdsModule hands this to ProcessState as a reset hook. Clearing isInitialized lets
// InitializeAds run again. The facade object itself is not destroyed here, only forgotten.
void Ads::ResetProcessState() {
    instance = nullptr;
    isInitialized = false;
    callbackCalled = false;
}

Store* Ads::GetStore() const {
    return GetWorld().GetSubsystem<Store>();
}

MobileAds* Ads::Sdk() const {
    return MobileAds::Find(GetWorld());
}

// Without a store the answer is false, so an unknown purchase state shows no ads.
bool Ads::AdsOn() const {
    const Store* store = GetStore();
    return store && store->GetInt("RemoveAds") == 0;
}

void Ads::InitializeAds() {
    if (isInitialized) return;
    // Set before the SDK is looked up, so a missing SDK is reported once and later calls return at
    // once until ResetProcessState.
    isInitialized = true;
    MobileAds* sdk = Sdk();
    if (!sdk) {
        Log::Error("[Ads] no ads SDK is installed: advertising stays off");
        return;
    }
    // How the offline SDK answers comes from the app's settings.
    if (const auto* settings = GetWorld().GetSubsystem<AppSettings>()) {
        const Settings& s = settings->Values();
        // Works on a copy of the current values and passes each one as the fallback for its key,
        // so a setting that is absent leaves the SDK's own value in place. SetServing then applies
        // them before the first ads are requested below.
        AdServing serving = sdk->Serving();
        serving.latency = s.Number("adsLatency", serving.latency);
        serving.fillRate = s.Number("adsFillRate", serving.fillRate);
        serving.failLoads = static_cast<int>(s.Number("adsFailLoads", serving.failLoads));
        // The switch travels as a number: the current bool becomes 1 or 0 as the fallback, and any
        // nonzero result reads as true.
        serving.failShows = s.Number("adsFailShows", serving.failShows ? 1 : 0) != 0;
        serving.rewardedSeconds = s.Number("adsRewardedSeconds", serving.rewardedSeconds);
        sdk->SetServing(serving);
    }
    sdk->SetRequestConfiguration(RequestConfiguration{});
    sdk->Initialize([](const InitializationStatus&) {});
    // The requests follow directly and do not wait for the initialisation callback, which is
    // empty.
    RequestBanner();
    RequestInterstitial();
    RequestRewardBasedVideo();
}

void Ads::RequestBanner() {
    MobileAds* sdk = Sdk();
    if (!sdk) return;
    // The five views are created together below, so a set bannerView also vouches for the others
    // dereferenced here without a check of their own.
    if (bannerView) {
        bannerView->Destroy();
        adaptivebannerView->Destroy();
        rectBannerView->Destroy();
        rectsmallBannerView->Destroy();
    }
    const AdSize adaptive =
        sdk->AnchoredAdaptiveBannerSize(ScreenOrientation::Current, MobileAds::kFullWidth);
    bannerView = std::make_shared<BannerView>(*sdk, AdBannerID, AdSize::Banner(), AdPosition::Top);
    adaptivebannerView = std::make_shared<BannerView>(*sdk, AdBannerID, adaptive, AdPosition::Top);
    // Despite its name this view sits at the bottom, and it is the only one that uses
    // AdAdaptiveBannerID.
    TopadaptivebannerView = std::make_shared<BannerView>(
        *sdk, AdAdaptiveBannerID, sdk->SmartBannerSize(), AdPosition::Bottom);
    rectBannerView = std::make_shared<BannerView>(*sdk, RectBannerID, AdSize::MediumRectangle(),
                                                  AdPosition::BottomLeft);
    rectsmallBannerView = std::make_shared<BannerView>(*sdk, RectBannerID, AdSize::FullBanner(),
                                                       AdPosition::BottomRight);
    const AdRequest request;
    adaptivebannerView->LoadAd(request);
    TopadaptivebannerView->LoadAd(request);
    bannerView->LoadAd(request);
    rectBannerView->LoadAd(request);
    rectsmallBannerView->LoadAd(request);
}

void Ads::RequestInterstitial() {
    MobileAds* sdk = Sdk();
    if (!sdk) return;
    interstitial = std::make_shared<InterstitialAd>(*sdk, AdIntersID);
    interstitial->LoadAd(AdRequest{});
}

// Each call builds a new ad object and wires its handlers afresh, because the handlers belong to
// the ad and not to the facade.
void Ads::RequestRewardBasedVideo() {
    MobileAds* sdk = Sdk();
    if (!sdk) return;
    rewardBasedVideo = std::make_shared<RewardedAd>(*sdk, myAdRewardedID);
    // The handlers reach the facade through a weak reference: the ad may outlive it.
    Ref<Ads> self(this);
    rewardBasedVideo->OnAdLoaded = [self] {
        if (Ads* a = self.Get()) a->HandleRewardedAdLoaded();
    };
    rewardBasedVideo->OnAdFailedToLoad = [self](const AdError& e) {
        if (Ads* a = self.Get()) a->HandleRewardedAdFailedToLoad(e);
    };
    rewardBasedVideo->OnAdOpening = [self] {
        if (Ads* a = self.Get()) a->HandleRewardedAdOpening();
    };
    rewardBasedVideo->OnAdFailedToShow = [self](const AdError& e) {
        if (Ads* a = self.Get()) a->HandleRewardedAdFailedToShow(e);
    };
    // The one handler that leads to a payment; the other five only write to the log.
    rewardBasedVideo->OnUserEarnedReward = [self](const Reward& r) {
        if (Ads* a = self.Get()) a->HandleUserEarnedReward(r);
    };
    rewardBasedVideo->OnAdClosed = [self] {
        if (Ads* a = self.Get()) a->HandleRewardedAdClosed();
    };
    // Loading starts after every handler is set, so no answer can arrive unheard.
    rewardBasedVideo->LoadAd(AdRequest{});
}

namespace {
// The views are null until RequestBanner has run with an SDK present, so showing or hiding before
// that does nothing.
void ShowIf(bool on, const std::shared_ptr<BannerView>& banner) {
    if (on && banner) banner->Show();
}
void HideIf(const std::shared_ptr<BannerView>& banner) {
    if (banner) banner->Hide();
}
}  // namespace

void Ads::ShowSmallBanner() {
    ShowIf(AdsOn(), bannerView);
}
void Ads::ShowAdaptiveBanner() {
    ShowIf(AdsOn(), adaptivebannerView);
}
void Ads::ShowSmartBanner() {
    ShowIf(AdsOn(), TopadaptivebannerView);
}
void Ads::ShowRectangleBanner() {
    ShowIf(AdsOn(), rectBannerView);
}
void Ads::ShowSmallRectangleBanner() {
    ShowIf(AdsOn(), rectsmallBannerView);
}
void Ads::ShowPanelBanners() {
    ShowRectangleBanner();
    ShowAdaptiveBanner();
}
// With ads switched off the small banner stays as it is, but the two hides still take effect.
void Ads::ShowPlayingBanners() {
    ShowSmallBanner();
    HideRectangleBanner();
    HideAdaptiveBanner();
}
void Ads::ShowMenuBanners() {
    HideRectangleBanner();
    ShowAdaptiveBanner();
}
// The small banner is hidden whether or not an interstitial was ready to show.
void Ads::ShowInterstitialOverPlay() {
    ShowInterstitial();
    HideSmallBanner();
}

void Ads::HideSmallBanner() {
    HideIf(bannerView);
}
void Ads::HideAdaptiveBanner() {
    HideIf(adaptivebannerView);
}
void Ads::HideSmartBanner() {
    HideIf(TopadaptivebannerView);
}
void Ads::HideRectangleBanner() {
    HideIf(rectBannerView);
}
void Ads::HideSmallRectangleBanner() {
    HideIf(rectsmallBannerView);
}

void Ads::HideAllAds() {
    HideSmartBanner();
    HideSmallBanner();
    HideAdaptiveBanner();
    HideRectangleBanner();
    HideSmallRectangleBanner();
}

// The pointer stays set after Destroy, so a later RequestBanner still takes its clean-up branch
// before building new views.
void Ads::DestroyAdBannerTop() {
    if (bannerView) bannerView->Destroy();
}

void Ads::DestroyAdRectangle() {
    if (rectBannerView) rectBannerView->Destroy();
}

void Ads::ShowInterstitial() {
    if (!AdsOn()) return;
    if (interstitial && interstitial->IsLoaded()) interstitial->Show();
    // Runs whether or not an ad was shown, replacing the held interstitial with a newly requested
    // one for the next call.
    RequestInterstitial();
}

void Ads::DestroyInterstitial() {
    if (interstitial) interstitial->Destroy();
}

// "RemoveAds" is not consulted here. The type is stored before Show because GiveRewardsMine reads
// it only later, when the earned reward is paid.
void Ads::ShowRewardBasedVideo(int myrewardType) {
    rewardType = myrewardType;
    if (rewardBasedVideo) {
        rewardBasedVideo->Show();
        RequestRewardBasedVideo();
    } else {
        Log::Info("Rewarded ad is not ready yet.");
    }
}

// Only raises a flag, leaving the store write to OnFrame. Being a single bool, it yields one
// payment however often it is raised before the next frame step.
void Ads::Callback() {
    callbackCalled = true;
}

// Does not look at callbackCalled itself: a call pays whatever rewardType currently selects, and
// the check for an earned reward is in OnFrame.
void Ads::GiveRewardsMine() {
    Store* store = GetStore();
    if (!store) return;
    // Sums saturate at the largest value: a total near the limit never turns negative.
    const auto add = [store](const char* key, int amount) {
        const int had = store->GetInt(key);
        // Comparing against INT_MAX - amount avoids computing an overflowing sum; the amounts are
        // positive, so the subtraction cannot overflow. For 10000 the threshold is 2147473647: a
        // stored 2147480000 exceeds it and becomes 2147483647, while 500 becomes 10500.
        store->SetInt(key, had > INT_MAX - amount ? INT_MAX : had + amount);
    };
    switch (rewardType) {
        case 0:
            add("TotalScore", 10000);
            break;
        case 1:
            add("TotalScore", 4000);
            break;
        case 2:
            add("TotalScore", 5000);
            break;
        case 3:
            add("TotalGold", 100);
            break;
        // A type outside 0 to 3 pays nothing.
        default:
            break;
    }
}

void Ads::OnFrame() {
    if (!callbackCalled) return;
    GiveRewardsMine();
    // Lowered after paying, so one earned mark is not paid again on the following frame.
    callbackCalled = false;
}

void Ads::HandleRewardedAdLoaded() {
    Log::Info("HandleRewardedAdLoaded event received");
}

void Ads::HandleRewardedAdFailedToLoad(const AdError& error) {
    Log::Info("HandleRewardedAdFailedToLoad event received with message: ", error.ToString());
}

void Ads::HandleRewardedAdOpening() {
    Log::Info("HandleRewardedAdOpening event received");
}

void Ads::HandleRewardedAdFailedToShow(const AdError& error) {
    Log::Info("HandleRewardedAdFailedToShow event received with message: ", error.ToString());
}

// The SDK's amount and type are only logged, the amount with its fraction cut off by the cast;
// what is paid depends on rewardType alone.
void Ads::HandleUserEarnedReward(const Reward& reward) {
    Log::Info("HandleRewardedAdRewarded event received for ",
              std::to_string(static_cast<long long>(reward.amount)), " ", reward.type);
    Log::Info("Rewarded");
    Callback();
}

void Ads::HandleRewardedAdClosed() {
    Log::Info("HandleRewardedAdClosed event received");
}
