/*
 * Carries one recording through a run, either filling it or feeding it back. Prepare picks the
 * mode from the options, Attach connects the input service to the data, and Finish saves the hash
 * of the end state or compares with it. They must run in that order, because Attach and Finish go
 * by the flags that Prepare sets; with neither flag set, both leave the run as it is.
 */
#include "app/ReplaySession.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/AppOptions.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Fnv1a.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/RegularFile.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"

using namespace Engine;

namespace {

// A file's bytes and length into the hash.
void HashFile(Fnv1a& h, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> buffer(1 << 16);
    uint64_t length = 0;
    while (in) {
        // The last read usually comes up short and ends the loop, but gcount still gives its
        // bytes: a 70,000-byte file is hashed as 65,536 and then 4,464.
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        h.Bytes(buffer.data(), static_cast<size_t>(in.gcount()));
        length += static_cast<uint64_t>(in.gcount());
    }
    h.Value(length);
}

}  // namespace

uint64_t ReplaySession::ContentHash() {
    namespace fs = std::filesystem;
    Fnv1a h;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) HashFile(h, exe);
    const fs::path root = AssetRegistry::Root();
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        // Baked navigation meshes are caches made from the content, not content.
        if (it->is_regular_file() && it->path().extension() != ".navmesh")
            files.push_back(it->path());
    // Directory iteration has no specified order, so without the sort the same content could hash
    // differently.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        // Paths relative to the root keep the hash independent of where the asset folder lies,
        // while a renamed file still changes it.
        const std::string rel = fs::relative(f, root).generic_string();
        h.Text(rel);
        HashFile(h, f);
    }
    return h.Result();
}

uint64_t ReplaySession::PlacementHash(const World& world) {
    Fnv1a h;
    for (const auto& o : world.Objects()) {
        if (o->Dormant()) continue;
        const Vec3 p = o->GetTransform().Position();
        const Quat q = o->GetTransform().Rotation();
        // The raw float bits are hashed, with no tolerance: the smallest drift in a position or
        // rotation gives another hash.
        const float values[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        h.Bytes(values, sizeof(values));
        const bool active = o->ActiveInHierarchy();
        h.Value(active);
    }
    return h.Result();
}

bool ReplaySession::Prepare(AppOptions& options, std::string& error) {
    // Recording wins when both options are given; the replay option is then not looked at.
    if (!options.record.empty()) {
        // Before the play: a target that cannot be written is refused now, not after it.
        std::string why;
        if (!RegularFile::CheckTarget(options.record, why)) {
            error = "cannot record into " + options.record + ": it " + why;
            return false;
        }
        recording_ = true;
        file_ = options.record;
        data_.seed = options.seed;
        data_.contentHash = ContentHash();
        return true;
    }
    if (options.replay.empty()) return true;
    file_ = options.replay;
    if (!data_.Load(file_, error)) return false;
    if (data_.contentHash != ContentHash()) {
        error = "the recording " + file_ +
                " was made by another build of the game (or with other content); it cannot "
                "be replayed here";
        return false;
    }
    replaying_ = true;
    // The world takes its seed from the options when it is constructed, so this has to happen
    // before that.
    options.seed = data_.seed;
    options.scene = data_.scene;
    return true;
}

void ReplaySession::Attach(InputService& input, const std::string& scene) {
    if (recording_) {
        // The caller passes the scene it settled on, so a run without a scene option still records
        // a name that a replay can load.
        data_.scene = scene;
        // The callback captures this session, so the session must stay in place for as long as the
        // input service may call it.
        input.SetRecorder([this](const InputEvent& e) { data_.events.push_back(e); });
        Log::Info("[Replay] recording the play into ", file_);
    } else if (replaying_) {
        input.SetReplay(data_.events);
        Log::Info("[Replay] replaying ", file_, ": ", data_.frames.size(), " frames, ",
                  data_.events.size(), " inputs");
    }
}

int ReplaySession::Finish(const World& world, int exitCode) {
    if (!recording_ && !replaying_) return exitCode;
    const uint64_t placement = PlacementHash(world);
    char hex[24];
    std::snprintf(hex, sizeof(hex), "%016" PRIx64, placement);
    Log::Info("[Replay] placement hash ", hex, " after ", world.GetTime().frameCount, " frames");
    if (recording_) {
        data_.placementHash = placement;
        std::string error;
        if (!data_.Save(file_, error)) {
            Log::Error("[Replay] ", error);
            return 1;
        }
        Log::Info("[Replay] wrote ", file_);
        return exitCode;
    }
    if (placement != data_.placementHash) {
        char want[24];
        std::snprintf(want, sizeof(want), "%016" PRIx64, data_.placementHash);
        Log::Error(
            "[Replay] the replay ended in another state than the recorded play (placement "
            "hash ",
            hex, ", recorded ", want, ")");
        return 1;
    }
    Log::Info("[Replay] the replay ended in the recorded state");
    // A replay's result is the comparison alone: a match returns 0 whatever exitCode was passed
    // in.
    return 0;
}
