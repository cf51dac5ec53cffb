/*
 * Moves an ad through its load states while it stays registered with the SDK from construction to
 * destruction. LoadAd only notes a due time; the SDK's frame step later calls AnswerLoad, which
 * settles the load.
 */
#include "platform/ads/AdBase.h"

#include "platform/ads/MobileAds.h"

namespace Engine {

AdBase::AdBase(MobileAds& sdk, std::string adUnitId) : sdk_(&sdk), adUnitId_(std::move(adUnitId)) {
    sdk_->Register(*this);
}

AdBase::~AdBase() {
    if (sdk_) sdk_->Unregister(*this);
}

void AdBase::LoadAd(const AdRequest& request) {
    if (!sdk_ || state_ == State::Destroyed || state_ == State::Loading || state_ == State::Shown)
        return;
    request_ = request;
    state_ = State::Loading;
    loadDue_ = sdk_->Now() + sdk_->Serving().latency;
}

void AdBase::Destroy() {
    state_ = State::Destroyed;
    OnAdLoaded = nullptr;
    OnAdFailedToLoad = nullptr;
}

bool AdBase::AnswerLoad(double now) {
    if (!sdk_ || state_ != State::Loading || now + 1e-9 < loadDue_) return false;
    AdError error;
    if (sdk_->DecideFill(error)) {
        // The state changes before the handler runs, so a handler may call LoadAd again.
        state_ = State::Loaded;
        creative_ = sdk_->NextCreative();
        if (OnAdLoaded) OnAdLoaded();
    } else {
        state_ = State::Failed;
        if (OnAdFailedToLoad) OnAdFailedToLoad(error);
    }
    return true;
}

}  // namespace Engine
