/*
 * Runs the ads in step with the frame. FrameBegin runs the queued events, then answers due loads,
 * then handles the close button; Present draws the visible banners and the full-screen ad;
 * FrameEnd ticks the full-screen ad. The list of ads holds raw pointers and owns nothing: only the
 * ad on the screen is kept alive here. Time and screen size are copied at the start of the frame,
 * and the sizes and rectangles are worked out from that copy.
 */
#include "platform/ads/MobileAds.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/BannerView.h"
#include "platform/ads/FullScreenAd.h"
#include "platform/ads/RewardedAd.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/ui/UiSystem.h"

namespace Engine {

namespace {
// The house creatives: background and accent colours, cycled by creative number.
struct Design {
    Color background, accent;
    const char* line;
};
constexpr Design kDesigns[] = {
    {{0.10f, 0.32f, 0.55f, 1}, {1.00f, 0.78f, 0.20f, 1}, "Build more with Sitework"},
    {{0.45f, 0.18f, 0.12f, 1}, {0.95f, 0.95f, 0.90f, 1}, "Heavy machines, light work"},
    {{0.12f, 0.40f, 0.22f, 1}, {0.98f, 0.86f, 0.30f, 1}, "New sites every week"},
};
const Design& DesignOf(int creative) {
    const int n = static_cast<int>(std::size(kDesigns));
    // Creative numbers start at 1, so 1, 2 and 3 give designs 0, 1 and 2, and 4 wraps to 0. The
    // added n keeps the index in range for 0, an ad not yet filled: (-1 % 3 + 3) % 3 is 2.
    return kDesigns[((creative - 1) % n + n) % n];
}
bool Inside(const PixelRect& r, const Vec2& p) {
    // The left and top edges belong to the rectangle, the right and bottom ones do not.
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}
}  // namespace

MobileAds::MobileAds(AdServing serving) : serving_(serving), random_(serving.seed) {}

MobileAds::~MobileAds() {
    // Ads still held elsewhere must not call back into a freed SDK.
    showing_.reset();
    // With the pointer null, Show on a full-screen ad returns at once and IsShowing is false.
    for (AdBase* ad : ads_) ad->sdk_ = nullptr;
}

MobileAds* MobileAds::Find(const World& world) {
    return world.GetSubsystem<MobileAds>();
}

void MobileAds::SetServing(const AdServing& serving) {
    serving_ = serving;
    serving_.fillRate = std::clamp(serving_.fillRate, 0.0, 1.0);
    serving_.latency = std::max(0.0, serving_.latency);
    serving_.rewardedSeconds = std::max(0.0, serving_.rewardedSeconds);
    // Seeding again restarts the fill draws, so the same seed and the same order of loads repeat
    // the same answers.
    random_.Seed(serving.seed);
}

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> done) {
    initialized_ = true;
    // Posted rather than called, so `done` never runs inside the caller's own Initialize call.
    if (done) Post([done = std::move(done)] { done(InitializationStatus{true}); });
}

float MobileAds::Density() const {
    // 1920 x 1080 gives 1080 / 540 = 2 pixels per dp; 800 x 480 would give 0.89 and is held at 1.
    return std::max(1.0f, std::min(screen_.x, screen_.y) / 540.0f);
}

AdSize MobileAds::AnchoredAdaptiveBannerSize(ScreenOrientation orientation, int widthDp) const {
    const float d = Density();
    const float w = screen_.x / d, h = screen_.y / d;
    // The screen's shape decides unless the caller names an orientation; a square screen counts as
    // landscape.
    bool portrait = h > w;
    if (orientation == ScreenOrientation::Portrait) portrait = true;
    if (orientation == ScreenOrientation::Landscape) portrait = false;
    const int width = widthDp == kFullWidth ? static_cast<int>(std::floor(w)) : widthDp;
    // At 1920 x 1080 the screen is 960 x 540 dp: landscape gives 540 * 0.15 = 81 dp, portrait
    // gives 960 * 0.15 = 144, cut to 90.
    const float side = portrait ? std::max(w, h) : std::min(w, h);
    const int height = std::clamp(static_cast<int>(std::lround(side * 0.15f)), 50, 90);
    return {width, height, AdSize::Kind::AnchoredAdaptive};
}

