// Reading of animation asset JSON with errors that name the source and the JSON path of the
// offending value. Private to platform/animation (only its .cpp files include it).
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "platform/core/JsonPlace.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"

namespace Engine::AnimJson {

using Json = nlohmann::json;

/// Collects the first error of a parse; every check returns false once one is recorded.
class Reader {
public:
    explicit Reader(std::string source) : source_(std::move(source)) {}

    /// Records an error. Names and values from the file in `problem` are quoted as they were
    /// read: here control bytes are escaped and the text is cut short, so that a name of a
    /// megabyte or one holding a line break cannot flood or forge the log.
    bool Fail(const std::string& path, const std::string& problem) {
        if (error_.empty())
            error_ = source_ + ": " + (path.empty() ? "/" : Log::Escaped(path, kMaxPathBytes)) +
                     ": " + Log::Escaped(problem, kMaxProblemBytes);
        return false;
    }
    static constexpr size_t kMaxPathBytes = 200;
    static constexpr size_t kMaxProblemBytes = 512;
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

/// Parses JSON text; false with `error` naming the source, the byte offset and the JSON
/// pointer of the value where the library refused the text.
inline bool ParseText(std::string_view text, const std::string& source, Json& out,
                      std::string& error) {
    return JsonPlace::Parse(text, source, out, error);
}

/// Reads a whole content file: a regular file of at most RegularFile::kMaxContentBytes (a
/// named pipe or a device is refused at once); false with `error` otherwise.
inline bool ReadFile(const std::string& file, std::string& out, std::string& error) {
    std::string why;
    if (RegularFile::Read(file, RegularFile::kMaxContentBytes, out, why)) return true;
    error = file + ": " + why;
    return false;
}

}  // namespace Engine::AnimJson
