// The offline ads SDK: load answers after its latency in unscaled time, fill and injected
// failures, the show rules of full-screen ads, the rewarded countdown, the close button that
// gives the interface back, and the banner sizes and places.
#include <memory>

#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/RewardedAd.h"
#include "platform/input/InputService.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Joins input, interface and ads SDK in one world without an overlay to draw into. Each test first
// describes the serving with Serve, then loads and shows ads, and runs frames so that answers and
// taps are handled.
class AdsSdkTest : public Testing::EngineTest {
protected:
    AdsSdkTest()
        : input(world->AddSubsystem(std::make_unique<InputService>())),
          ui(world->AddSubsystem(std::make_unique<UiSystem>(input, nullptr))),
          sdk(world->AddSubsystem(std::make_unique<MobileAds>())) {}

    // Builds a whole AdServing each time, so nothing carries over from an earlier call. A
    // failLoads of -1 injects no load error, and the rewarded countdown is always 3 s.
    void Serve(double latency, double fill = 1.0, int failLoads = -1, bool failShows = false) {
        AdServing s;
        s.latency = latency;
        s.fillRate = fill;
        s.failLoads = failLoads;
        s.failShows = failShows;
        s.rewardedSeconds = 3.0;
        sdk->SetServing(s);
    }
    // Down and Up use the same pointer id and a point 2 pixels inside the button's corner, which
    // makes one complete tap. Callers run a frame afterwards so that it is handled.
    void TapClose() {
        const PixelRect r = sdk->CloseButtonRect();
        input->InjectTouch(7, PointerPhase::Down, {r.x + 2, r.y + 2});
        input->InjectTouch(7, PointerPhase::Up, {r.x + 2, r.y + 2});
    }

    // Members are initialised in the order declared here, and the constructor passes input on to
    // the UiSystem, so input must stay ahead of ui.
    InputService* input;
    UiSystem* ui;
    MobileAds* sdk;
};

TEST_F(AdsSdkTest, LoadsAnswerAfterTheLatencyInUnscaledTimeOnTheMainThreadStep) {
    Serve(1.0);
    world->SetTimeScale(0.0f);  // a paused game still gets its ads
    auto ad = std::make_shared<InterstitialAd>(*sdk, "unit");
    int loaded = 0;
    ad->OnAdLoaded = [&] { ++loaded; };
    ad->LoadAd({});
    EXPECT_EQ(loaded, 0);  // never inside the call
    EXPECT_EQ(ad->GetState(), AdBase::State::Loading);
    Frames(50, 0.018f);  // 0.9 s
    EXPECT_EQ(loaded, 0);
    // 60 frames of 0.018 s make 1.08 s, just past the latency of 1 s.
    Frames(10, 0.018f);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(ad->IsLoaded());
    ad->LoadAd({});  // a second load of a loaded ad is a new request
    Frames(70, 0.018f);
    EXPECT_EQ(loaded, 2);
}

TEST_F(AdsSdkTest, FillRateAndInjectedFailuresGiveLoadErrors) {
    struct Case {
        double fill;
        int failLoads;
        int expectCode;  // -1: loads
    } cases[] = {{1.0, -1, -1},
                 {0.0, -1, AdError::NoFill},
                 {1.0, AdError::NetworkError, AdError::NetworkError},
                 {1.0, AdError::InternalError, AdError::InternalError}};
    for (const Case& c : cases) {
        Serve(0.0, c.fill, c.failLoads);
        auto banner = std::make_shared<BannerView>(*sdk, "b", AdSize::Banner(), AdPosition::Top);
        // Starts at the same -1 that the table uses for a successful load, so one comparison
        // covers both an expected error and the absence of one.
        int code = -1;
        banner->OnAdFailedToLoad = [&](const AdError& e) { code = e.code; };
        banner->LoadAd({});
        // Even with no latency the answer arrives in a step, so one frame is needed before reading
        // the result.
        Frames(1);
        EXPECT_EQ(code, c.expectCode) << c.fill << " " << c.failLoads;
        // A loaded banner shows without a call to Show; a failed one stays hidden.
        EXPECT_EQ(banner->IsVisible(), c.expectCode < 0);
    }
}