AdSize MobileAds::SmartBannerSize() const {
    const float d = Density();
    const float h = screen_.y / d;
    // A screen 1080 pixels high at density 2 is 540 dp high and gets the 50 dp banner.
    const int height = h <= 400 ? 32 : h <= 720 ? 50 : 90;
    return {static_cast<int>(std::floor(screen_.x / d)), height, AdSize::Kind::Smart};
}

PixelRect MobileAds::BannerRect(const AdSize& size, AdPosition position) const {
    const float d = Density();
    // The width is held to the screen so that centring or right alignment never gives a negative
    // x.
    const float w = std::min(size.width * d, screen_.x), h = size.height * d;
    // Starts at the top left, so each case sets only the coordinates that differ.
    PixelRect r{0, 0, w, h};
    switch (position) {
        case AdPosition::Top:
            r.x = (screen_.x - w) / 2;
            break;
        case AdPosition::Bottom:
            r.x = (screen_.x - w) / 2, r.y = screen_.y - h;
            break;
        case AdPosition::TopLeft:
            break;
        case AdPosition::TopRight:
            r.x = screen_.x - w;
            break;
        case AdPosition::BottomLeft:
            r.y = screen_.y - h;
            break;
        case AdPosition::BottomRight:
            r.x = screen_.x - w, r.y = screen_.y - h;
            break;
        case AdPosition::Center:
            r.x = (screen_.x - w) / 2, r.y = (screen_.y - h) / 2;
            break;
    }
    return r;
}

namespace {

// Gives -1 for the top edge, 1 for the bottom and 0 for the centre, where banners are not stacked.
int EdgeOf(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
        case AdPosition::TopLeft:
        case AdPosition::TopRight:
            return -1;
        case AdPosition::Bottom:
        case AdPosition::BottomLeft:
        case AdPosition::BottomRight:
            return 1;
        case AdPosition::Center:
            break;
    }
    return 0;
}

// The comparisons are strict, so rectangles that merely touch do not overlap. PlacedRect depends
// on this: it sets banners edge to edge, and counting a touch as overlap would keep its loop
// moving forever.
bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

// Replays the placement of the earlier visible banners on the same edge until it reaches the one
// asked for. Nothing is stored, so hiding a banner lets the later ones move back at the next call.
PixelRect MobileAds::PlacedRect(const BannerView& banner) const {
    const int edge = EdgeOf(banner.Position());
    // The earlier visible banners on the same edge, placed in creation order; a handful at
    // most, so a fixed list does.
    constexpr int kMax = 16;
    PixelRect placed[kMax];
    int count = 0;
    for (const AdBase* ad : ads_) {
        const auto* b = dynamic_cast<const BannerView*>(ad);
        // The banner asked for passes even while hidden, and so gets the place it would take if
        // shown.
        if (!b || (b != &banner && !b->IsVisible())) continue;
        PixelRect r = BannerRect(b->Size(), b->Position());
        if (edge != 0 && EdgeOf(b->Position()) == edge) {
            // Moving off the edge past one banner may meet another: look again until clear.
            for (bool moved = true; moved;) {
                moved = false;
                for (int i = 0; i < count; ++i) {
                    if (!Overlap(r, placed[i])) continue;
                    // Each move leads further from the edge, so the search ends. For two centred
                    // 320 x 50 dp banners at density 2 on a screen 1080 pixels high, the second
                    // goes from y 0 to 100 at the top, or from 980 to 880 at the bottom.
                    r.y = edge < 0 ? placed[i].y + placed[i].h : placed[i].y - r.h;
                    moved = true;
                }
            }
            if (count < kMax) placed[count++] = r;
        }
        if (b == &banner) return r;
    }
    // Reached only when the banner is not in the list; it is then placed as if alone.
    return BannerRect(banner.Size(), banner.Position());
}

PixelRect MobileAds::CloseButtonRect() const {
    const float s = 48 * Density();
    // At density 2 on a screen 1920 wide this is a square of 96 pixels at x = 1920 - 96 - 24 =
    // 1800, y = 24.
    return {screen_.x - s - 12 * Density(), 12 * Density(), s, s};
}

std::vector<const BannerView*> MobileAds::VisibleBanners() const {
    std::vector<const BannerView*> out;
    for (const AdBase* ad : ads_)
        if (const auto* b = dynamic_cast<const BannerView*>(ad); b && b->IsVisible())
            out.push_back(b);
    return out;
}

