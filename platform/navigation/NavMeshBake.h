// The file a built navigation mesh is kept in next to its scene, and the hash that keys it.
//
// Layout (little-endian, as every target is): the magic "SWNAVMSH", a format version (32 bits) and
// a reserved word, the input key (64 bits), the mesh's byte count (64 bits), a checksum (64 bits)
// over the header before it and every mesh byte, then the mesh bytes. A reader trusts nothing it
// has not checked: only a regular file is opened, its size must be the header plus the byte
// count it claims (at most `kMaxBytes`), and the checksum must match before the bytes are
// handed on. A writer writes a temporary file created new next to the target (never through
// a link planted at its name) and renames it over the target, which must be a regular file
// when it exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/math/Math.h"

namespace Engine {

class NavMeshBake {
public:
    /// What reading a baked file found.
    enum class Read { Ok, Missing, Stale, Refused };

    static constexpr uint32_t kVersion = 2;
    static constexpr size_t kHeaderBytes = 40;
    /// The most mesh bytes a baked file may hold (a one-tile mesh is far below it).
    static constexpr uint64_t kMaxBytes = 64ull << 20;

    /// A fast 64-bit hash of bytes, taken eight at a time: the key of a mesh's input and the
    /// checksum of a baked file. A key must come out the same on every platform, so values
    /// are only of fixed width: a count (`size_t`, 32 bits in the browser) goes in as `Count`.
    class Hasher {
    public:
        void Bytes(const void* data, size_t n);
        template <class T>
        void Value(const T& v) {
            static_assert(std::is_same_v<T, uint8_t> || std::is_same_v<T, int32_t> ||
                              std::is_same_v<T, uint32_t> || std::is_same_v<T, uint64_t> ||
                              std::is_same_v<T, float> || std::is_same_v<T, Vec2> ||
                              std::is_same_v<T, Vec3> || std::is_same_v<T, Mat4>,
                          "only values of the same width on every platform");
            Bytes(&v, sizeof v);
        }
        void Count(uint64_t n) { Value(n); }
        uint64_t Result() const;

    private:
        void Mix(uint64_t word);
        uint64_t h_ = 0x6a09e667f3bcc909ull;
    };

    /// Reads `file` into `mesh`. `Ok`: the file is sound and was baked from input with `key`.
    /// `Missing`: there is no file. `Stale`: the file is sound but was baked from other input.
    /// `Refused`: the file is damaged, foreign, not a regular file or could not be read;
    /// `error` says why.
    static Read Load(const std::string& file, uint64_t key, std::vector<uint8_t>& mesh,
                     std::string& error);
    /// The bytes of a baked file holding `mesh` for input with `key`.
    static std::vector<uint8_t> Encode(uint64_t key, const std::vector<uint8_t>& mesh);
    /// Checks the bytes of a whole baked file as `Load` does (without the file checks).
    static Read Decode(const std::vector<uint8_t>& bytes, uint64_t key, std::vector<uint8_t>& mesh,
                       std::string& error);
    /// Writes `mesh` to `file` through a temporary `file.part`; false with the reason in
    /// `error` (the target is then unchanged).
    static bool Save(const std::string& file, uint64_t key, const std::vector<uint8_t>& mesh,
                     std::string& error);
};

}  // namespace Engine
