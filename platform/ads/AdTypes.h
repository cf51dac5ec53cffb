// Value types of the offline ads SDK: banner sizes and positions, ad requests, the global
// request configuration, load and show errors, and rewards.
#pragma once

#include <string>
#include <vector>

namespace Engine {

/// Size of a banner in density-independent points (dp). The SDK turns dp into screen
/// pixels with its density (MobileAds::Density).
struct AdSize {
    enum class Kind { Fixed, Smart, AnchoredAdaptive };
    int width = 0;   // dp; smart banners span the screen width
    int height = 0;  // dp
    Kind kind = Kind::Fixed;

    static AdSize Banner() { return {320, 50}; }            // the standard banner
    static AdSize MediumRectangle() { return {300, 250}; }  // the rectangle
    static AdSize FullBanner() { return {468, 60}; }        // the wide banner
    bool operator==(const AdSize&) const = default;
};

/// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

/// The screen orientation the adaptive size is asked for.
enum class ScreenOrientation { Current, Portrait, Landscape };

/// One request for an ad. The offline SDK serves its own creatives, so the options only
/// travel along (keywords are shown on the creative).
struct AdRequest {
    std::vector<std::string> keywords;
};

/// Options that apply to every request of the process.
struct RequestConfiguration {
    bool childDirected = false;
    std::vector<std::string> testDeviceIds;
};

/// Why a load or a show failed.
struct AdError {
    enum Code {
        InternalError = 0,
        InvalidRequest = 1,
        NetworkError = 2,
        NoFill = 3,
        AlreadyShown = 4,
        NotReady = 5,
        ShowFailed = 6
    };
    int code = InternalError;
    std::string message;
    /// "Code N: message", the text form handlers log.
    std::string ToString() const;
};

/// What a rewarded ad pays when watched to the end.
struct Reward {
    std::string type;
    double amount = 0;
};

/// Whether the SDK is ready, handed to the initialisation callback.
struct InitializationStatus {
    bool ready = false;
};

}  // namespace Engine
