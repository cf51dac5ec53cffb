// The offline ads SDK. It serves house creatives that it draws itself, each marked as an
// advertisement, so the game's advertising runs without a network: loads are answered after
// a configurable latency in unscaled time, with a configurable fill rate and injected
// failures. Every event arrives on the main thread: load, show and close events at the start
// of a frame (before the frame steps), the earned reward at the end of the frame in which the
// countdown ends. Headless, the same state machine runs and nothing is drawn.
//
//   MobileAds* sdk = MobileAds::Find(world);
//   sdk->Initialize([](const InitializationStatus&) {});
//   auto banner = std::make_shared<BannerView>(*sdk, "unit", AdSize::Banner(), AdPosition::Top);
//   banner->LoadAd(AdRequest{});
//
// Sizes are in density-independent points (dp); Density() pixels make one dp. Banners are
// drawn in their rectangles, a full-screen ad over everything with its close button at the
// top right; while a full-screen ad shows, the interface below takes no pointers.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ads/AdTypes.h"
#include "platform/core/Random.h"
#include "platform/core/Subsystem.h"
#include "platform/render/Overlay2D.h"

namespace Engine {

class AdBase;
class BannerView;
class FullScreenAd;
class UiSystem;

/// How the offline SDK answers; defaults in place.
struct AdServing {
    double latency = 1.0;          // seconds of unscaled time from a load to its answer
    double fillRate = 1.0;         // share of loads (0..1) that get a creative; others: no fill
    int failLoads = -1;            // an AdError code every load fails with; -1 none
    bool failShows = false;        // every full-screen show fails with OnAdFailedToShow
    double rewardedSeconds = 5.0;  // length of a rewarded ad's countdown, unscaled
    uint64_t seed = 1;             // of the fill draws
};

class MobileAds final : public Subsystem {
public:
    explicit MobileAds(AdServing serving = {});
    ~MobileAds() override;

    /// The SDK installed in a world, or null.
    static MobileAds* Find(const World& world);

    void SetServing(const AdServing& serving);
    const AdServing& Serving() const { return serving_; }

    /// The options of every later request.
    void SetRequestConfiguration(RequestConfiguration configuration) {
        configuration_ = std::move(configuration);
    }
    const RequestConfiguration& GetRequestConfiguration() const { return configuration_; }
    /// Starts the SDK; `done` runs in the next frame step. A second call only runs `done`.
    void Initialize(std::function<void(const InitializationStatus&)> done);
    bool Initialized() const { return initialized_; }

    // ---- sizes and places ----
    /// Screen size in pixels (the interface's, else 1920 x 1080).
    Vec2 ScreenPixels() const { return screen_; }
    /// Pixels per dp: the shorter screen side over 540, at least 1.
    float Density() const;
    /// The anchored adaptive banner size for an orientation at a width in dp
    /// (`kFullWidth` for the whole screen): that width, and 15% of the shorter screen side
    /// (the longer one in portrait) within 50..90 dp.
    static constexpr int kFullWidth = -1;
    AdSize AnchoredAdaptiveBannerSize(ScreenOrientation orientation, int widthDp) const;
    /// The smart banner: full screen width, 32, 50 or 90 dp high by screen height.
    AdSize SmartBannerSize() const;
    /// A banner's rectangle on the screen, in pixels, alone at its position.
    PixelRect BannerRect(const AdSize& size, AdPosition position) const;
    /// Where a visible banner sits among the others: banners along the top edge that would
    /// overlap an earlier visible one (in creation order) sit below it, those along the
    /// bottom edge above it, so no banner covers another. Pixels.
    PixelRect PlacedRect(const BannerView& banner) const;
    /// The close button of the full-screen ad, in pixels.
    PixelRect CloseButtonRect() const;

    // ---- what is on the screen ----
    /// The full-screen ad covering the screen, or null.
    FullScreenAd* Showing() const { return showing_.get(); }
    /// Banners visible now, in creation order.
    std::vector<const BannerView*> VisibleBanners() const;
    /// Unscaled time of the SDK's clock.
    double Now() const { return now_; }

    void FrameBegin(World& world) override;
    void Present(World& world) override;
    void FrameEnd(World& world) override;

    // ---- used by the ads ----
    void Register(AdBase& ad);
    void Unregister(AdBase& ad);
    /// Runs `event` on the main thread in the next frame step.
    void Post(std::function<void()> event);
    /// Draws a load's answer: a creative number, or an error.
    bool DecideFill(AdError& error);
    /// A full-screen ad asks for the screen; false when another holds it.
    bool TakeScreen(FullScreenAd& ad);
    void ReleaseScreen(const FullScreenAd& ad);
    int NextCreative() { return ++creatives_; }

private:
    void DrawBanner(UiSystem& ui, Overlay2D& overlay, const BannerView& banner);
    void DrawFullScreen(UiSystem& ui, Overlay2D& overlay, const FullScreenAd& ad);

    AdServing serving_;
    RequestConfiguration configuration_;
    Random random_;
    bool initialized_ = false;
    double now_ = 0.0;
    Vec2 screen_{1920, 1080};
    std::vector<AdBase*> ads_;                // live ads, in creation order
    std::vector<std::weak_ptr<AdBase>> due_;  // scratch of the frame step, kept to reuse
    std::vector<std::function<void()>> posted_, running_;
    std::shared_ptr<FullScreenAd> showing_;  // kept alive while on the screen
    bool closePressed_ = false;
    int creatives_ = 0;
    World* world_ = nullptr;
};

}  // namespace Engine
