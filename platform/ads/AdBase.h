// What every ad of the offline SDK shares: its ad unit, its load state machine and the
// load events. A load is answered after the SDK's latency (unscaled time) with an ad or a
// load error, decided by the SDK's fill rate and failure injection; the answer arrives on the
// main thread, in the SDK's frame step, never inside the call that asked for it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/AdTypes.h"

namespace Engine {

class MobileAds;

class AdBase : public std::enable_shared_from_this<AdBase> {
public:
    /// Where an ad is in its life.
    enum class State { Idle, Loading, Loaded, Failed, Shown, Destroyed };

    AdBase(MobileAds& sdk, std::string adUnitId);
    virtual ~AdBase();
    AdBase(const AdBase&) = delete;
    AdBase& operator=(const AdBase&) = delete;

    const std::string& AdUnitId() const { return adUnitId_; }
    State GetState() const { return state_; }
    bool IsLoaded() const { return state_ == State::Loaded; }
    /// Asks for a creative. Ignored while a load is under way or after Destroy; a loaded ad
    /// that loads again is replaced by the new answer.
    void LoadAd(const AdRequest& request);
    /// Releases the ad: it shows nothing more and raises no more events.
    virtual void Destroy();
    /// Number of the creative served (0 before the first fill); the SDK cycles its designs.
    int Creative() const { return creative_; }

    /// Load events, raised on the main thread.
    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;

protected:
    friend class MobileAds;
    /// The SDK's frame step: answers a load that is due. Returns true when it did.
    bool AnswerLoad(double now);
    MobileAds* Sdk() const { return sdk_; }
    void SetState(State s) { state_ = s; }

private:
    MobileAds* sdk_;
    std::string adUnitId_;
    State state_ = State::Idle;
    double loadDue_ = 0.0;
    int creative_ = 0;
    AdRequest request_;
};

}  // namespace Engine
