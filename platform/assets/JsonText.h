// Wording shared by the readers of JSON files (scenes, templates, data assets): JSON pointer
// segments and the names of value types in messages. Internal to the assets facility.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Engine::JsonText {

/// A key as one segment of a JSON pointer ("~" and "/" escaped).
std::string PointerKey(std::string_view key);
/// What a value is, for messages: "a string", "an array", "a whole number", ...
const char* JsonTypeName(const nlohmann::json& value);

}  // namespace Engine::JsonText
