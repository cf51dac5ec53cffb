#include "platform/ads/FullScreenAd.h"

#include "platform/ads/MobileAds.h"

namespace Engine {

namespace {
// Raises a show failure in the next frame step, if the ad is still there then.
void PostShowFailure(MobileAds& sdk, const std::weak_ptr<AdBase>& self, AdError error) {
    sdk.Post([self, error] {
        if (auto ad = std::static_pointer_cast<FullScreenAd>(self.lock()))
            if (ad->OnAdFailedToShow) ad->OnAdFailedToShow(error);
    });
}
}  // namespace

void FullScreenAd::Show() {
    if (!Sdk() || GetState() == State::Destroyed) return;
    MobileAds& sdk = *Sdk();
    const std::weak_ptr<AdBase> self = weak_from_this();
    if (GetState() == State::Shown)
        return PostShowFailure(sdk, self,
                               {AdError::AlreadyShown, "The ad has already been shown."});
    if (GetState() != State::Loaded)
        return PostShowFailure(sdk, self, {AdError::NotReady, "The ad has not loaded."});
    if (sdk.Serving().failShows)
        return PostShowFailure(sdk, self, {AdError::ShowFailed, "Injected show failure."});
    if (!sdk.TakeScreen(*this))
        return PostShowFailure(sdk, self,
                               {AdError::ShowFailed, "Another full-screen ad is showing."});
    SetState(State::Shown);
    shownAt_ = sdk.Now();
    sdk.Post([self] {
        if (auto ad = std::static_pointer_cast<FullScreenAd>(self.lock()))
            if (ad->OnAdOpening) ad->OnAdOpening();
    });
}

bool FullScreenAd::IsShowing() const {
    return Sdk() && Sdk()->Showing() == this;
}

bool FullScreenAd::Closable(double) const {
    return IsShowing();
}

void FullScreenAd::Close() {
    if (!IsShowing()) return;
    // The closed event runs after the screen is given back; the ad stays alive for it.
    auto self = std::static_pointer_cast<FullScreenAd>(weak_from_this().lock());
    Sdk()->ReleaseScreen(*this);
    if (!self) return;
    if (self->OnAdClosed) self->OnAdClosed();
}

void FullScreenAd::Destroy() {
    if (IsShowing()) Sdk()->ReleaseScreen(*this);  // the closed event does not follow
    OnAdOpening = nullptr;
    OnAdFailedToShow = nullptr;
    OnAdClosed = nullptr;
    AdBase::Destroy();
}

}  // namespace Engine
