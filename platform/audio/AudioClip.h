// A sound as 16-bit PCM samples in memory: loaded from a WAV file through the asset registry
// or synthesised in code. Clips are shared by reference between sources and never change
// after they are made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

class AudioClip {
public:
    static constexpr const char* kAssetType = "AudioClip";

    /// A clip from interleaved 16-bit samples; `channels` is 1 (mono) or 2 (stereo).
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    /// A clip from interleaved float samples in -1..1; values outside are clamped.
    static std::shared_ptr<AudioClip> FromFloat(std::string name, int sampleRate, int channels,
                                                std::span<const float> samples);

    /// Name the clip was made or loaded with (a file name or a recipe name).
    const std::string& Name() const { return name_; }
    /// Samples per second per channel, in Hz.
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    /// Number of sample frames (one sample per channel).
    size_t FrameCount() const { return samples_.size() / static_cast<size_t>(channels_); }
    /// Duration in seconds.
    double Length() const { return static_cast<double>(FrameCount()) / sampleRate_; }
    /// Interleaved samples, FrameCount() × Channels() of them.
    const std::vector<int16_t>& Samples() const { return samples_; }

private:
    std::string name_;
    int sampleRate_;
    int channels_;
    std::vector<int16_t> samples_;
};

}  // namespace Engine
