// The advertising facade and its start-up in the game's first scene: the stored switch, the
// five banners requested and hidden, the interstitial that is always requested anew, the
// rewarded video's payment in the frame after its event, and the one facade object.
#include <limits>

#include "ads/Ads.h"

#include <set>

#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/RewardedAd.h"
#include "platform/assets/SettingsSchema.h"
#include "platform/core/Object.h"
#include "platform/store/Store.h"
#include "tests/shell/ShellFixture.h"

using namespace Engine;

namespace {

using AdsTest = Testing::ShellTest;

// Counts only live objects: one that is dormant or already marked for destruction may still be in
// the world's list, and counting it would report a second facade that is on its way out.
size_t ObjectsNamed(World& w, const std::string& name) {
    size_t n = 0;
    for (const auto& o : w.Objects())
        if (!o->Dormant() && !o->DestroyPending() && o->Name() == name) ++n;
    return n;
}

// The settings of the offline ads SDK: values that would switch failures on by accident or pay
// a rewarded ad unwatched are refused when the settings are read.
TEST_F(AdsTest, AdsSettingsOutsideTheirRangesAreRefused) {
    Start();  // the module has declared its keys
    // The rows show both range and wholeness: adsFailLoads takes -1 and 3 but no fraction,
    // adsFailShows only the whole values 0 and 1, and adsRewardedSeconds takes 5 but refuses 0 and
    // 0.5.
    const struct {
        const char* key;
        const char* value;
        bool ok;
    } cases[] = {
        {"adsFailLoads", "-1", true},         {"adsFailLoads", "3", true},
        {"adsFailLoads", "-0.5", false},      {"adsFailLoads", "1.5", false},
        {"adsFailShows", "0", true},          {"adsFailShows", "1", true},
        {"adsFailShows", "0.25", false},      {"adsFailShows", "2", false},
        {"adsRewardedSeconds", "5", true},    {"adsRewardedSeconds", "0", false},
        {"adsRewardedSeconds", "0.5", false},
    };
    for (const auto& c : cases) {
        const SettingKey* key = SettingsSchema::Find(c.key);
        // A missing key ends the test here, because the check below dereferences the pointer.
        ASSERT_NE(key, nullptr) << c.key;
        std::string why;
        EXPECT_EQ(SettingsSchema::Check(*key, c.value, why), c.ok) << c.key << " = " << c.value;
    }
}

// The banner sets the gameplay screen switches between, from no banner and from all five.
TEST_F(AdsTest, BannerSetsShowAndHideExactlyTheirBanners) {
    Start();
    Run(1.5);  // every banner loaded
    Ads* ads = Ads::Instance(*world);
    const MobileAds* sdk = MobileAds::Find(*world);
    const BannerView* small = ads->bannerView.get();
    const BannerView* adaptive = ads->adaptivebannerView.get();
    const BannerView* smart = ads->TopadaptivebannerView.get();
    const BannerView* rect = ads->rectBannerView.get();
    const BannerView* smallRect = ads->rectsmallBannerView.get();
    // Puts all five banners on screen, so that a row starting from here reveals which banners a
    // set hides, while a row starting from none reveals which it shows.
    const auto showAll = [&] {
        ads->ShowSmallBanner();
        ads->ShowAdaptiveBanner();
        ads->ShowSmartBanner();
        ads->ShowRectangleBanner();
        ads->ShowSmallRectangleBanner();
    };
    // Reading a pair of rows together gives the whole effect of a set. The playing set shows the
    // small banner and hides the adaptive and rectangle ones, so from all five it leaves small,
    // smart and small rectangle. The menu set shows the adaptive banner and hides only the
    // rectangle. The panel set shows two and hides none, so all five stay.
    const struct {
        const char* name;
        bool fromAll;
        void (Ads::*set)();
        std::set<const BannerView*> shown;
    } cases[] = {
        {"panel", false, &Ads::ShowPanelBanners, {rect, adaptive}},
        {"panel", true, &Ads::ShowPanelBanners, {small, adaptive, smart, rect, smallRect}},
        {"playing", false, &Ads::ShowPlayingBanners, {small}},
        {"playing", true, &Ads::ShowPlayingBanners, {small, smart, smallRect}},
        {"menu", false, &Ads::ShowMenuBanners, {adaptive}},
        {"menu", true, &Ads::ShowMenuBanners, {small, adaptive, smart, smallRect}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.fromAll ? " from all" : " from none"));
        // Clears what the previous row left visible, so the rows don't depend on their order.
        ads->HideAllAds();
        if (c.fromAll) showAll();
        (ads->*c.set)();
        const auto visible = sdk->VisibleBanners();
        // Compared as sets, because the order in which the SDK lists visible banners doesn't
        // matter here.
        EXPECT_EQ(std::set<const BannerView*>(visible.begin(), visible.end()), c.shown);
    }
}

