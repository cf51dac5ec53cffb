// A banner placement of the offline SDK: a rectangle of a given size at a screen position
// that shows a house creative once loaded. A new banner is visible as soon as it has loaded,
// until Hide; Show makes it visible again (or as soon as it loads).
#pragma once

#include "platform/ads/AdBase.h"
#include "platform/render/Overlay2D.h"

namespace Engine {

class BannerView final : public AdBase {
public:
    BannerView(MobileAds& sdk, std::string adUnitId, AdSize size, AdPosition position);

    void Show() { wantShown_ = true; }
    void Hide() { wantShown_ = false; }
    /// Loaded, asked to show and not destroyed: on the screen now.
    bool IsVisible() const;
    bool WantsShown() const { return wantShown_; }
    const AdSize& Size() const { return size_; }
    AdPosition Position() const { return position_; }
    /// Where it sits on the screen, in pixels.
    PixelRect ScreenRect() const;

private:
    AdSize size_;
    AdPosition position_;
    bool wantShown_ = true;
};

}  // namespace Engine
