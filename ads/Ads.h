// The advertising facade: five banner placements, one interstitial and one rewarded video
// over the ads SDK (platform/ads), the stored switch "RemoveAds" that turns every show off,
// and the payment of rewards into the persistent store. One facade exists, on the object
// "AdsManager" that survives scene loads; screens reach it through Instance.
#pragma once

#include <memory>
#include <string>

#include "platform/ads/AdTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Engine {
class BannerView;
class InterstitialAd;
class MobileAds;
class RewardedAd;
class Store;
}  // namespace Engine

class Ads final : public Engine::Behaviour {
    SW_COMPONENT(Ads, Engine::Behaviour)
public:
    std::string AdBannerID;          // the small and the adaptive banner
    std::string AdAdaptiveBannerID;  // the smart banner
    std::string RectBannerID;        // the rectangle and the small rectangle banner
    std::string AdIntersID;          // the interstitial
    std::string myAdRewardedID;      // the rewarded video

    std::shared_ptr<Engine::BannerView> bannerView;             // small banner, top centre
    std::shared_ptr<Engine::BannerView> adaptivebannerView;     // adaptive banner, top centre
    std::shared_ptr<Engine::BannerView> TopadaptivebannerView;  // smart banner, bottom centre
    std::shared_ptr<Engine::BannerView> rectBannerView;         // rectangle, bottom left
    std::shared_ptr<Engine::BannerView> rectsmallBannerView;    // full banner, bottom right
    std::shared_ptr<Engine::InterstitialAd> interstitial;
    std::shared_ptr<Engine::RewardedAd> rewardBasedVideo;

    int rewardType = 0;  // which reward the current rewarded video pays (0..3)

    /// The facade of this world: made on first use on a new object "AdsManager" that
    /// survives scene loads.
    static Ads* Instance(Engine::World& world);
    /// Forgets the process-wide state (facade, SDK initialised, reward waiting), as a new
    /// process starts: for a second world in one process, such as a test.
    static void ResetProcessState();

    void InitializeAds();
    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardBasedVideo();

    void ShowSmallBanner();
    void ShowAdaptiveBanner();
    void ShowSmartBanner();
    void ShowRectangleBanner();
    void ShowSmallRectangleBanner();
    void HideSmallBanner();
    void HideAdaptiveBanner();
    void HideSmartBanner();
    void HideRectangleBanner();
    void HideSmallRectangleBanner();
    void HideAllAds();
    void DestroyAdBannerTop();
    void DestroyAdRectangle();

    // The banner sets the gameplay screen switches between, each in its fixed order.
    /// Over a panel (settings, pause, completion): rectangle, then adaptive banner shown.
    void ShowPanelBanners();
    /// Back to playing: small banner shown, rectangle and adaptive banner hidden.
    void ShowPlayingBanners();
    /// On the way to a menu screen: rectangle banner hidden, adaptive banner shown.
    void ShowMenuBanners();
    /// The interstitial of a pause or a completion, with the small banner hidden behind it.
    void ShowInterstitialOverPlay();

    void ShowInterstitial();
    void DestroyInterstitial();
    bool CheckRewardedVideo() const { return true; }
    void ShowRewardBasedVideo(int myrewardType);
    /// Marks a reward as earned; the facade pays it in its next frame step.
    static void Callback();
    void GiveRewardsMine();

    /// Pays a reward that was earned since the last frame.
    void OnFrame() override;

private:
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const Engine::AdError& error);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const Engine::AdError& error);
    void HandleUserEarnedReward(const Engine::Reward& reward);
    void HandleRewardedAdClosed();

    /// "RemoveAds" is 0: showing is allowed.
    bool AdsOn() const;
    Engine::Store* GetStore() const;
    Engine::MobileAds* Sdk() const;

    static Engine::Ref<Ads> instance;
    static bool isInitialized;
    static bool callbackCalled;
};
