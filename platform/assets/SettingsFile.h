// Reading a settings file into a JSON document: the file must be a regular file no larger
// than kMaxSettingsFileBytes, and every problem of the JSON text (malformed text, a number
// out of range, nesting too deep) becomes one error naming the file and the key it was found
// under. Used inside sw_assets only: the header pulls in the JSON library.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace Engine {

/// The largest settings file read, in bytes.
inline constexpr size_t kMaxSettingsFileBytes = 1 << 20;
/// The deepest nesting of arrays and objects in a settings file.
inline constexpr int kMaxSettingsDepth = 32;

/// Reads and parses `file`. False with `error` set ("settings file \"FILE\" ...") when it
/// cannot be opened, is not a regular file, is too large or is not valid JSON.
bool ReadSettingsFile(const std::string& file, nlohmann::json& doc, std::string& error);

}  // namespace Engine
