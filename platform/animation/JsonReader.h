// Reading of animation asset JSON with errors that name the source and the JSON path of the
// offending value. Private to platform/animation (only its .cpp files include it).
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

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

    /// A finite number at `path`.
    bool Number(const Json& v, const std::string& path, float& out) {
        if (!v.is_number()) return Fail(path, "expected a number");
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return Fail(path, "number out of range");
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

/// Parses JSON text; false with `error` naming the source and the byte offset.
inline bool ParseText(std::string_view text, const std::string& source, Json& out,
                      std::string& error) {
    try {
        out = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        error = source + ": invalid JSON at byte " + std::to_string(e.byte) + ": " + e.what();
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
