/*
 * Turns a recorded play into a flat binary file and back. Save packs the fields through Writer in
 * a fixed order and ends with a hash of all the bytes before it; Load checks that hash first, then
 * reads the same fields through Reader and refuses values out of range. Both must keep the same
 * field order and types, and a change of layout needs a new kVersion so that older files are
 * refused.
 */
#include "platform/input/InputRecording.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/core/Fnv1a.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"

namespace Engine {

namespace {

constexpr char kMagic[8] = {'S', 'W', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMaxName = 256;
// Bytes of one frame time and of one input in the file.
constexpr uint64_t kFrameBytes = sizeof(float);
// The fields are written one by one without struct padding, so an input takes 8 + 1 + 8 + 8 + 12 =
// 37 bytes. This sum must follow any change to the fields in Save and Load.
constexpr uint64_t kEventBytes =
    sizeof(uint64_t) + 1 + 2 * sizeof(int32_t) + sizeof(int64_t) + 3 * sizeof(float);

class Writer {
public:
    template <class T>
    void Put(T value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes.append(raw, sizeof(T));
    }
    std::string bytes;
};

// Reads forward through bytes that must outlive it. The position moves only after a read is known
// to fit, so it never passes the end and the unsigned subtractions cannot wrap.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    template <class T>
    bool Get(T& value) {
        if (bytes_.size() - at_ < sizeof(T)) return false;
        std::memcpy(&value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool GetText(std::string& out, size_t n) {
        if (bytes_.size() - at_ < n) return false;
        out.assign(bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    size_t At() const { return at_; }
    size_t Left() const { return bytes_.size() - at_; }

private:
    const std::string& bytes_;
    size_t at_ = 0;
};

}  // namespace

bool InputRecording::Save(const std::string& path, std::string& error) const {
    static_assert(std::endian::native == std::endian::little, "recordings are little-endian");
    Writer w;
    w.bytes.append(kMagic, sizeof(kMagic));
    w.Put(kVersion);
    w.Put(contentHash);
    w.Put(seed);
    // The length goes first because the name is stored without a terminator; Load needs it to know
    // where the name stops.
    w.Put(static_cast<uint32_t>(scene.size()));
    w.bytes += scene;
    w.Put(static_cast<uint64_t>(frames.size()));
    for (float dt : frames) w.Put(dt);
    w.Put(static_cast<uint64_t>(events.size()));
    for (const InputEvent& e : events) {
        w.Put(e.frame);
        w.Put(static_cast<uint8_t>(e.kind));
        w.Put(e.a);
        w.Put(e.b);
        w.Put(e.id);
        w.Put(e.v.x);
        w.Put(e.v.y);
        w.Put(e.v.z);
    }
    w.Put(placementHash);
    w.Put(Fnv1a::Of(w.bytes));

    // A file Load would refuse is not written: the play was too long to be replayed.
    if (w.bytes.size() > kMaxFileBytes) {
        error = "cannot write the recording " + path + ": the play is too long (" +
                std::to_string(w.bytes.size()) + " bytes, at most " +
                std::to_string(kMaxFileBytes) + ")";
        return false;
    }
    std::string why;
    if (!RegularFile::Write(path, w.bytes, why)) {
        error = "cannot write the recording " + path + ": it " + why;
        return false;
    }
    return true;
}

// Fills the fields while it reads, so after a false return they may hold a mix of old and new
// values and must not be replayed.
bool InputRecording::Load(const std::string& path, std::string& error) {
    std::string bytes, why;
    if (!RegularFile::Read(path, kMaxFileBytes, bytes, why)) {
        error = "cannot read the recording " + path + ": it " + why;
        return false;
    }
    auto damaged = [&](const char* what) {
        error = "the recording " + path + " is damaged (" + what + ")";
        return false;
    };
    // At least 16 bytes, the magic and the checksum, must be there so that taking the last eight
    // below stays inside the buffer.
    if (bytes.size() < sizeof(kMagic) + sizeof(uint64_t) ||
        std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
        error = path + " is not a recording of this game";
        return false;
    }
    uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + bytes.size() - sizeof(stored), sizeof(stored));
    if (Fnv1a::Of(std::string_view(bytes).substr(0, bytes.size() - sizeof(stored))) != stored)
        return damaged("its checksum does not match");

    Reader r(bytes);
    std::string magic;
    uint32_t version = 0, nameLength = 0;
    uint64_t frameCount = 0, eventCount = 0;
    r.GetText(magic, sizeof(kMagic));
    if (!r.Get(version) || version != kVersion) {
        error = "the recording " + path + " has version " + std::to_string(version) +
                "; this build reads version " + std::to_string(kVersion);
        return false;
    }
    if (!r.Get(contentHash) || !r.Get(seed) || !r.Get(nameLength) || nameLength > kMaxName ||
        !r.GetText(scene, nameLength))
        return damaged("its header is cut short");
    for (unsigned char c : scene)
        if (c < 0x20 || c == 0x7f) {
            error = "the recording " + path + " names a scene with control characters (\"" +
                    Log::Escaped(scene) + "\")";
            return false;
        }
    // Every count is bounded by the bytes that are left for it: a damaged count is refused
    // before anything is made for it.
    if (!r.Get(frameCount) || frameCount > r.Left() / kFrameBytes)
        return damaged("its frame count");
    frames.resize(frameCount);
    // The range test is negated as a whole so that NaN, which fails both comparisons, is refused
    // too.
    for (float& dt : frames)
        if (!r.Get(dt) || !(dt >= 0.0f && dt <= 1.0f)) return damaged("a frame time");
    if (!r.Get(eventCount) || eventCount > r.Left() / kEventBytes)
        return damaged("its input count");
    events.assign(eventCount, InputEvent{});
    uint64_t lastFrame = 0;
    for (InputEvent& e : events) {
        uint8_t kind = 0;
        if (!r.Get(e.frame) || !r.Get(kind) || !r.Get(e.a) || !r.Get(e.b) || !r.Get(e.id) ||
            !r.Get(e.v.x) || !r.Get(e.v.y) || !r.Get(e.v.z))
            return damaged("an input is cut short");
        // Replay feeds inputs in list order, so frames may repeat but not go back. With 100 frames
        // a tag up to 101 passes, which leaves room for an input that came after the last
        // snapshot.
        if (kind >= InputEvent::kKindCount || e.frame < lastFrame || e.frame > frameCount + 1)
            return damaged("an input out of order");
        e.kind = static_cast<InputEvent::Kind>(kind);
        lastFrame = e.frame;
    }
    // Exactly the eight checksum bytes must remain here; anything extra before them is refused.
    if (!r.Get(placementHash) || r.At() + sizeof(uint64_t) != bytes.size())
        return damaged("its end");
    return true;
}

}  // namespace Engine
