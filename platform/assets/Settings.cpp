/*
 * Fills a map of settings from JSON files, letting in only declared keys whose values pass the
 * schema's check. Load starts from the defaults, puts the override file on top and hands the
 * result out only when both succeed. Values are kept as text whatever their kind, and Number
 * converts them at each call. Keys must be declared before a file is read or Set is called, or
 * they are refused as unknown.
 */
#include "platform/assets/Settings.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/assets/SettingsFile.h"
#include "platform/assets/SettingsSchema.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"

namespace Engine {

using Json = nlohmann::json;

namespace {

bool ReadObject(const std::string& file, Json& doc, std::string& error) {
    if (!ReadSettingsFile(file, doc, error)) return false;
    if (!doc.is_object()) {
        error = "settings file \"" + file + "\" must hold a JSON object of settings";
        return false;
    }
    return true;
}

// The text a JSON value gives a setting of `key`'s kind: strings as they are, numbers for
// number keys only. False with `why` for any other value.
bool ValueText(const SettingKey& key, const Json& v, std::string& out, std::string& why) {
    if (key.kind == SettingKind::Number || key.kind == SettingKind::WholeNumber) {
        if (!v.is_number()) {
            why = "must be a number";
            return false;
        }
        // Numbers become text because Check and values_ work on text; values from files and from
        // Set thus pass the same test.
        out = Log::Concat(v.get<double>());
        return true;
    }
    if (!v.is_string()) {
        why = "must be a string";
        return false;
    }
    out = v.get<std::string>();
    return true;
}

}  // namespace

const std::string* Settings::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

// The fallback covers only a key without a value. Text that does not start with a number, such as
// an identifier's, gives 0 from strtod.
double Settings::Number(std::string_view key, double fallback) const {
    const std::string* v = Find(key);
    return v ? std::strtod(v->c_str(), nullptr) : fallback;
}

bool Settings::Set(std::string_view key, const std::string& value, std::string& error) {
    const SettingKey* k = SettingsSchema::Find(key);
    if (!k) {
        error = Log::Concat("unknown setting \"", key, "\"");
        return false;
    }
    std::string why;
    if (!SettingsSchema::Check(*k, value, why)) {
        error = Log::Concat("setting \"", key, "\" ", why);
        return false;
    }
    values_[k->name] = value;
    return true;
}

// Each value is stored as soon as it passes, so a failure halfway leaves the earlier entries
// changed. ApplyOverrides and Load therefore run this on an object they can throw away.
bool Settings::Apply(const std::string& file, bool requireAll, std::string& error) {
    Json doc;
    if (!ReadObject(file, doc, error)) return false;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const SettingKey* key = SettingsSchema::Find(it.key());
        if (!key) {
            error = "settings file \"" + file + "\": unknown key \"" + it.key() + "\"";
            return false;
        }
        std::string value, why;
        // The check runs only if the text could be taken, so `why` comes from whichever step
        // failed.
        if (!ValueText(*key, *it, value, why) || !SettingsSchema::Check(*key, value, why)) {
            error = "settings file \"" + file + "\": \"" + it.key() + "\" " + why;
            return false;
        }
        values_[key->name] = value;
    }
    // This looks at the whole map, not just at this file, so a value set earlier also satisfies
    // it.
    if (requireAll)
        for (const SettingKey& k : SettingsSchema::Keys())
            if (!Find(k.name)) {
                error = "settings file \"" + file + "\": \"" + k.name + "\" (" + k.meaning +
                        ") is missing";
                return false;
            }
    return true;
}

bool Settings::LoadDefaults(const std::string& file, std::string& error) {
    return Apply(file, true, error);
}

bool Settings::ApplyOverrides(const std::string& file, std::string& error) {
    // Apply to a copy: a bad file changes nothing.
    Settings copy = *this;
    if (!copy.Apply(file, false, error)) return false;
    *this = std::move(copy);
    return true;
}

std::string Settings::DefaultsFile() {
    return AssetRegistry::FileFor("settings.json");
}

// Defaults must come first, since a later value replaces an earlier one under the same key. On
// failure `out` is left as it was.
bool Settings::Load(const std::string& overrideFile, Settings& out, std::string& error) {
    Settings s;
    if (!s.LoadDefaults(DefaultsFile(), error)) return false;
    if (!overrideFile.empty() && !s.ApplyOverrides(overrideFile, error)) return false;
    out = std::move(s);
    return true;
}

}  // namespace Engine
