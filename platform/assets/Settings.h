// The app's settings: the page addresses the main menu opens and the ad unit identifiers the
// advertising start-up hands to the facade. Defaults live in assets/settings.json; a file
// given with --settings overrides any of them.
#pragma once

#include <string>
#include <string_view>

namespace Engine {

struct Settings {
    // Pages opened from the main menu (web or store addresses).
    std::string developerPage;      // the maker's developer page in the app store
    std::string gamePage;           // this game's own store page, for rating it
    std::string privacyPolicyPage;  // the privacy policy
    std::string otherGamePage;      // the store page of another game of the same maker

    // Ad unit identifiers, under the names of the advertising start-up's fields.
    std::string myAdBannerID;          // small and adaptive banners
    std::string myAdAdaptiveBannerID;  // smart banner
    std::string myAdRectBannerID;      // rectangle and small rectangle banners
    std::string myAdIntersID;          // interstitial
    std::string myAdRewardedID;        // rewarded video

    /// The value of a setting by its key (the field name), or null for an unknown key.
    const std::string* Find(std::string_view key) const;

    /// Reads every setting from `file`; each key must be present. False with `error` naming
    /// the file and the key on any problem.
    bool LoadDefaults(const std::string& file, std::string& error);
    /// Replaces the settings named in `file`; unknown keys and bad values are errors.
    bool ApplyOverrides(const std::string& file, std::string& error);

    /// The defaults file: settings.json in the asset folder.
    static std::string DefaultsFile();
    /// Defaults, then the overrides of `overrideFile` when it is not empty.
    static bool Load(const std::string& overrideFile, Settings& out, std::string& error);
};

}  // namespace Engine