void MobileAds::Register(AdBase& ad) {
    ads_.push_back(&ad);
}

void MobileAds::Unregister(AdBase& ad) {
    std::erase(ads_, &ad);
}

void MobileAds::Post(std::function<void()> event) {
    posted_.push_back(std::move(event));
}

// A forced error, or a fill rate of 1, returns without a random draw and so leaves the sequence
// where it was. At a rate of 0.25 a draw of 0.3 means no fill.
bool MobileAds::DecideFill(AdError& error) {
    if (serving_.failLoads >= 0) {
        error = {serving_.failLoads, "Injected load failure."};
        return false;
    }
    if (serving_.fillRate < 1.0 && random_.Value() >= serving_.fillRate) {
        error = {AdError::NoFill, "No fill."};
        return false;
    }
    return true;
}

bool MobileAds::TakeScreen(FullScreenAd& ad) {
    if (showing_) return false;
    auto held = std::static_pointer_cast<FullScreenAd>(ad.weak_from_this().lock());
    if (!held) return false;  // only ads made with std::make_shared can be shown
    showing_ = std::move(held);
    // Drops a press left over from an earlier ad, whose release could otherwise close this one.
    closePressed_ = false;
    if (world_)
        if (UiSystem* ui = UiSystem::Find(*world_)) ui->SetPointerBlock(true);
    return true;
}

void MobileAds::ReleaseScreen(const FullScreenAd& ad) {
    // Only the ad that holds the screen can give it back. The reset below may delete that ad if
    // this was the last hold, so `ad` must not be used after it.
    if (showing_.get() != &ad) return;
    showing_.reset();
    if (world_)
        if (UiSystem* ui = UiSystem::Find(*world_)) ui->SetPointerBlock(false);
}

void MobileAds::FrameBegin(World& world) {
    // Time and screen size are set before any handler runs, so handlers that call Now or Density
    // get this frame's values.
    world_ = &world;
    now_ = world.GetTime().unscaledTime;
    if (const UiSystem* ui = UiSystem::Find(world)) screen_ = ui->ScreenSize();

    // Events posted since the last frame step, then events they post in turn next time.
    running_.swap(posted_);
    // Post appends to the other vector, so a handler that posts cannot invalidate this loop's
    // iterators.
    for (auto& event : running_) event();
    running_.clear();

    // Loads that are due; their handlers may create, load and destroy ads.
    due_.clear();
    for (AdBase* ad : ads_)
        if (ad->GetState() == AdBase::State::Loading) due_.push_back(ad->weak_from_this());
    // A handler may drop an ad that is due in the same frame: lock then fails and it is skipped.
    // For the others, lock keeps the ad alive through its own handler.
    for (const auto& weak : due_)
        if (auto ad = weak.lock()) ad->AnswerLoad(now_);
    // Ads not held by a shared_ptr answer too (they cannot be shown, but banners can be).
    for (size_t i = 0; i < ads_.size(); ++i)
        if (ads_[i]->weak_from_this().expired()) ads_[i]->AnswerLoad(now_);

    // The close button of the full-screen ad.
    if (showing_) {
        // This copy keeps the ad alive through Close, which empties showing_.
        auto ad = showing_;
        if (const InputService* input = InputService::Find(world)) {
            const PixelRect close = CloseButtonRect();
            for (const PointerEvent& e : input->PointerEvents()) {
                // A press elsewhere clears the flag, so closing takes both a press and a release
                // on the button; sliding onto it does nothing.
                if (e.phase == PointerPhase::Down) closePressed_ = Inside(close, e.position);
                if (e.phase == PointerPhase::Up && closePressed_ && Inside(close, e.position) &&
                    ad->Closable(now_)) {
                    ad->Close();
                    // The ad has left the screen, so the frame's remaining pointer events must not
                    // act on it.
                    break;
                }
            }
        }
    }
}

// The local copy holds the ad during Tick, even if a handler gives the screen back meanwhile.
void MobileAds::FrameEnd(World&) {
    // A rewarded countdown ends after the frame's steps, so what the earned event sets is
    // seen by the next frame's steps.
    if (auto ad = showing_) ad->Tick(now_);
}

