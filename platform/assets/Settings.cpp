#include "platform/assets/Settings.h"

#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/assets/SettingsFile.h"
#include "platform/core/AssetRegistry.h"

namespace Engine {

using Json = nlohmann::json;

namespace {

enum class Kind { Page, AdUnit };

struct Key {
    const char* name;
    std::string Settings::*member;
    Kind kind;
};

constexpr Key kKeys[] = {
    {"developerPage", &Settings::developerPage, Kind::Page},
    {"gamePage", &Settings::gamePage, Kind::Page},
    {"privacyPolicyPage", &Settings::privacyPolicyPage, Kind::Page},
    {"otherGamePage", &Settings::otherGamePage, Kind::Page},
    {"myAdBannerID", &Settings::myAdBannerID, Kind::AdUnit},
    {"myAdAdaptiveBannerID", &Settings::myAdAdaptiveBannerID, Kind::AdUnit},
    {"myAdRectBannerID", &Settings::myAdRectBannerID, Kind::AdUnit},
    {"myAdIntersID", &Settings::myAdIntersID, Kind::AdUnit},
    {"myAdRewardedID", &Settings::myAdRewardedID, Kind::AdUnit},
};

bool Printable(const std::string& s) {
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

// Page addresses go to the system's link opener: only web and store links, no spaces or
// control characters that could change what it runs.
bool ValidPage(const std::string& s) {
    auto starts = [&](const char* p) { return s.rfind(p, 0) == 0 && s.size() > std::strlen(p); };
    return Printable(s) && (starts("https://") || starts("http://") || starts("market://"));
}

bool ValidAdUnit(const std::string& s) {
    return !s.empty() && s.size() <= 256 && Printable(s);
}

bool ReadObject(const std::string& file, Json& doc, std::string& error) {
    if (!ReadSettingsFile(file, doc, error)) return false;
    if (!doc.is_object()) {
        error = "settings file \"" + file + "\" must hold a JSON object of settings";
        return false;
    }
    return true;
}

bool Apply(const std::string& file, Settings& s, bool requireAll, std::string& error) {
    Json doc;
    if (!ReadObject(file, doc, error)) return false;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const Key* key = nullptr;
        for (const Key& k : kKeys)
            if (it.key() == k.name) key = &k;
        if (!key) {
            error = "settings file \"" + file + "\": unknown key \"" + it.key() + "\"";
            return false;
        }
        if (!it->is_string()) {
            error = "settings file \"" + file + "\": \"" + it.key() + "\" must be a string";
            return false;
        }
        const std::string value = it->get<std::string>();
        if (key->kind == Kind::Page && !ValidPage(value)) {
            error = "settings file \"" + file + "\": \"" + it.key() +
                    "\" must be an https://, http:// or market:// address without spaces";
            return false;
        }
        if (key->kind == Kind::AdUnit && !ValidAdUnit(value)) {
            error = "settings file \"" + file + "\": \"" + it.key() +
                    "\" must be a non-empty identifier without spaces";
            return false;
        }
        s.*(key->member) = value;
    }
    if (requireAll)
        for (const Key& k : kKeys)
            if (!doc.contains(k.name)) {
                error = "settings file \"" + file + "\": \"" + k.name + "\" is missing";
                return false;
            }
    return true;
}

}  // namespace

const std::string* Settings::Find(std::string_view key) const {
    for (const Key& k : kKeys)
        if (key == k.name) return &(this->*(k.member));
    return nullptr;
}

bool Settings::LoadDefaults(const std::string& file, std::string& error) {
    return Apply(file, *this, true, error);
}

bool Settings::ApplyOverrides(const std::string& file, std::string& error) {
    // Apply to a copy: a bad file changes nothing.
    Settings copy = *this;
    if (!Apply(file, copy, false, error)) return false;
    *this = std::move(copy);
    return true;
}

std::string Settings::DefaultsFile() {
    return AssetRegistry::FileFor("settings.json");
}

bool Settings::Load(const std::string& overrideFile, Settings& out, std::string& error) {
    Settings s;
    if (!s.LoadDefaults(DefaultsFile(), error)) return false;
    if (!overrideFile.empty() && !s.ApplyOverrides(overrideFile, error)) return false;
    out = std::move(s);
    return true;
}

}  // namespace Engine
