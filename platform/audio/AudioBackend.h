// What the audio system asks of an output device: voices that play one clip each, with a
// gain, a pitch, looping and a direction relative to the listener. The system keeps the
// playback state and clock itself; a backend only renders it. No device types appear here.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/math/Math.h"

namespace Engine {

/// The sound of one voice as the device should render it this frame.
struct VoiceParams {
    /// Linear gain, 0..1, with distance attenuation already applied.
    float gain = 1.0f;
    /// Playback rate factor, > 0.
    float pitch = 1.0f;
    bool loop = false;
    /// True for a voice heard from a direction; false for one heard inside the head (2D).
    bool positional = false;
    /// Direction of a positional voice in listener space (X right, Y up, Z forward), unit
    /// length or zero.
    Vec3 direction{0.0f};
};

/// Identifies a voice of a backend; 0 means none.
using VoiceId = uint32_t;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Short name for the log ("silent", "OpenAL Soft").
    virtual const char* Name() const = 0;
    /// Starts `clip` at `offset` seconds into it. Returns 0 when no voice is free.
    virtual VoiceId Start(const std::shared_ptr<AudioClip>& clip, double offset,
                          const VoiceParams& params) = 0;
    virtual void Update(VoiceId voice, const VoiceParams& params) = 0;
    virtual void SetPaused(VoiceId voice, bool paused) = 0;
    /// Moves a voice to `offset` seconds into its clip.
    virtual void Seek(VoiceId voice, double offset) = 0;
    virtual void Stop(VoiceId voice) = 0;
    /// Gain of everything heard, 0..1 (0 when muted).
    virtual void SetMasterGain(float gain) = 0;
    /// Called once per frame after all voices were updated.
    virtual void EndFrame() {}
    /// Voices started and not yet stopped.
    virtual size_t LiveVoices() const = 0;
};

}  // namespace Engine