TEST_F(AdsSdkTest, PartialFillIsDrawnFromTheSeededRandom) {
    Serve(0.0, 0.5);
    int filled = 0;
    // Holds a reference to every banner, so none is released before the frame that answers its
    // load.
    std::vector<std::shared_ptr<BannerView>> banners;
    for (int i = 0; i < 200; ++i) {
        banners.push_back(
            std::make_shared<BannerView>(*sdk, "b", AdSize::Banner(), AdPosition::Top));
        banners.back()->OnAdLoaded = [&] { ++filled; };
        banners.back()->LoadAd({});
    }
    Frames(1);
    // With 200 requests at one half, 100 fills are expected with a standard deviation of about 7.
    // The limits lie some four deviations away, wide enough for any ordinary seed, yet they rule
    // out filling all or none.
    EXPECT_GT(filled, 70);
    EXPECT_LT(filled, 130);
}

TEST_F(AdsSdkTest, InterstitialShowsOnceCoversTheInterfaceAndClosesWithItsButton) {
    Serve(0.5);
    auto ad = std::make_shared<InterstitialAd>(*sdk, "i");
    std::vector<std::string> events;
    ad->OnAdOpening = [&] { events.push_back("opening"); };
    ad->OnAdClosed = [&] { events.push_back("closed"); };
    ad->OnAdFailedToShow = [&](const AdError& e) {
        events.push_back("failed " + std::to_string(e.code));
    };
    ad->LoadAd({});
    // Showing too early does not wait for the load. It is refused with code 5, and the load itself
    // goes on, as the later Show proves.
    ad->Show();  // still loading
    Frames(1);
    ASSERT_EQ(events, std::vector<std::string>{"failed 5"});
    // About 0.67 s at the default frame time, which is longer than the latency of 0.5 s.
    Frames(40);
    ad->Show();
    EXPECT_TRUE(ad->IsShowing());
    // While the ad is up, the interface's pointers are blocked, so taps cannot reach the game's
    // own buttons behind it.
    EXPECT_TRUE(ui->PointerBlock());
    auto other = std::make_shared<InterstitialAd>(*sdk, "j");
    other->LoadAd({});
    Frames(40);
    // This ad has had time to load as well, so the refusal comes from the first ad holding the
    // screen. It has no handlers, so the event list below contains only what the first ad raised.
    other->Show();  // the screen is taken
    EXPECT_FALSE(other->IsShowing());
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"failed 5", "opening"}));
    // A tap outside the close button does nothing.
    input->InjectTouch(3, PointerPhase::Down, {400, 500});
    input->InjectTouch(3, PointerPhase::Up, {400, 500});
    Frames(1);
    EXPECT_TRUE(ad->IsShowing());
    TapClose();
    Frames(1);
    EXPECT_FALSE(ad->IsShowing());
    EXPECT_FALSE(ui->PointerBlock());
    EXPECT_EQ(events.back(), "closed");
    ad->Show();  // a shown ad cannot be shown again
    Frames(1);
    // Code 4 here against 5 above: a used ad is told apart from one that is still loading.
    EXPECT_EQ(events.back(), "failed 4");
}

