// The app's settings: values under the keys that modules declare in the settings schema (page
// addresses, ad unit identifiers, the ads service's timings). Defaults live in
// assets/settings.json; a file given with --settings overrides any of them.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Engine {

class Settings {
public:
    /// The value of a setting by its key, or null for a key that is undeclared or unset.
    const std::string* Find(std::string_view key) const;
    /// The value of a Number setting, or `fallback` when it is absent.
    double Number(std::string_view key, double fallback = 0.0) const;
    /// Sets a declared key after checking the value; false with `error` otherwise.
    bool Set(std::string_view key, const std::string& value, std::string& error);

    /// Reads settings from `file`; every declared key must end up with a value. False with
    /// `error` naming the file and the key on any problem.
    bool LoadDefaults(const std::string& file, std::string& error);
    /// Replaces the settings named in `file`; unknown keys and bad values are errors, and a bad
    /// file changes nothing.
    bool ApplyOverrides(const std::string& file, std::string& error);

    /// The defaults file: settings.json in the asset folder.
    static std::string DefaultsFile();
    /// Defaults, then the overrides of `overrideFile` when it is not empty.
    static bool Load(const std::string& overrideFile, Settings& out, std::string& error);

private:
    bool Apply(const std::string& file, bool requireAll, std::string& error);

    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace Engine
