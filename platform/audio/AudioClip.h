// A sound as 16-bit PCM samples in memory: loaded from a WAV file through the asset registry
// or synthesised in code. Clips are shared by reference between sources and never change
// after they are made. A deferred clip knows its format and length at once and makes its
// samples the first time they are asked for (when a device plays it or it is written out), so
// that runs without a device never pay for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

    /// Makes the interleaved samples of a deferred clip.
    using SampleMaker = std::function<std::vector<int16_t>()>;
    /// A clip of `frames` frames whose samples `make` returns on first use. Samples made of
    /// another count are cut or padded with silence to `frames`, with an error in the log.
    static std::shared_ptr<AudioClip> Deferred(std::string name, int sampleRate, int channels,
                                               size_t frames, SampleMaker make);
    /// Interleaved float samples in -1..1 as 16-bit PCM (clamped; NaN becomes 0).
    static std::vector<int16_t> ToPcm(std::span<const float> samples);

    /// Name the clip was made or loaded with (a file name or a recipe name).
    const std::string& Name() const { return name_; }
    /// Samples per second per channel, in Hz.
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    /// Number of sample frames (one sample per channel).
    size_t FrameCount() const { return frames_; }
    /// Duration in seconds.
    double Length() const { return static_cast<double>(FrameCount()) / sampleRate_; }
    /// Interleaved samples, FrameCount() × Channels() of them (made now if deferred).
    const std::vector<int16_t>& Samples() const {
        if (make_) MakeSamples();
        return samples_;
    }
    /// False for a deferred clip whose samples have not been asked for yet.
    bool HasSamples() const { return !make_; }

private:
    void MakeSamples() const;

    std::string name_;
    int sampleRate_;
    int channels_;
    size_t frames_ = 0;
    mutable std::vector<int16_t> samples_;
    mutable SampleMaker make_;  // set until a deferred clip's samples are made
};

}  // namespace Engine
