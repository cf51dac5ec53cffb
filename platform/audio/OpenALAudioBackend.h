// The backend of the window build: voices are OpenAL Soft sources on the default output
// device. The device types stay in the source file.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioBackend.h"

namespace Engine {

class OpenALAudioBackend final : public AudioBackend {
public:
    /// Opens the default device; null with `error` set when there is none.
    static std::unique_ptr<OpenALAudioBackend> Create(std::string& error);
    ~OpenALAudioBackend() override;

    const char* Name() const override { return "OpenAL Soft"; }
    VoiceId Start(const std::shared_ptr<AudioClip>& clip, double offset,
                  const VoiceParams& params) override;
    void Update(VoiceId voice, const VoiceParams& params) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void Seek(VoiceId voice, double offset) override;
    void Stop(VoiceId voice) override;
    void SetMasterGain(float gain) override;
    void EndFrame() override;
    size_t LiveVoices() const override;

    /// Name of the device that was opened.
    std::string DeviceName() const;

private:
    struct Impl;
    explicit OpenALAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
