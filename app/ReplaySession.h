// Recording and replaying plays. `--record FILE` keeps every frame time and device input of a
// run and writes them at its end with the hash of every object's placement; `--replay FILE`
// starts the same build from the same seed and scene, feeds the inputs back frame by frame
// and checks that the run ends with the same placements.
#pragma once

#include <cstdint>
#include <string>

#include "platform/input/InputRecording.h"

namespace Engine {
struct AppOptions;
class InputService;
class World;
}  // namespace Engine

class ReplaySession {
public:
    /// Before the world exists: loads a replay and checks that this build made it, then sets
    /// the options' seed and first scene to the recorded ones. False with an error otherwise.
    bool Prepare(Engine::AppOptions& options, std::string& error);
    /// Once the input service exists: starts recording or feeds the recorded inputs.
    void Attach(Engine::InputService& input, const std::string& scene);

    bool Recording() const { return recording_; }
    bool Replaying() const { return replaying_; }
    /// Frames of the replay, and the frame time of each.
    size_t FrameCount() const { return data_.frames.size(); }
    float FrameTime(size_t frame) const { return data_.frames[frame]; }
    /// A frame of the recorded run ended after `dt` seconds.
    void FrameDone(float dt) {
        if (recording_) data_.frames.push_back(dt);
    }
    /// At the end of the run: writes the recording, or compares the end state with the
    /// recorded one. Returns the exit code the run ends with.
    int Finish(const Engine::World& world, int exitCode);

    /// Hash of the running executable and every file under the asset folder.
    static uint64_t ContentHash();
    /// Hash of the world placement of every live object, in creation order.
    static uint64_t PlacementHash(const Engine::World& world);

private:
    Engine::InputRecording data_;
    std::string file_;
    bool recording_ = false;
    bool replaying_ = false;
};
