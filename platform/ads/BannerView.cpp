/*
 * Keeps a banner's size, position and wish to be shown, and leaves its rectangle to the SDK,
 * because that depends on the other visible banners.
 */
#include "platform/ads/BannerView.h"

#include "platform/ads/MobileAds.h"

namespace Engine {

BannerView::BannerView(MobileAds& sdk, std::string adUnitId, AdSize size, AdPosition position)
    : AdBase(sdk, std::move(adUnitId)), size_(size), position_(position) {}

bool BannerView::IsVisible() const {
    return wantShown_ && GetState() == State::Loaded;
}

PixelRect BannerView::ScreenRect() const {
    return Sdk() ? Sdk()->PlacedRect(*this) : PixelRect{};
}

}  // namespace Engine
