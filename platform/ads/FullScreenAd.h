// A full-screen ad of the offline SDK (interstitial or rewarded). Once loaded it can be shown
// once: it covers the screen, keeps the game's interface from taking pointers, and closes
// with its close button. Its events (opening, failed to show, closed) arrive on the main
// thread in the SDK's frame step.
#pragma once

#include "platform/ads/AdBase.h"

namespace Engine {

class FullScreenAd : public AdBase {
public:
    using AdBase::AdBase;

    /// Shows the loaded ad. An ad that has not loaded, was shown before, or comes while
    /// another full-screen ad covers the screen raises OnAdFailedToShow instead.
    void Show();
    /// On the screen now.
    bool IsShowing() const;
    /// The close button may be pressed (a rewarded ad only after its countdown).
    virtual bool Closable(double now) const;
    /// Unscaled time at which it went on the screen.
    double ShownAt() const { return shownAt_; }
    void Destroy() override;

    std::function<void()> OnAdOpening;
    std::function<void(const AdError&)> OnAdFailedToShow;
    std::function<void()> OnAdClosed;

protected:
    friend class MobileAds;
    /// The SDK's frame step while it is on the screen.
    virtual void Tick(double now) { (void)now; }
    /// The close button was pressed.
    void Close();

private:
    double shownAt_ = 0.0;
};

}  // namespace Engine
