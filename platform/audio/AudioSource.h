// A sound emitter on a scene object. It plays its `clip` (once or looped) and any number of
// one-shot clips mixed on top, which leave `clip` untouched. The playback state and clock are
// kept here and advanced by the AudioSystem each frame by the real (unscaled) frame time, the
// same with or without an output device, so game code and tests can rely on them.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace Engine {

class AudioSystem;

class AudioSource : public Behaviour {
    SW_COMPONENT(AudioSource, Behaviour)
public:
    /// One one-shot that is still sounding.
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        /// Volume factor given to PlayOneShot, 0..1.
        float volume = 1.0f;
        /// Seconds into the clip.
        double time = 0.0;
        bool paused = false;
        /// Handed to the device already (at most once).
        bool started = false;
        VoiceId voice = 0;
    };

    // ---- configuration (scene fields) ----
    /// The clip Play starts; assigning another clip stops what the source plays. May be unset.
    std::shared_ptr<AudioClip> clip;
    /// Linear volume 0..1 of the clip and of the one-shots.
    float volume = 1.0f;
    /// Playback rate factor: 2 plays twice as fast and an octave higher; clamped to 0..3.
    float pitch = 1.0f;
    /// Plays `clip` again from its start when it ends; read live, so switching it off lets
    /// the running pass end by itself.
    bool loop = false;
    /// 0: heard the same everywhere (2D); 1: heard from the object's position with distance
    /// attenuation (3D); between: a mix of both.
    float spatialBlend = 0.0f;
    /// Starts `clip` when the source becomes enabled.
    bool playOnAwake = false;
    /// Distance in metres up to which a 3D sound is heard at full volume.
    float minDistance = 1.0f;
    /// Distance in metres beyond which a 3D sound gets no quieter.
    float maxDistance = 500.0f;

    // ---- playback ----
    /// Starts `clip` from its beginning (a running pass restarts); also resumes paused
    /// one-shots. An unset clip, or a source that is switched off, plays nothing.
    void Play();
    /// Holds the clip and the one-shots where they are.
    void Pause();
    /// Continues from where Pause held them.
    void UnPause();
    /// Stops the clip and every one-shot; the time goes back to 0.
    void Stop();
    /// Plays `oneShotClip` once on top of whatever plays, scaled by `volumeScale` (0..1);
    /// `clip` does not change. An unset clip plays nothing.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale = 1.0f);
    /// True while the clip or any one-shot sounds (paused sounds do not count).
    bool IsPlaying() const;
    /// True while the clip itself sounds (not counting one-shots).
    bool IsClipPlaying() const;
    /// True while the clip is held by Pause.
    bool IsPaused() const;
    /// Position in the clip, in seconds; 0 when stopped.
    float GetTime() const;
    /// Moves the playing or paused clip to `seconds` (clamped into the clip).
    void SetTime(float seconds);
    /// The one-shots still sounding, oldest first.
    const std::vector<OneShot>& OneShots() const { return oneShots_; }
    /// One-shots started over the source's life.
    uint64_t OneShotCount() const { return oneShotCount_; }
    /// Gain the clip was last rendered with (volume, distance, master volume and mute).
    float EffectiveGain() const { return effectiveGain_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    enum class State { Stopped, Playing, Paused };

    bool ClipStillCurrent() const { return state_ != State::Stopped && playing_ == clip; }
    void StopMain();
    void RetireOneShot(OneShot& shot);
    AudioSystem* System() const;

    State state_ = State::Stopped;
    std::shared_ptr<AudioClip> playing_;  // the clip of the running pass
    double time_ = 0.0;                   // seconds into `playing_`
    uint32_t playSerial_ = 0;             // grows with each Play, so the device restarts
    uint32_t seekSerial_ = 0;
    // What the device renders for the clip.
    VoiceId mainVoice_ = 0;
    uint32_t mainSerial_ = 0;
    uint32_t mainSeek_ = 0;
    bool mainPaused_ = false;

    std::vector<OneShot> oneShots_;
    std::vector<VoiceId> retired_;  // device voices to stop at the next sync
    uint64_t oneShotCount_ = 0;
    float effectiveGain_ = 0.0f;
};

}  // namespace Engine
