#include "platform/assets/SettingsFile.h"

#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"

namespace Engine {
namespace {

using Json = nlohmann::json;

// Texts from the file quoted in a message are cut to this many bytes.
constexpr size_t kQuoteBytes = 80;

std::string Quote(std::string_view text) {
    return Log::Escaped(text, kQuoteBytes);
}

// The JSON library's message without its "[json.exception.KIND.N] " prefix, cut short: a
// parse error quotes the token it read, which may be most of the file.
std::string Detail(const Json::exception& e) {
    std::string_view what = e.what();
    if (what.starts_with("[json.exception.")) {
        const size_t end = what.find("] ");
        if (end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return Quote(what);
}

struct TooDeep {};

}  // namespace

bool ReadSettingsFile(const std::string& file, Json& doc, std::string& error) {
    const std::string name = "settings file \"" + file + "\"";
    std::string text, why;
    if (!RegularFile::Read(file, kMaxSettingsFileBytes, text, why)) {
        error = name + " " + why;
        return false;
    }

    // The key being read, for messages: a value that fails (a number out of range, say) is
    // reported under the key it belongs to.
    std::string key;
    auto track = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (depth > kMaxSettingsDepth) throw TooDeep{};
        if (event == Json::parse_event_t::key && depth == 1) key = parsed.get<std::string>();
        return true;
    };
    auto where = [&] { return key.empty() ? std::string() : " at key \"" + Quote(key) + "\""; };
    try {
        doc = Json::parse(text, track);
    } catch (const TooDeep&) {
        error =
            name + " nests deeper than " + std::to_string(kMaxSettingsDepth) + " levels" + where();
        return false;
    } catch (const Json::parse_error& e) {
        error = name + " is not valid JSON" + where() + " (byte " + std::to_string(e.byte) + ": " +
                Detail(e) + ")";
        return false;
    } catch (const Json::exception& e) {
        // Numbers out of range (1e400) and the like: everything the library can throw.
        error = name + " has a bad value" + where() + " (" + Detail(e) + ")";
        return false;
    }
    return true;
}

}  // namespace Engine
