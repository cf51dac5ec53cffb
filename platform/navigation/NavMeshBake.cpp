/*
 * Keeps mesh bytes on disk behind a fixed header and refuses a file whose header, length or
 * checksum does not hold together. Save passes the mesh through Encode and writes the result to a
 * temporary file, then renames it over the target; Load reads the whole file into memory and
 * leaves the judgement of its bytes to Decode. Both directions share one checksum function, so
 * changing the header or the hash makes existing files unreadable. The key is compared last, which
 * is how a sound file baked from other input comes back as Stale and not as Refused.
 */
#include "platform/navigation/NavMeshBake.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

namespace Engine {

namespace {

// Keys, checksums and headers are read and written in the machine's order, and so are
// Detour's tile bytes: a baked file is read on the machine it was baked on and on the phones,
// all of them little-endian.
static_assert(std::endian::native == std::endian::little);

constexpr char kMagic[8] = {'S', 'W', 'N', 'A', 'V', 'M', 'S', 'H'};

// Copied to and from the file as raw memory, so the order and width of the fields are the format.
// They add up to 8 + 4 + 4 + 8 + 8 + 8 = 40 bytes with no padding.
struct Header {
    char magic[8];
    uint32_t version;
    uint32_t reserved;
    uint64_t key;
    uint64_t size;
    uint64_t checksum;
};
static_assert(sizeof(Header) == NavMeshBake::kHeaderBytes);

// Hashes the 32 header bytes before `checksum`, then the mesh. The field must stay last, or it
// would enter its own sum.
uint64_t Checksum(const Header& h, const uint8_t* mesh, size_t n) {
    NavMeshBake::Hasher f;
    f.Bytes(&h, offsetof(Header, checksum));
    f.Bytes(mesh, n);
    return f.Result();
}

// Reads the global `errno`, so call it before anything else can change that.
std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

}  // namespace

// Rotating first makes the order of words count. Each step can be undone (the multiplier is odd),
// so two different states fed the same word stay different.
void NavMeshBake::Hasher::Mix(uint64_t word) {
    h_ = (std::rotl(h_, 23) ^ word) * 0x9e3779b97f4a7c15ull;
}

void NavMeshBake::Hasher::Bytes(const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (; n >= 8; b += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, b, 8);
        Mix(w);
    }
    if (n) {
        uint64_t w = 0;
        std::memcpy(&w, b, n);
        // The tail fills at most 56 bits, leaving room for its length on top: the byte 01 and the
        // bytes 01 00 pad to the same word but hash apart. Every call closes its own tail, so
        // splitting the same bytes differently over calls can change the result.
        Mix(w ^ (static_cast<uint64_t>(n) << 59));
    }
}

// Works on a copy of the state, so more bytes may be added afterwards.
uint64_t NavMeshBake::Hasher::Result() const {
    uint64_t h = h_;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

std::vector<uint8_t> NavMeshBake::Encode(uint64_t key, const std::vector<uint8_t>& mesh) {
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = kVersion;
    h.key = key;
    h.size = mesh.size();
    // Comes after every other field is set, since it covers them; `reserved` counts as the zero it
    // was initialised to.
    h.checksum = Checksum(h, mesh.data(), mesh.size());
    std::vector<uint8_t> out(sizeof h + mesh.size());
    std::memcpy(out.data(), &h, sizeof h);
    if (!mesh.empty()) std::memcpy(out.data() + sizeof h, mesh.data(), mesh.size());
    return out;
}

NavMeshBake::Read NavMeshBake::Decode(const std::vector<uint8_t>& bytes, uint64_t key,
                                      std::vector<uint8_t>& mesh, std::string& error) {
    mesh.clear();
    Header h;
    if (bytes.size() < sizeof h) {
        error = "too short for a baked mesh (" + std::to_string(bytes.size()) + " bytes)";
        return Read::Refused;
    }
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) {
        error = "not a baked navigation mesh (wrong magic)";
        return Read::Refused;
    }
    if (h.version != kVersion) {
        error = "format version " + std::to_string(h.version) + ", this build reads " +
                std::to_string(kVersion);
        return Read::Refused;
    }
    const uint64_t held = bytes.size() - sizeof h;
    // The match is exact, so trailing bytes are refused as well: a file of 100 bytes must claim
    // 60. The length test above keeps the subtraction from wrapping.
    if (h.size != held) {
        error =
            "claims " + std::to_string(h.size) + " mesh bytes but holds " + std::to_string(held);
        return Read::Refused;
    }
    if (h.checksum != Checksum(h, bytes.data() + sizeof h, held)) {
        error = "checksum mismatch: the file is damaged";
        return Read::Refused;
    }
    // `mesh` is still empty here and `error` untouched.
    if (h.key != key) return Read::Stale;
    mesh.assign(bytes.begin() + sizeof h, bytes.end());
    return Read::Ok;
}

