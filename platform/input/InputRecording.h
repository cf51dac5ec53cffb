// A recorded play: the frame times and every device input of a run, with what the run
// started from (seed, first scene, a hash of the build and its content) and the hash of every
// object's placement at its end. Saved as a small binary file with a checksum, so that a
// damaged file, or one from another build, is refused instead of replaying something else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/InputEvent.h"

namespace Engine {

class InputRecording {
public:
    /// The largest recording read, in bytes (about a day of play at 60 frames a second).
    static constexpr size_t kMaxFileBytes = 64u << 20;

    uint64_t contentHash = 0;        // the build and its content files
    uint64_t seed = 0;               // the world's random seed
    std::string scene;               // the first scene
    std::vector<float> frames;       // frame time of every frame, in order
    std::vector<InputEvent> events;  // in frame order
    uint64_t placementHash = 0;      // every object's placement after the last frame

    /// Writes the file (through a new temporary file beside it, so that a failed write leaves
    /// no half file and a link planted beside it is never followed).
    bool Save(const std::string& path, std::string& error) const;
    /// Reads a file written by Save; a missing, damaged or truncated file, one that is not a
    /// regular file or is larger than kMaxFileBytes is an error naming the file.
    bool Load(const std::string& path, std::string& error);
};

}  // namespace Engine
