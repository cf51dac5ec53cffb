#include "platform/assets/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace Engine {
namespace {

using Json = nlohmann::json;

// Texts from the file quoted in a message are cut to this many bytes.
constexpr size_t kQuoteBytes = 80;

std::string Quote(std::string_view text) {
    std::string out(text.substr(0, kQuoteBytes));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    if (text.size() > kQuoteBytes) out += "...";
    return out;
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

// Reads the whole of an open regular file, refusing more than the cap even if the file grows
// while it is read.
bool ReadAll(int fd, std::string& text, std::string& why) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::string("cannot be read (") + std::strerror(errno) + ")";
            return false;
        }
        if (n == 0) return true;
        if (text.size() + static_cast<size_t>(n) > kMaxSettingsFileBytes) {
            why = "is larger than " + std::to_string(kMaxSettingsFileBytes) + " bytes";
            return false;
        }
        text.append(buffer.data(), static_cast<size_t>(n));
    }
}

}  // namespace

bool ReadSettingsFile(const std::string& file, Json& doc, std::string& error) {
    const std::string name = "settings file \"" + file + "\"";
    // Without blocking: a named pipe would wait for a writer before its type can be checked.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = name + " cannot be opened (" + std::strerror(errno) + ")";
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = name + " cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = name + " is not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxSettingsFileBytes) {
        error = name + " is larger than " + std::to_string(kMaxSettingsFileBytes) + " bytes (" +
                std::to_string(st.st_size) + ")";
        return false;
    }
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    std::string why;
    if (!ReadAll(fd, text, why)) {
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