// Follows a launch with an empty store. Loading the scene alone writes nothing; the first frame
// stores the switch as 0, initialises the SDK and requests the banners. They are still loading
// after that frame, so their state is checked before time runs on.
TEST_F(AdsTest, FirstLaunchWritesTheSwitchRequestsFiveBannersAndHidesThem) {
    Start();
    EXPECT_FALSE(GetStore().HasKey("RemoveAds"));
    world->Step(1.0f / 60.0f);  // the start-up starts
    EXPECT_TRUE(GetStore().HasKey("RemoveAds"));
    EXPECT_EQ(GetStore().GetInt("RemoveAds"), 0);
    const MobileAds* sdk = MobileAds::Find(*world);
    EXPECT_TRUE(sdk->Initialized());
    const Ads* ads = Ads::Instance(*world);
    EXPECT_EQ(ads->AdBannerID, "sitework-banner");
    EXPECT_EQ(ads->myAdRewardedID, "sitework-rewarded");
    const std::shared_ptr<BannerView> banners[] = {ads->bannerView, ads->adaptivebannerView,
                                                   ads->TopadaptivebannerView, ads->rectBannerView,
                                                   ads->rectsmallBannerView};
    for (const auto& b : banners) {
        ASSERT_TRUE(b);
        EXPECT_EQ(b->GetState(), AdBase::State::Loading);
    }
    // Each banner is told apart by its size and position, so two members swapped by mistake would
    // fail here even though all five exist.
    EXPECT_EQ(ads->bannerView->Size(), AdSize::Banner());
    EXPECT_EQ(ads->rectBannerView->Size(), AdSize::MediumRectangle());
    EXPECT_EQ(ads->rectsmallBannerView->Size(), AdSize::FullBanner());
    EXPECT_EQ(ads->adaptivebannerView->Size().kind, AdSize::Kind::AnchoredAdaptive);
    EXPECT_EQ(ads->TopadaptivebannerView->Size().kind, AdSize::Kind::Smart);
    EXPECT_EQ(ads->rectBannerView->Position(), AdPosition::BottomLeft);
    EXPECT_EQ(ads->rectsmallBannerView->Position(), AdPosition::BottomRight);
    EXPECT_EQ(ads->TopadaptivebannerView->Position(), AdPosition::Bottom);
    Run(1.5);
    // Loaded; only the menu's adaptive banner is shown again.
    const auto visible = sdk->VisibleBanners();
    // Stops the test unless exactly one banner is visible, since the next line reads the first
    // element.
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0], ads->adaptivebannerView.get());
    EXPECT_EQ(ObjectsNamed(*world, "AdsManager"), 1u);
    // Another scene asks for the facade: the same one, still one object.
    world->LoadScene("LevelSelection");
    Run(0.1);
    EXPECT_EQ(Ads::Instance(*world), ads);
    EXPECT_EQ(ObjectsNamed(*world, "AdsManager"), 1u);
    world->LoadScene("MainMenu");
    Run(0.1);
    EXPECT_EQ(Ads::Instance(*world), ads);
    EXPECT_EQ(ObjectsNamed(*world, "AdsManager"), 1u);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

