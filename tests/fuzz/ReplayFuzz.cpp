// libFuzzer target for the replay loader: any bytes are read as a recording twice, as they are
// and with their checksum recomputed and appended, so that the fuzzer reaches past the
// checksum into the header, the counts and the inputs. A refused file must say why and name
// the file, and nothing may be made for counts the file cannot hold; an accepted one must be
// written back byte for byte as it was read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/core/Fnv1a.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"
#include "platform/input/InputRecording.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

using namespace Engine;

struct Fixture {
    Fuzz::FuzzFile file{"play.rec"};
    std::string again = file.Dir() + "/again.rec";
    Fixture() { Log::SetStderr(false); }
};

void Check(const Fixture& fixture, const std::string& bytes) {
    fixture.file.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    InputRecording r;
    std::string error;
    if (!r.Load(fixture.file.File(), error)) {
        if (error.find(fixture.file.File()) == std::string::npos) __builtin_trap();
        return;
    }
    // Every count was paid for by bytes of the file.
    if (r.frames.size() * sizeof(float) > bytes.size() || r.events.size() * 37 > bytes.size())
        __builtin_trap();
    for (unsigned char c : r.scene)
        if (c < 0x20 || c == 0x7f) __builtin_trap();
    if (!r.Save(fixture.again, error)) __builtin_trap();
    std::string written, why;
    if (!RegularFile::Read(fixture.again, InputRecording::kMaxFileBytes, written, why))
        __builtin_trap();
    if (written != bytes) __builtin_trap();  // what was read is what the file said
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(fixture, bytes);
    const uint64_t sum = Fnv1a::Of(bytes);
    char raw[sizeof sum];
    std::memcpy(raw, &sum, sizeof sum);
    bytes.append(raw, sizeof raw);
    Check(fixture, bytes);
    return 0;
}