NavMeshBake::Read NavMeshBake::Load(const std::string& file, uint64_t key,
                                    std::vector<uint8_t>& mesh, std::string& error) {
    mesh.clear();
    // Non-blocking, so that a FIFO put in the file's place cannot hold the open.
    Fd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        if (errno == ENOENT) return Read::Missing;
        error = Errno("cannot open it");
        return Read::Refused;
    }
    struct stat st;
    // Asks the open descriptor, not the path, so the checks hold for the very file being read even
    // if the name is given to another.
    if (::fstat(fd.Get(), &st) != 0) {
        error = Errno("cannot inspect it");
        return Read::Refused;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return Read::Refused;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > kHeaderBytes + kMaxBytes) {
        error = std::to_string(size) + " bytes, more than a baked mesh may hold";
        return Read::Refused;
    }
    std::vector<uint8_t> bytes(size);
    size_t got = 0;
    // One read may return less than asked. An end of file before the size seen above means the
    // file shrank meanwhile.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = Errno("read error");
            return Read::Refused;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got != bytes.size()) {
        error = "cut short while reading (" + std::to_string(got) + " of " +
                std::to_string(bytes.size()) + " bytes)";
        return Read::Refused;
    }
    return Decode(bytes, key, mesh, error);
}

bool NavMeshBake::Save(const std::string& file, uint64_t key, const std::vector<uint8_t>& mesh,
                       std::string& error) {
    struct stat st;
    // `lstat` does not follow links, so a link at the target is refused, not replaced. A target
    // that does not exist yet is fine.
    if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = "not a regular file: left as it is";
        return false;
    }
    // The temporary file is made new: a link or a file of someone else's planted at its name
    // is never written through nor removed. A leftover of an interrupted bake of ours (a
    // plain file we own with no other name) is removed first.
    const std::string temp = file + ".part";
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    Fd fd(::open(temp.c_str(), kFlags, 0644));
    if (fd.Get() < 0 && errno == EEXIST && ::lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid() && st.st_nlink == 1 && ::unlink(temp.c_str()) == 0)
        fd.Reset(::open(temp.c_str(), kFlags, 0644));
    if (fd.Get() < 0) {
        error = errno == EEXIST ? temp + " is in the way (a link or another user's file)"
                                : Errno(("cannot create " + temp).c_str());
        return false;
    }
    const std::vector<uint8_t> bytes = Encode(key, mesh);
    size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::write(fd.Get(), bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no `errno`, and the message below needs one.
        if (n == 0) errno = ENOSPC;
        if (n <= 0) break;
        put += static_cast<size_t>(n);
    }
    // Flushed before the rename, so that a crash afterwards does not leave the target's name on
    // bytes that never reached storage.
    const bool written = put == bytes.size() && ::fsync(fd.Get()) == 0;
    // Taken now because the close below may overwrite `errno`.
    const std::string why = written ? "" : Errno(("cannot write " + temp).c_str());
    // Release gives the descriptor up first, so the destructor does not close it again. The close
    // runs even after a failed write, and its own result counts because it can report a late write
    // error.
    if (::close(fd.Release()) != 0 || !written) {
        error = written ? Errno(("cannot write " + temp).c_str()) : why;
        ::unlink(temp.c_str());
        return false;
    }
    // The temporary file sits in the same directory, so the rename swaps it in as one step: a
    // reader opens either the old file or the whole new one.
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        error = Errno("cannot rename the temporary file over it");
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace Engine