TEST_F(AdsSdkTest, AShownAdStaysOnTheScreenWhenItsHolderDropsIt) {
    Serve(0.0);
    auto ad = std::make_shared<InterstitialAd>(*sdk, "i");
    bool closed = false;
    ad->OnAdClosed = [&] { closed = true; };
    ad->LoadAd({});
    Frames(1);
    ad->Show();
    ad.reset();  // the facade replaces its interstitial right after showing it
    // The SDK keeps its own reference while an ad is on the screen. Without it, the reset above
    // would have destroyed the ad and its close handler, and closed could not become true below.
    ASSERT_NE(sdk->Showing(), nullptr);
    Frames(2);
    TapClose();
    Frames(1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(sdk->Showing(), nullptr);
}

TEST_F(AdsSdkTest, DestroyingTheShownAdNobodyElseHoldsGivesTheScreenBack) {
    Serve(0.0);
    auto ad = std::make_shared<InterstitialAd>(*sdk, "i");
    bool closed = false;
    ad->OnAdClosed = [&] { closed = true; };
    ad->LoadAd({});
    Frames(1);
    ad->Show();
    ad.reset();
    // The screen and the pointer block are given back inside this call, with no frame needed in
    // between.
    sdk->Showing()->Destroy();  // the SDK held the last reference
    EXPECT_EQ(sdk->Showing(), nullptr);
    EXPECT_FALSE(ui->PointerBlock());
    // Gives a queued event time to arrive before checking that none did: destroying an ad is not
    // closing it, and its handler stays silent.
    Frames(2);
    EXPECT_FALSE(closed);
}

TEST_F(AdsSdkTest, InjectedShowFailureRaisesFailedToShow) {
    // Full fill and no injected load error, so only the show is made to fail.
    Serve(0.0, 1.0, -1, true);
    auto ad = std::make_shared<RewardedAd>(*sdk, "r");
    int failed = 0;
    ad->OnAdFailedToShow = [&](const AdError&) { ++failed; };
    ad->LoadAd({});
    Frames(1);
    ad->Show();
    Frames(1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(sdk->Showing(), nullptr);
}

TEST_F(AdsSdkTest, RewardedAdCountsDownThenEarnsAndOnlyThenCloses) {
    Serve(0.0);
    auto ad = std::make_shared<RewardedAd>(*sdk, "r");
    int earned = 0;
    ad->OnUserEarnedReward = [&](const Reward& r) {
        ++earned;
        EXPECT_GT(r.amount, 0);
    };
    ad->LoadAd({});
    Frames(1);
    ad->Show();
    Frames(60);  // 1 s of the 3
    EXPECT_NEAR(ad->Remaining(sdk->Now()), 2.0, 0.05);
    // Two seconds are still left, so the tap is ignored: the ad stays up and no reward is given.
    TapClose();  // not yet
    Frames(1);
    EXPECT_TRUE(ad->IsShowing());
    EXPECT_EQ(earned, 0);
    // With the 61 frames since the ad was shown this makes 186, about 3.1 s, just past the
    // countdown.
    Frames(125);
    EXPECT_EQ(earned, 1);
    EXPECT_TRUE(ad->Closable(sdk->Now()));
    TapClose();
    Frames(1);
    EXPECT_FALSE(ad->IsShowing());
    // The reward was given when the countdown ended, before the close; closing does not give it a
    // second time.
    EXPECT_EQ(earned, 1);
}

TEST_F(AdsSdkTest, DestroyedAdsRaiseNothing) {
    Serve(0.5);
    auto ad = std::make_shared<InterstitialAd>(*sdk, "i");
    bool any = false;
    ad->OnAdLoaded = [&] { any = true; };
    ad->LoadAd({});
    // Destroyed while the load is still waiting for its 0.5 s, so the answer comes due for an ad
    // that must no longer report it.
    ad->Destroy();
    Frames(60);
    EXPECT_FALSE(any);
    // Destruction is final: a new load and show on the same object neither raise the loaded event
    // nor take the screen.
    ad->LoadAd({});
    ad->Show();
    Frames(60);
    EXPECT_FALSE(any);
    EXPECT_EQ(sdk->Showing(), nullptr);
}

TEST_F(AdsSdkTest, BannerSizesAndPlacesOnTheScreen) {
    Frames(1);  // the screen size comes from the interface: 1920 x 1080, density 2
    ASSERT_FLOAT_EQ(sdk->Density(), 2.0f);
    struct Case {
        AdSize size;
        AdPosition position;
        PixelRect rect;
    } cases[] = {
        {AdSize::Banner(), AdPosition::Top, {640, 0, 640, 100}},
        {AdSize::MediumRectangle(), AdPosition::BottomLeft, {0, 580, 600, 500}},
        {AdSize::FullBanner(), AdPosition::BottomRight, {984, 960, 936, 120}},
        {AdSize::Banner(), AdPosition::Bottom, {640, 980, 640, 100}},
    };
    // Sizes are in density-independent units, two pixels each here. The banner's 640 pixels are
    // centred at (1920 - 640) / 2 = 640, the rectangle's top is 1080 - 500 = 580, and the full
    // banner's left edge is 1920 - 936 = 984.
    for (const Case& c : cases) {
        const PixelRect r = sdk->BannerRect(c.size, c.position);
        EXPECT_FLOAT_EQ(r.x, c.rect.x);
        EXPECT_FLOAT_EQ(r.y, c.rect.y);
        EXPECT_FLOAT_EQ(r.w, c.rect.w);
        EXPECT_FLOAT_EQ(r.h, c.rect.h);
    }
    // Adaptive: the whole width (960 dp) and 15% of the shorter side (540 dp) = 81 dp.
    const AdSize adaptive =
        sdk->AnchoredAdaptiveBannerSize(ScreenOrientation::Current, MobileAds::kFullWidth);
    EXPECT_EQ(adaptive.width, 960);
    EXPECT_EQ(adaptive.height, 81);
    // Portrait on this screen reads the longer side: 144 dp, capped at 90.
    EXPECT_EQ(sdk->AnchoredAdaptiveBannerSize(ScreenOrientation::Portrait, 320).height, 90);
    const AdSize smart = sdk->SmartBannerSize();
    EXPECT_EQ(smart.width, 960);
    EXPECT_EQ(smart.height, 50);  // 540 dp high
    // 50 units are 100 pixels, so the banner starts at 1080 - 100 = 980 and, being as wide as the
    // screen, at x = 0.
    const PixelRect s = sdk->BannerRect(smart, AdPosition::Bottom);
    EXPECT_FLOAT_EQ(s.x, 0);
    EXPECT_FLOAT_EQ(s.y, 980);
}

TEST_F(AdsSdkTest, InitializationCallbackRunsInTheNextStep) {
    int calls = 0;
    // A status that is not ready would add 100, so a total of exactly 1 means one call with a
    // ready status.
    sdk->Initialize([&](const InitializationStatus& s) { calls += s.ready ? 1 : 100; });
    // The SDK counts as initialised as soon as the call returns, although the callback waits for
    // the next step.
    EXPECT_TRUE(sdk->Initialized());
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
}

}  // namespace

TEST_F(AdsSdkTest, BannersAlongOneEdgeStackInsteadOfCoveringEachOther) {
    Serve(0.0);
    Frames(1);  // 1920 x 1080, density 2
    auto small = std::make_shared<BannerView>(*sdk, "s", AdSize::Banner(), AdPosition::Top);
    auto wide = std::make_shared<BannerView>(*sdk, "w", AdSize{960, 81}, AdPosition::Top);
    auto left =
        std::make_shared<BannerView>(*sdk, "l", AdSize::MediumRectangle(), AdPosition::BottomLeft);
    auto bottom = std::make_shared<BannerView>(*sdk, "b", AdSize::FullBanner(), AdPosition::Bottom);
    // Loaded in the order they were made, so on each edge the small banner and the rectangle come
    // before the banner that has to make room.
    for (auto* b : {small.get(), wide.get(), left.get(), bottom.get()}) b->LoadAd(AdRequest{});
    Frames(2);
    struct Case {
        const char* what;
        bool earlierShown;
        PixelRect wideAt, bottomAt;
    } cases[] = {
        // The full-width banner goes below the small one; the bottom one above the rectangle.
        {"earlier banners shown", true, {0, 100, 1920, 162}, {492, 460, 936, 120}},
        {"each alone on its edge", false, {0, 0, 1920, 162}, {492, 960, 936, 120}},
    };
    // The wide banner starts below the small one's 100 pixels. At the bottom, the rectangle spans
    // x from 0 to 600 and the centred banner starts at 492, so they would overlap; it moves up to
    // 1080 - 500 - 120 = 460. Hidden banners take no room, which brings the tops back to 0 and
    // 960.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto* b : {small.get(), left.get()}) c.earlierShown ? b->Show() : b->Hide();
        const PixelRect w = wide->ScreenRect(), b = bottom->ScreenRect();
        EXPECT_FLOAT_EQ(w.y, c.wideAt.y);
        EXPECT_FLOAT_EQ(w.h, c.wideAt.h);
        EXPECT_FLOAT_EQ(b.x, c.bottomAt.x);
        EXPECT_FLOAT_EQ(b.y, c.bottomAt.y);
    }
    // Shown again after the later banners, the earlier ones still get their own places at the
    // edge: the stacking does not follow the order of Show calls.
    small->Show();
    left->Show();
    EXPECT_FLOAT_EQ(small->ScreenRect().y, 0);
    EXPECT_FLOAT_EQ(left->ScreenRect().y, 580);  // first on its edge: where it asked to be
}
