// The keys the app's settings may hold. The engine knows none of them: each module declares
// the keys it reads (with what a value must look like) when it registers, before the settings
// are loaded. A settings file naming an undeclared key is an error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// What a setting's value must be.
enum class SettingKind {
    Identifier,   // a non-empty string of at most 256 printable characters without spaces
    Link,         // an address the link opener accepts (http://, https:// or market://, no
                  // spaces or control codes, at most 2048 bytes)
    Number,       // a finite number within [min, max]
    WholeNumber,  // a whole number within [min, max]
};

/// One declared setting.
struct SettingKey {
    std::string name;     // the key in settings files
    std::string meaning;  // one line saying what it is, for errors and listings
    SettingKind kind = SettingKind::Identifier;
    double min = 0.0;  // Number: the smallest value allowed
    double max = 0.0;  // Number: the largest value allowed
};

namespace SettingsSchema {
/// Declares a key. Declaring the same key again with the same kind is harmless; a key declared
/// twice with different kinds is an error in the log, and returns false.
bool Declare(SettingKey key);
/// The declared key of this name, or null.
const SettingKey* Find(std::string_view name);
/// Every declared key, in declaration order.
const std::vector<SettingKey>& Keys();
/// Checks `value` (a string, or the text of a number) against `key`; false with `why` saying
/// what the value must be.
bool Check(const SettingKey& key, const std::string& value, std::string& why);
}  // namespace SettingsSchema

}  // namespace Engine
