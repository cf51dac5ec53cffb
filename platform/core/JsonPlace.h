// Where a JSON text went wrong: the JSON pointer of the value the parser was reading when it
// refused the text (bad syntax, or a number beyond the range of a double such as 1e400) and
// its byte offset. Header-only; for the readers that parse JSON files with the JSON library.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace Engine::JsonPlace {

/// The longest part of the library's message (and of the pointer) quoted in an error: the
/// message repeats the token read, which may be most of the file.
inline constexpr size_t kMaxMessageBytes = 160;

/// Follows the library's stream of values to tell where it stopped: the JSON pointer of the
/// value it was reading, its byte offset and its message.
class ErrorPlace : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(true); }
    bool key(string_t& k) override {
        open_.back().key = k;
        open_.back().keyed = true;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        byte = position;
        what = e.what();
        for (const Frame& f : open_) {
            if (f.object && !f.keyed) break;
            pointer += '/';
            if (!f.object) {
                pointer += std::to_string(f.index);
                continue;
            }
            for (char c : f.key) pointer += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
        }
        return false;
    }

    std::string pointer;
    std::size_t byte = 0;
    std::string what;

private:
    struct Frame {
        bool object;
        bool keyed = false;
        std::size_t index = 0;
        std::string key;
    };
    bool Value() {
        if (!open_.empty()) {
            ++open_.back().index;
            open_.back().keyed = false;
        }
        return true;
    }
    bool Open(bool object) {
        open_.push_back({object});
        return true;
    }
    bool Close() {
        open_.pop_back();
        return Value();
    }
    std::vector<Frame> open_;
};

/// Parses JSON text; false with `error` naming the source, the byte offset and the JSON
/// pointer of the value where the library refused the text (bad syntax, or a number beyond
/// the range of a double such as 1e400).
inline bool Parse(std::string_view text, const std::string& source, nlohmann::json& out,
                  std::string& error) {
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception&) {
        ErrorPlace place;
        try {
            nlohmann::json::sax_parse(text.begin(), text.end(), &place);
        } catch (const std::exception& e) {
            place.what = e.what();
        }
        const std::string pointer = Log::Escaped(place.pointer, kMaxMessageBytes);
        error = source + ": " + (pointer.empty() ? "" : pointer + ": ") + "invalid JSON at byte " +
                std::to_string(place.byte) + ": " + Log::Escaped(place.what, kMaxMessageBytes);
        return false;
    }
    return true;
}

}  // namespace Engine::JsonPlace
