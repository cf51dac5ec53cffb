// FNV-1a, 64 bits: a small, stable hash of bytes, for cache keys, checksums and state hashes
// that must come out the same on every run and every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Engine {

class Fnv1a {
public:
    void Bytes(const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
    }
    void Text(std::string_view s) { Bytes(s.data(), s.size()); }
    /// The bytes of a plain value (numbers, vectors).
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    uint64_t Result() const { return h_; }

    static uint64_t Of(std::string_view s) {
        Fnv1a f;
        f.Text(s);
        return f.Result();
    }

private:
    uint64_t h_ = 1469598103934665603ull;
};

}  // namespace Engine
