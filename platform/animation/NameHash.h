// The stable 32-bit hash that animator parameters and states are addressed by (FNV-1a over
// the UTF-8 bytes of the name). Equal names give equal hashes on every run and platform.
#pragma once

#include <cstdint>
#include <string_view>

namespace Engine {

/// FNV-1a 32 of a name, as a signed int so that it fits the int fields that hold it.
constexpr int32_t NameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

}  // namespace Engine
