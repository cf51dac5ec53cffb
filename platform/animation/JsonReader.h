// Reading of animation asset JSON with errors that name the source and the JSON path of the
// offending value. Private to platform/animation (only its .cpp files include it).
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Engine::AnimJson {

using Json = nlohmann::json;

/// Collects the first error of a parse; every check returns false once one is recorded.
class Reader {
public:
    explicit Reader(std::string source) : source_(std::move(source)) {}

    bool Fail(const std::string& path, const std::string& problem) {
        if (error_.empty()) error_ = source_ + ": " + (path.empty() ? "/" : path) + ": " + problem;
        return false;
    }
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    const std::string& Source() const { return source_; }

    /// A number at `path` within +-1e9: far beyond any time, length or speed of a clip or a
    /// controller, and far enough below the float range that a pose built from it stays finite.
    bool Number(const Json& v, const std::string& path, float& out) {
        if (!v.is_number()) return Fail(path, "expected a number");
        const double d = v.get<double>();
        if (!(std::fabs(d) <= 1e9)) return Fail(path, "number out of range (at most +-1e9)");
        out = static_cast<float>(d);
        return true;
    }
    bool OptNumber(const Json& obj, const char* key, const std::string& path, float& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        return Number(*it, path + "/" + key, out);
    }
    bool OptBool(const Json& obj, const char* key, const std::string& path, bool& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_boolean()) return Fail(path + "/" + key, "expected true or false");
        out = it->get<bool>();
        return true;
    }
    bool String(const Json& obj, const char* key, const std::string& path, std::string& out,
                bool required = true) {
        auto it = obj.find(key);
        if (it == obj.end()) return required ? Fail(path + "/" + key, "missing") : true;
        if (!it->is_string()) return Fail(path + "/" + key, "expected a string");
        out = it->get<std::string>();
        return true;
    }
    bool Object(const Json& v, const std::string& path) {
        return v.is_object() ? true : Fail(path, "expected an object");
    }
    bool Array(const Json& v, const std::string& path) {
        return v.is_array() ? true : Fail(path, "expected an array");
    }

private:
    std::string source_;
    std::string error_;
};

/// Follows the library's stream of values to tell where it stopped: the JSON pointer of the
/// value it was reading, its byte offset and its message.
class ErrorPlace : public nlohmann::json_sax<Json> {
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
inline bool ParseText(std::string_view text, const std::string& source, Json& out,
                      std::string& error) {
    try {
        out = Json::parse(text.begin(), text.end());
    } catch (const Json::exception&) {
        ErrorPlace place;
        try {
            Json::sax_parse(text.begin(), text.end(), &place);
        } catch (const std::exception& e) {
            place.what = e.what();
        }
        error = source + ": " + (place.pointer.empty() ? "" : place.pointer + ": ") +
                "invalid JSON at byte " + std::to_string(place.byte) + ": " + place.what;
        return false;
    }
    return true;
}

/// Reads a whole file; false with `error` when it cannot be read.
inline bool ReadFile(const std::string& file, std::string& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot open the file";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace Engine::AnimJson
