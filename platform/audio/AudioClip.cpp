#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace Engine {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(std::max(1, sampleRate)),
      channels_(channels == 2 ? 2 : 1),
      samples_(std::move(samples)) {
    // A trailing partial frame cannot be played; drop it so FrameCount stays exact.
    samples_.resize(samples_.size() - samples_.size() % static_cast<size_t>(channels_));
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, int sampleRate, int channels,
                                                std::span<const float> samples) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        float v = samples[i];
        if (!(v == v)) v = 0.0f;  // NaN
        v = std::clamp(v, -1.0f, 1.0f);
        pcm[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    return std::make_shared<AudioClip>(std::move(name), sampleRate, channels, std::move(pcm));
}

}  // namespace Engine