void MobileAds::Present(World& world) {
    UiSystem* ui = UiSystem::Find(world);
    // Creatives are drawn only where they are seen: a run without a window draws none.
    if (!ui || !ui->Drawing()) return;
    Overlay2D* overlay = ui->GetOverlay();
    for (const AdBase* ad : ads_)
        if (const auto* b = dynamic_cast<const BannerView*>(ad); b && b->IsVisible())
            DrawBanner(*ui, *overlay, *b);
    // Drawn after the banners so that it covers them.
    if (showing_) DrawFullScreen(*ui, *overlay, *showing_);
}

void MobileAds::DrawBanner(UiSystem& ui, Overlay2D& overlay, const BannerView& banner) {
    const Design& design = DesignOf(banner.Creative());
    const PixelRect r = banner.ScreenRect();
    const float d = Density();
    // The border comes from filling the whole rectangle with the accent and laying a smaller one
    // over it, 2 dp in on each side.
    overlay.DrawQuad(r, design.accent);
    const PixelRect inner{r.x + 2 * d, r.y + 2 * d, r.w - 4 * d, r.h - 4 * d};
    overlay.DrawQuad(inner, design.background);
    // The advertisement badge, top left.
    const PixelRect badge{inner.x, inner.y, 24 * d, 14 * d};
    overlay.DrawQuad(badge, design.accent);
    ui.DrawLabel(badge, "Ad",
                 {static_cast<int>(11 * d), TextAlignment::MiddleCenter, design.background});
    // The text follows the banner's height up to 18 dp: a height of 50 gives 18, a height of 32
    // gives about 11.5.
    const int size = static_cast<int>(std::min(18.0f, banner.Size().height * 0.36f) * d);
    ui.DrawLabel(inner, design.line, {size, TextAlignment::MiddleCenter, design.accent, true});
}

void MobileAds::DrawFullScreen(UiSystem& ui, Overlay2D& overlay, const FullScreenAd& ad) {
    const Design& design = DesignOf(ad.Creative());
    const float d = Density();
    overlay.DrawQuad({0, 0, screen_.x, screen_.y}, {0.02f, 0.02f, 0.03f, 0.96f});
    const PixelRect card{screen_.x * 0.15f, screen_.y * 0.15f, screen_.x * 0.7f, screen_.y * 0.7f};
    overlay.DrawQuad(card, design.background);
    ui.DrawLabel({card.x, card.y + 12 * d, card.w, 30 * d}, "Advertisement",
                 {static_cast<int>(14 * d), TextAlignment::MiddleCenter, design.accent});
    ui.DrawLabel(card, design.line,
                 {static_cast<int>(34 * d), TextAlignment::MiddleCenter, {1, 1, 1, 1}, true});
    const auto* rewarded = dynamic_cast<const RewardedAd*>(&ad);
    if (rewarded) {
        // Shown rounded up: 4.2 s left reads as 5, and 0 does not appear while time remains.
        const double left = rewarded->Remaining(now_);
        const std::string text =
            rewarded->Earned()
                ? std::string("Reward earned")
                : "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
        ui.DrawLabel({card.x, card.y + card.h - 60 * d, card.w, 40 * d}, text,
                     {static_cast<int>(20 * d), TextAlignment::MiddleCenter, design.accent});
        // The countdown bar.
        const double total = std::max(1e-6, serving_.rewardedSeconds);
        // With 5 s in total and 2 s left the bar is 1 - 2 / 5 = 0.6 full. The tiny minimum for the
        // total avoids a division by zero when the countdown has no length.
        const float done = static_cast<float>(1.0 - std::min(1.0, left / total));
        const PixelRect bar{card.x, card.y + card.h - 8 * d, card.w, 8 * d};
        overlay.DrawQuad(bar, {1, 1, 1, 0.25f});
        overlay.DrawQuad({bar.x, bar.y, bar.w * done, bar.h}, design.accent);
    }
    // The same test guards the release in FrameBegin, so the button is drawn only when it can
    // work.
    if (ad.Closable(now_)) {
        const PixelRect c = CloseButtonRect();
        overlay.DrawQuad(c, {0.9f, 0.9f, 0.9f, 1});
        ui.DrawLabel(
            c, "X", {static_cast<int>(28 * d), TextAlignment::MiddleCenter, {0.1f, 0.1f, 0.1f, 1}});
    }
}

}  // namespace Engine
