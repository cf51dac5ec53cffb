/*
 * Builds short pieces of text for messages about JSON values: escaped pointer segments, names of
 * value types and the refusal of a number that is too large. The functions share no state.
 */
#include "platform/assets/JsonText.h"

#include <cstdio>

namespace Engine::JsonText {

using Json = nlohmann::json;

// Each character is replaced once, in a single pass, so the "~" of a new "~1" is not escaped
// again: "a/b~c" becomes "a~1b~0c".
std::string PointerKey(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

const char* JsonTypeName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::number_float:
            return "a decimal number";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "a whole number";
        default:
            return "an unusable value";
    }
}

// The limit in the text is written by hand and has to change together with kMaxFloatValue.
std::string FloatRangeMessage(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "the number %.6g is out of range (at most +-1e9)", value);
    return buf;
}

}  // namespace Engine::JsonText
