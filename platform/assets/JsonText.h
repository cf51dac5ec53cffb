// Wording shared by the readers of JSON files (scenes, templates, data assets): JSON pointer
// segments and the names of value types in messages. Internal to the assets facility.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Engine::JsonText {

/// The largest magnitude a number read into a float may have. Far beyond any length, mass,
/// speed or time the engine works with, and far enough below the float range that products
/// and sums of a few such values stay finite instead of turning a pose into NaN.
constexpr double kMaxFloatValue = 1e9;
/// The refusal of a number beyond kMaxFloatValue (or beyond a double), for messages.
std::string FloatRangeMessage(double value);

/// A key as one segment of a JSON pointer ("~" and "/" escaped).
std::string PointerKey(std::string_view key);
/// What a value is, for messages: "a string", "an array", "a whole number", ...
const char* JsonTypeName(const nlohmann::json& value);

}  // namespace Engine::JsonText
