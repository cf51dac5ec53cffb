/*
 * Holds the process-wide list of declared setting keys and decides whether a text is a valid value
 * for one of them. Settings finds a key here, has Check test the text and only then stores it. The
 * list grows through Declare alone and has no lock, so declarations should be finished before
 * other threads read it.
 */
#include "platform/assets/SettingsSchema.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/LinkOpener.h"
#include "platform/core/Log.h"

namespace Engine {

namespace {

// Being local to the function, the list is built on first use, so Declare works even during static
// initialisation of another source file.
std::vector<SettingKey>& Declared() {
    static std::vector<SettingKey> keys;
    return keys;
}

// The bytes are read as unsigned so that those of UTF-8 text, 0x80 and up, pass; as negative chars
// they would fail the first test.
bool Printable(const std::string& s) {
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

namespace SettingsSchema {

// On a repeat with the same kind the first entry stays, and the new limits and meaning are
// dropped.
bool Declare(SettingKey key) {
    if (const SettingKey* old = Find(key.name)) {
        if (old->kind == key.kind) return true;
        Log::Error("[Settings] the key \"", key.name, "\" is declared twice with different kinds");
        return false;
    }
    // Growing the vector may move its elements, so pointers obtained from Find must not be kept
    // across a declaration.
    Declared().push_back(std::move(key));
    return true;
}

const SettingKey* Find(std::string_view name) {
    for (const SettingKey& k : Declared())
        if (k.name == name) return &k;
    return nullptr;
}

const std::vector<SettingKey>& Keys() {
    return Declared();
}

bool Check(const SettingKey& key, const std::string& value, std::string& why) {
    switch (key.kind) {
        case SettingKind::Identifier:
            if (!value.empty() && value.size() <= 256 && Printable(value)) return true;
            why = "must be a non-empty identifier without spaces";
            return false;
        case SettingKind::Link:
            // The link opener's own rule: a link accepted here is one it opens.
            if (LinkOpener::Accepts(value)) return true;
            why =
                "must be an https://, http:// or market:// address without spaces, of at most "
                "2048 bytes";
            return false;
        case SettingKind::Number:
        case SettingKind::WholeNumber: {
            const bool whole = key.kind == SettingKind::WholeNumber;
            char* end = nullptr;
            const double v = std::strtod(value.c_str(), &end);
            // The end test demands that the number reach the end of the text, so "12px" fails. For
            // a whole number 2.5 fails, as its floor is 2.
            if (!value.empty() && end && *end == '\0' && std::isfinite(v) && v >= key.min &&
                v <= key.max && (!whole || v == std::floor(v)))
                return true;
            why = Log::Concat("must be a ", whole ? "whole " : "", "number from ", key.min, " to ",
                              key.max);
            return false;
        }
    }
    why = "has an unknown kind";
    return false;
}

}  // namespace SettingsSchema

}  // namespace Engine
