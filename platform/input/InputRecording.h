// A recorded play: the frame times and every device input of a run, with what the run
// started from (seed, first scene, a hash of the build and its content) and the hash of every
// object's placement at its end. Saved as a small binary file with a checksum, so that a
// damaged file, or one from another build, is refused instead of replaying something else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/InputEvent.h"

namespace Engine {

class InputRecording {
public:
    uint64_t contentHash = 0;        // the build and its content files
    uint64_t seed = 0;               // the world's random seed
    std::string scene;               // the first scene
    std::vector<float> frames;       // frame time of every frame, in order
    std::vector<InputEvent> events;  // in frame order
    uint64_t placementHash = 0;      // every object's placement after the last frame

    /// Writes the file (through a temporary file, so that a failed write leaves no half file).
    bool Save(const std::string& path, std::string& error) const;
    /// Reads a file written by Save; a missing, damaged or truncated file is an error naming
    /// the file.
    bool Load(const std::string& path, std::string& error);
};

}  // namespace Engine
