/*
 * Builds clips from ready samples, from floats, or from a function that runs on the first Samples
 * call. The frame count is fixed when the clip is made, so length and format can be read without
 * making samples, and MakeSamples fits its result to that count.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace Engine {

// A rate below 1 becomes 1, so Length never divides by zero, and a channel count other than 2
// becomes mono. Seven stereo samples are cut to six, giving three frames.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(std::max(1, sampleRate)),
      channels_(channels == 2 ? 2 : 1),
      samples_(std::move(samples)) {
    // A trailing partial frame cannot be played; drop it so FrameCount stays exact.
    samples_.resize(samples_.size() - samples_.size() % static_cast<size_t>(channels_));
    frames_ = samples_.size() / static_cast<size_t>(channels_);
}

std::shared_ptr<AudioClip> AudioClip::Deferred(std::string name, int sampleRate, int channels,
                                               size_t frames, SampleMaker make) {
    auto clip =
        std::make_shared<AudioClip>(std::move(name), sampleRate, channels, std::vector<int16_t>{});
    // The constructor counted zero frames from the empty vector, so the promised length is set
    // afterwards.
    clip->frames_ = frames;
    clip->make_ = std::move(make);
    return clip;
}

void AudioClip::MakeSamples() const {
    // Moving the maker out and clearing make_ marks the samples as made and frees whatever the
    // maker captured when this call ends.
    SampleMaker make = std::move(make_);
    make_ = nullptr;
    samples_ = make ? make() : std::vector<int16_t>{};
    const size_t want = frames_ * static_cast<size_t>(channels_);
    if (samples_.size() != want) {
        Log::Error("[Audio] clip \"", name_, "\" made ", samples_.size(), " samples instead of ",
                   want, "; cut or padded with silence");
        samples_.resize(want, 0);
    }
}

std::vector<int16_t> AudioClip::ToPcm(std::span<const float> samples) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        float v = samples[i];
        if (!(v == v)) v = 0.0f;  // NaN
        v = std::clamp(v, -1.0f, 1.0f);
        // The scale is the same on both sides: -1 gives -32767, and 0.5 gives 16383.5, which
        // rounds to 16384.
        pcm[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    return pcm;
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, int sampleRate, int channels,
                                                std::span<const float> samples) {
    return std::make_shared<AudioClip>(std::move(name), sampleRate, channels, ToPcm(samples));
}

}  // namespace Engine
