#include "platform/ads/FullScreenAd.h"

#include "platform/ads/MobileAds.h"

namespace Engine {

namespace {
// Raises a show failure in the next frame step. An ad its holder has dropped in the meantime
// still reports it (the handler is kept from the moment of the show); a destroyed one does not.
void PostShowFailure(MobileAds& sdk, const FullScreenAd& ad, AdError error) {
    sdk.Post([self = ad.weak_from_this(), handler = ad.OnAdFailedToShow, error] {
        if (auto alive = self.lock()) {
            if (alive->GetState() == AdBase::State::Destroyed) return;
            const auto* a = static_cast<const FullScreenAd*>(alive.get());
            if (a->OnAdFailedToShow) a->OnAdFailedToShow(error);
        } else if (handler) {
            handler(error);
        }
    });
}
}  // namespace

void FullScreenAd::Show() {
    if (!Sdk() || GetState() == State::Destroyed) return;
    MobileAds& sdk = *Sdk();
    const std::weak_ptr<AdBase> self = weak_from_this();
    if (GetState() == State::Shown)
        return PostShowFailure(sdk, *this,
                               {AdError::AlreadyShown, "The ad has already been shown."});
    if (GetState() != State::Loaded)
        return PostShowFailure(sdk, *this, {AdError::NotReady, "The ad has not loaded."});
    if (sdk.Serving().failShows)
        return PostShowFailure(sdk, *this, {AdError::ShowFailed, "Injected show failure."});
    if (!sdk.TakeScreen(*this))
        return PostShowFailure(sdk, *this,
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
    // Releasing the screen may drop the last hold on this ad: keep it alive to the end.
    const auto self = weak_from_this().lock();
    if (IsShowing()) Sdk()->ReleaseScreen(*this);  // the closed event does not follow
    OnAdOpening = nullptr;
    OnAdFailedToShow = nullptr;
    OnAdClosed = nullptr;
    AdBase::Destroy();
}

}  // namespace Engine
