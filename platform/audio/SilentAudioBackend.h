// The backend of headless runs and tests: it renders nothing, but hands out voice ids and
// counts the live ones, so that the system's bookkeeping can be checked.
#pragma once

#include <vector>

#include "platform/audio/AudioBackend.h"

namespace Engine {

class SilentAudioBackend final : public AudioBackend {
public:
    const char* Name() const override { return "silent"; }
    VoiceId Start(const std::shared_ptr<AudioClip>& clip, double offset,
                  const VoiceParams& params) override;
    void Update(VoiceId, const VoiceParams&) override {}
    void SetPaused(VoiceId, bool) override {}
    void Seek(VoiceId, double) override {}
    void Stop(VoiceId voice) override;
    void SetMasterGain(float) override {}
    size_t LiveVoices() const override { return live_.size(); }

private:
    VoiceId next_ = 1;
    std::vector<VoiceId> live_;
};

}  // namespace Engine