// Any stored value other than 0 tried here, 1 or 2, keeps the SDK uninitialised and the ad
// pointers empty. The calls must then cope with null banners and a null interstitial, leave the
// score at 0 and keep the switch as it was stored.
TEST_F(AdsTest, SwitchedOffNothingIsCreatedAndEveryCallIsHarmless) {
    for (int removeAds : {1, 2}) {
        Start();
        // The switch has to be in the store before the restart, because the start-up reads it in
        // its first frame; the first Start only provides a store to write to.
        GetStore().SetInt("RemoveAds", removeAds);
        Restart();
        Run(0.1);
        const MobileAds* sdk = MobileAds::Find(*world);
        EXPECT_FALSE(sdk->Initialized()) << removeAds;
        // 1: the facade is made only by the menu's own call; 2: the start-up made it.
        Ads* ads = Ads::Instance(*world);
        EXPECT_EQ(ads->AdBannerID, removeAds == 1 ? "" : "sitework-banner");
        EXPECT_FALSE(ads->bannerView);
        EXPECT_FALSE(ads->interstitial);
        ads->ShowSmallBanner();
        ads->HideAllAds();
        ads->ShowInterstitial();
        ads->DestroyAdBannerTop();
        ads->DestroyAdRectangle();
        ads->DestroyInterstitial();
        // With no rewarded ad to show, the call only logs that it isn't ready; reward type 2 would
        // otherwise add 5000 to the score checked below.
        ads->ShowRewardBasedVideo(2);
        Run(1.0);
        EXPECT_TRUE(sdk->VisibleBanners().empty());
        EXPECT_EQ(sdk->Showing(), nullptr);
        EXPECT_TRUE(log.Contains("Rewarded ad is not ready yet."));
        EXPECT_EQ(GetStore().GetInt("TotalScore"), 0);
        EXPECT_EQ(GetStore().GetInt("RemoveAds"), removeAds);
    }
    EXPECT_EQ(log.ErrorCount(), 0u);
}

// Showing hands the loaded ad to the screen and at once puts a newly requested one in the facade's
// member. The ad on screen and the member are therefore different objects from the first call on.
TEST_F(AdsTest, ShowInterstitialTwiceWhileTheFreshOneLoadsShowsOnceAndRequestsAgain) {
    Start();
    Run(1.5);
    Ads* ads = Ads::Instance(*world);
    const MobileAds* sdk = MobileAds::Find(*world);
    const InterstitialAd* first = ads->interstitial.get();
    ASSERT_TRUE(first->IsLoaded());
    ads->ShowInterstitial();
    EXPECT_EQ(sdk->Showing(), first);
    const InterstitialAd* second = ads->interstitial.get();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetState(), AdBase::State::Loading);
    ads->ShowInterstitial();
    EXPECT_EQ(sdk->Showing(), first);  // the fresh one had not loaded: nothing more shown
    EXPECT_NE(ads->interstitial.get(), second);
    EXPECT_EQ(ads->interstitial->GetState(), AdBase::State::Loading);
    // Closing the first ad leaves the screen empty: the second call, made too early, was not
    // queued for later.
    CloseAd();
    EXPECT_EQ(sdk->Showing(), nullptr);
}

// The amount comes from the facade's reward type, not from the ad: the event speaks of 10 coins,
// while type 2 adds 5000 to the score.
TEST_F(AdsTest, RewardedTypeTwoPaysFiveThousandOnceInTheNextFrame) {
    Start();
    Run(1.5);
    Ads* ads = Ads::Instance(*world);
    // Starting from 7 rather than 0 shows that the payment is added to the total, giving 5007, and
    // doesn't replace it.
    GetStore().SetInt("TotalScore", 7);
    ads->ShowRewardBasedVideo(2);
    EXPECT_EQ(ads->rewardType, 2);
    ASSERT_TRUE(ads->rewardBasedVideo);
    EXPECT_EQ(ads->rewardBasedVideo->GetState(), AdBase::State::Loading);  // asked for anew
    // Watch to the end of the countdown, one frame at a time: the payment follows the
    // event by one frame.
    bool earned = false;
    // Stops in the very frame that logs the event, so the score can be read before the payment.
    // The limit of 600 frames, ten seconds of game time, keeps a missing event from looping
    // forever.
    for (int i = 0; i < 600 && !earned; ++i) {
        world->Step(1.0f / 60.0f);
        earned = log.Contains("HandleRewardedAdRewarded event received for 10 coins");
    }
    ASSERT_TRUE(earned);
    EXPECT_EQ(GetStore().GetInt("TotalScore"), 7);
    world->Step(1.0f / 60.0f);
    EXPECT_EQ(GetStore().GetInt("TotalScore"), 5007);
    // Time before and after closing gives a repeated payment the chance to appear; the total must
    // stay at 5007.
    Run(1.0);
    CloseAd();
    Run(1.0);
    EXPECT_EQ(GetStore().GetInt("TotalScore"), 5007);
    EXPECT_TRUE(log.Contains("HandleRewardedAdOpening event received"));
    EXPECT_TRUE(log.Contains("HandleRewardedAdClosed event received"));
}

