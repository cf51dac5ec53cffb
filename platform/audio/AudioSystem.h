// The audio facility. It advances the playback clock of every enabled AudioSource by the
// real (unscaled) frame time at the start of each frame, so sounds keep playing while the
// game is paused by a time scale of 0, and hands the result to an output backend at the end
// of the frame: OpenAL Soft in the window build, a silent backend headless and in tests.
// Both backends see the same state, so what plays is the same with or without a device.
// The M key (read from the input service when one is installed) toggles the mute switch;
// mute and master volume persist in the store under the engine's own keys.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"
#include "platform/math/Math.h"

namespace Engine {

class AudioListener;
class AudioSource;
class Store;

class AudioSystem final : public Subsystem {
public:
    enum class Output {
        /// No device: state and clock only (headless runs and tests).
        Silent,
        /// The default output device; silent with an error in the log when there is none.
        Device,
    };

    /// One Play or PlayOneShot, as kept in the recent-plays record.
    struct PlayRecord {
        Ref<AudioSource> source;
        std::shared_ptr<AudioClip> clip;
        /// Volume factor of a one-shot; 1 for Play.
        float volume = 1.0f;
        bool oneShot = false;
        /// Real time of the world in seconds when it started.
        double time = 0.0;
    };

    /// How many plays the recent-plays record keeps.
    static constexpr size_t kHistory = 256;

    explicit AudioSystem(Output output);
    /// With a backend of the caller's choice.
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    /// Name of the backend in use ("silent", "OpenAL Soft").
    const char* BackendName() const;
    /// Voices the backend is rendering.
    size_t LiveVoices() const;

    // ---- settings ----
    void SetMuted(bool muted);
    /// Flips the mute switch (the M key).
    void ToggleMute();
    bool IsMuted() const { return muted_; }
    /// Linear gain of everything, clamped to 0..1.
    void SetMasterVolume(float volume);
    float MasterVolume() const { return masterVolume_; }
    /// Master volume × (0 when muted): the factor applied to every sound.
    float OutputGain() const { return muted_ ? 0.0f : masterVolume_; }

    /// Store key of the mute switch (0 sound on, 1 muted).
    static constexpr const char* kMutedKey = "Engine.Audio.Muted";
    /// Store key of the master volume in percent (0..100; absent means 100).
    static constexpr const char* kVolumeKey = "Engine.Audio.Volume";
    /// Takes the mute switch and volume from the store. Without a call, the store installed
    /// in the world is read at the first frame. Changes are written back at the end of the
    /// frame they were made in.
    void LoadSettings(const Store& store);

    // ---- inspection ----
    /// The latest plays, oldest first (at most kHistory).
    std::vector<PlayRecord> RecentPlays() const;
    void ClearRecentPlays();
    /// The listener 3D sounds are heard from, or null (then from the drawing camera, or
    /// without one from the world origin).
    AudioListener* ActiveListener() const;

    // ---- frame hooks ----
    void FrameBegin(World& world) override;
    void FrameEnd(World& world) override;

    // ---- used by AudioSource and AudioListener ----
    void AddSource(AudioSource& source);
    /// Stops the source's device voices at once and forgets it.
    void RemoveSource(AudioSource& source);
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    void RecordPlay(AudioSource& source, const std::shared_ptr<AudioClip>& clip, float volume,
                    bool oneShot);

private:
    void Advance(AudioSource& s, double dt);
    void Sync(AudioSource& s, const Vec3& listenerPos, const Quat& listenerInverse);
    VoiceParams Params(const AudioSource& s, float volume, const Vec3& listenerPos,
                       const Quat& listenerInverse, float& attenuation) const;

    void SaveSettings(World& world);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioListener>> listeners_;
    std::vector<PlayRecord> history_;
    size_t historyNext_ = 0;
    double now_ = 0.0;
    bool muted_ = false;
    float masterVolume_ = 1.0f;
    float appliedGain_ = -1.0f;
    bool settingsLoaded_ = false;
    bool settingsDirty_ = false;
};

}  // namespace Engine