// Calls the reward callback directly, with no video, to try each type. Types 0, 1 and 2 add to the
// score, type 3 adds 100 to the gold, and the unknown types 4 and -1 pay nothing.
TEST_F(AdsTest, RewardsByType) {
    Start();
    Run(0.1);
    Ads* ads = Ads::Instance(*world);
    constexpr int kMax = std::numeric_limits<int>::max();
    // Totals near the largest value saturate there instead of turning negative.
    const struct {
        int type;
        int had;
        // Both totals are expected in every row, so a payment into the wrong one shows. From kMax
        // - 10, type 2 would pass the limit by 4990 and stops at kMax, while the gold keeps its
        // kMax - 10.
        int score, gold;
    } cases[] = {{0, 1, 1 + 10000, 1},
                 {1, 1, 1 + 4000, 1},
                 {2, 1, 1 + 5000, 1},
                 {3, 1, 1, 1 + 100},
                 {4, 1, 1, 1},
                 {-1, 1, 1, 1},
                 {2, kMax - 10, kMax, kMax - 10},
                 {3, kMax - 10, kMax - 10, kMax},
                 {0, kMax, kMax, kMax}};
    for (const auto& c : cases) {
        // Both totals are set anew for each row, so no row inherits the payment of the one before.
        GetStore().SetInt("TotalScore", c.had);
        GetStore().SetInt("TotalGold", c.had);
        ads->rewardType = c.type;
        // The callback only marks the reward as due; the next frame pays it, using the type set
        // just above.
        Ads::Callback();
        world->Step(1.0f / 60.0f);
        world->Step(1.0f / 60.0f);  // the flag was cleared: no second payment
        EXPECT_EQ(GetStore().GetInt("TotalScore"), c.score) << c.type << " from " << c.had;
        EXPECT_EQ(GetStore().GetInt("TotalGold"), c.gold) << c.type << " from " << c.had;
    }
}

// One frame is enough to request the video but not to load it. The early call is reported as a
// failed show, and after two more seconds nothing has appeared by itself and no score was paid.
TEST_F(AdsTest, ARewardedVideoAskedForBeforeItLoadedReportsTheFailedShowAndPaysNothing) {
    Start();
    world->Step(1.0f / 60.0f);
    Ads* ads = Ads::Instance(*world);
    ads->ShowRewardBasedVideo(0);  // still loading
    Run(2.0);
    EXPECT_TRUE(
        log.Contains("HandleRewardedAdFailedToShow event received with message: "
                     "Code 5: The ad has not loaded."));
    EXPECT_EQ(MobileAds::Find(*world)->Showing(), nullptr);
    EXPECT_EQ(GetStore().GetInt("TotalScore"), 0);
}

TEST_F(AdsTest, RewardedLoadFailureIsLoggedWithItsMessage) {
    Start();
    world->Step(1.0f / 60.0f);
    // Changes one field of the current serving settings and hands the whole set back, so the
    // others keep their values.
    AdServing serving = MobileAds::Find(*world)->Serving();
    serving.failLoads = AdError::NetworkError;
    MobileAds::Find(*world)->SetServing(serving);
    // A new request is made after the failure is switched on, and the time that follows lets it
    // fail and reach the log.
    Ads::Instance(*world)->RequestRewardBasedVideo();
    Run(1.5);
    EXPECT_TRUE(
        log.Contains("HandleRewardedAdFailedToLoad event received with message: "
                     "Code 2: Injected load failure."));
}

}  // namespace
