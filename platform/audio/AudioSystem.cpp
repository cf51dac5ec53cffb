/*
 * Moves the playback clocks of the registered sources forward and makes the output backend follow
 * them. FrameBegin loads the settings once, handles the mute key and runs Advance on each source;
 * FrameEnd saves changed settings, finds the listening position and runs Sync, which starts,
 * updates and stops voices to match the state that game code left in the sources. The clocks read
 * nothing back from the device, so the choice of backend does not change what counts as playing.
 * Sources and listeners are held through references that can go empty, and empty ones are skipped
 * or swept out.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OpenALAudioBackend.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/render/Camera.h"
#include "platform/store/Store.h"

namespace Engine {

namespace {

// A pass ends when its clock is this close to the clip's end, so that frame times which sum
// to the clip length in decimal (60 × 1/60) end it on that frame despite rounding.
constexpr double kEndSlack = 1e-7;

// NaN fails p == p and becomes the normal rate; std::clamp would let it through, and a clock that
// took it in would stay NaN.
float ClampPitch(float p) {
    return (p == p) ? std::clamp(p, 0.0f, 3.0f) : 1.0f;
}
float ClampVolume(float v) {
    return (v == v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

std::unique_ptr<AudioBackend> MakeBackend(AudioSystem::Output output) {
    if (output == AudioSystem::Output::Device) {
        std::string error;
        if (auto device = OpenALAudioBackend::Create(error)) {
            Log::Info("[Audio] playing on \"", device->DeviceName(), "\"");
            return device;
        }
        // A machine without a sound output plays on silently: worth a warning, not an error
        // (an error line fails a bot run).
        Log::Warning("[Audio] ", error, "; sounds stay silent");
    }
    return std::make_unique<SilentAudioBackend>();
}

}  // namespace

AudioSystem::AudioSystem(Output output) : AudioSystem(MakeBackend(output)) {}

// A null backend is replaced, so the other methods use backend_ without a check.
AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = std::make_unique<SilentAudioBackend>();
    sources_.reserve(64);
    history_.reserve(kHistory);
}

AudioSystem::~AudioSystem() = default;

const char* AudioSystem::BackendName() const {
    return backend_->Name();
}
size_t AudioSystem::LiveVoices() const {
    return backend_->LiveVoices();
}

void AudioSystem::SetMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    settingsDirty_ = true;
    Log::Info("[Audio] sound ", muted ? "muted" : "on");
}

void AudioSystem::ToggleMute() {
    SetMuted(!muted_);
}

void AudioSystem::SetMasterVolume(float volume) {
    const float v = ClampVolume(volume);
    if (v == masterVolume_) return;
    masterVolume_ = v;
    settingsDirty_ = true;
}

void AudioSystem::LoadSettings(const Store& store) {
    settingsLoaded_ = true;
    const int muted = store.GetInt(kMutedKey, 0);
    if (muted != 0 && muted != 1)
        Log::Warning("[Audio] stored ", kMutedKey, " = ", muted, " is neither 0 nor 1; sound on");
    muted_ = muted == 1;
    const int percent = store.GetInt(kVolumeKey, 100);
    if (percent < 0 || percent > 100)
        Log::Warning("[Audio] stored ", kVolumeKey, " = ", percent, " is outside 0..100; clamped");
    masterVolume_ = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
    // What was just read needs no writing back at the end of the frame.
    settingsDirty_ = false;
}

void AudioSystem::SaveSettings(World& world) {
    // Cleared before the store is looked up, so a world without one does not retry each frame.
    settingsDirty_ = false;
    Store* store = world.GetSubsystem<Store>();
    if (!store) return;
    store->SetInt(kMutedKey, muted_ ? 1 : 0);
    // Rounded to whole percent: 0.256 is stored as 26 and loads as 0.26.
    store->SetInt(kVolumeKey, static_cast<int>(std::lround(masterVolume_ * 100.0f)));
}

std::vector<AudioSystem::PlayRecord> AudioSystem::RecentPlays() const {
    std::vector<PlayRecord> out;
    out.reserve(history_.size());
    // Until the ring is full, the records lie in order from index 0. After that historyNext_ marks
    // the oldest: the 257th play overwrites slot 0 and sets it to 1, so copying starts at slot 1
    // and ends with slot 0.
    if (history_.size() < kHistory) return history_;
    for (size_t i = 0; i < kHistory; ++i) out.push_back(history_[(historyNext_ + i) % kHistory]);
    return out;
}

void AudioSystem::ClearRecentPlays() {
    history_.clear();
    historyNext_ = 0;
}

void AudioSystem::RecordPlay(AudioSource& source, const std::shared_ptr<AudioClip>& clip,
                             float volume, bool oneShot) {
    PlayRecord r{Ref<AudioSource>(&source), clip, volume, oneShot, now_};
    if (history_.size() < kHistory) {
        history_.push_back(std::move(r));
    } else {
        history_[historyNext_] = std::move(r);
        historyNext_ = (historyNext_ + 1) % kHistory;
    }
}

AudioListener* AudioSystem::ActiveListener() const {
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
        if (AudioListener* l = it->Get()) return l;
    return nullptr;
}

void AudioSystem::AddSource(AudioSource& source) {
    // A second entry would make Advance run twice per frame and double the speed of the source.
    for (const auto& r : sources_)
        if (r.Get() == &source) return;
    sources_.emplace_back(&source);
}

void AudioSystem::RemoveSource(AudioSource& source) {
    for (VoiceId v : source.retired_) backend_->Stop(v);
    source.retired_.clear();
    if (source.mainVoice_) backend_->Stop(source.mainVoice_);
    source.mainVoice_ = 0;
    // Counts the last Play as handled, so no later Sync starts a voice for it.
    source.mainSerial_ = source.playSerial_;
    for (auto& shot : source.oneShots_) {
        if (shot.voice) backend_->Stop(shot.voice);
        shot.voice = 0;
    }
    std::erase_if(sources_, [&](const Ref<AudioSource>& r) { return r.Get() == &source || !r; });
}

void AudioSystem::AddListener(AudioListener& listener) {
    // Removing it first keeps one entry per listener and puts a re-added one at the end, where
    // ActiveListener looks first.
    RemoveListener(listener);
    listeners_.emplace_back(&listener);
}

void AudioSystem::RemoveListener(AudioListener& listener) {
    std::erase_if(listeners_,
                  [&](const Ref<AudioListener>& r) { return r.Get() == &listener || !r; });
}

// ---- the clock ----------------------------------------------------------------------------

void AudioSystem::FrameBegin(World& world) {
    const Time& t = world.GetTime();
    if (!settingsLoaded_) {
        settingsLoaded_ = true;
        if (const Store* store = world.GetSubsystem<Store>()) {
            // Settings made in code before the first frame win over the stored ones.
            if (!settingsDirty_) LoadSettings(*store);
        }
    }
    if (InputService* input = InputService::Find(world)) {
        // BeginFrame comes before the key is read, and the settings are loaded by now, so M flips
        // the stored state.
        input->BeginFrame(t.frameCount, t.unscaledDeltaTime);
        if (input->GetKeyDown(KeyCode::M)) ToggleMute();
    }
    now_ = t.unscaledTime;
    const double dt = t.unscaledDeltaTime;
    bool stale = false;
    for (const auto& r : sources_) {
        if (AudioSource* s = r.Get())
            Advance(*s, dt);
        else
            stale = true;
    }
    if (stale) std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
}

void AudioSystem::Advance(AudioSource& s, double dt) {
    using State = AudioSource::State;
    // Assigning another clip stops the running pass.
    if (s.state_ != State::Stopped && s.playing_ != s.clip) s.StopMain();
    // One step in clip seconds, shared by the clip and its one-shots: 0.02 s at pitch 1.5 moves
    // them 0.03 s.
    const double rate = dt * ClampPitch(s.pitch);
    if (s.state_ == State::Playing) {
        const double length = s.playing_->Length();
        s.time_ += rate;
        if (s.time_ >= length - kEndSlack) {
            if (s.loop && length > 0.0) {
                // Keeps the overshoot so that loops stay in step: on a 1 s clip, 0.99 + 0.02 wraps
                // to 0.01. A clock inside the slack but still below the length is unchanged by
                // fmod, hence the second test that sets it to 0.
                s.time_ = std::fmod(s.time_, length);
                if (s.time_ >= length - kEndSlack) s.time_ = 0.0;
            } else {
                s.StopMain();
            }
        }
    }
    auto& shots = s.oneShots_;
    for (size_t i = 0; i < shots.size();) {
        AudioSource::OneShot& shot = shots[i];
        if (!shot.paused) shot.time += rate;
        if (shot.time >= shot.clip->Length() - kEndSlack) {
            s.RetireOneShot(shot);
            shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// ---- the device ---------------------------------------------------------------------------

VoiceParams AudioSystem::Params(const AudioSource& s, float volume, const Vec3& listenerPos,
                                const Quat& listenerInverse, float& attenuation) const {
    VoiceParams p;
    p.pitch = std::max(0.01f, ClampPitch(s.pitch));
    p.loop = false;
    attenuation = 1.0f;
    const float blend = Clamp01(s.spatialBlend);
    if (blend > 0.0f) {
        // Turned into the listener's frame, so the direction is relative to where the ears face;
        // the rotation leaves the length unchanged.
        const Vec3 offset = listenerInverse * (s.GetTransform().Position() - listenerPos);
        const float distance = Length(offset);
        const float minD = std::max(0.0f, s.minDistance);
        const float maxD = std::max(minD, s.maxDistance);
        // Inverse-distance rolloff, clamped between the two distances.
        const float far = std::clamp(distance, minD, maxD);
        // Distance 4 with a minimum of 1 gives 0.25, and a blend of 0.5 makes that 0.625. A
        // minimum of 0 turns attenuation off, which also avoids dividing zero by zero.
        const float inverse = (minD > 0.0f && far > 0.0f) ? minD / far : 1.0f;
        attenuation = LerpUnclamped(1.0f, inverse, blend);
        if (distance > 1e-4f) {
            p.positional = true;
            p.direction = offset / distance;
        }
    }
    // The master gain is left out, as FrameEnd gives it to the backend for all voices together.
    p.gain = ClampVolume(s.volume) * ClampVolume(volume) * attenuation;
    return p;
}

void AudioSystem::FrameEnd(World& world) {
    if (settingsDirty_) SaveSettings(world);
    const float gain = OutputGain();
    // appliedGain_ starts at -1, which no output gain equals, so the first frame sends it.
    if (gain != appliedGain_) {
        backend_->SetMasterGain(gain);
        appliedGain_ = gain;
    }
    Vec3 listenerPos(0.0f);
    Quat listenerInverse = Identity();
    // The ears: an enabled listener, else the camera that draws the scene.
    Transform* ears = nullptr;
    if (AudioListener* l = ActiveListener())
        ears = &l->GetTransform();
    else if (Camera* c = Camera::Current(world))
        ears = &c->GetTransform();
    if (ears) {
        listenerPos = ears->Position();
        listenerInverse = Inverse(ears->Rotation());
    }
    for (const auto& r : sources_)
        if (AudioSource* s = r.Get()) Sync(*s, listenerPos, listenerInverse);
    backend_->EndFrame();
}

void AudioSystem::Sync(AudioSource& s, const Vec3& listenerPos, const Quat& listenerInverse) {
    using State = AudioSource::State;
    for (VoiceId v : s.retired_) backend_->Stop(v);
    s.retired_.clear();
    // Repeated from Advance, since game code can assign another clip between the two hooks.
    if (s.state_ != State::Stopped && s.playing_ != s.clip) s.StopMain();

    float attenuation = 1.0f;
    VoiceParams p = Params(s, 1.0f, listenerPos, listenerInverse, attenuation);
    s.effectiveGain_ = s.state_ == State::Stopped ? 0.0f : p.gain * OutputGain();

    if (s.state_ == State::Stopped) {
        if (s.mainVoice_) backend_->Stop(s.mainVoice_);
        s.mainVoice_ = 0;
        s.mainSerial_ = s.playSerial_;
    } else {
        p.loop = s.loop;
        const bool paused = s.state_ == State::Paused;
        // A new serial means Play ran since the last Sync. Start gets the present clock, so a
        // SetTime made after that Play is already included and the seek serial is only copied. The
        // Play serial is taken over even when no voice came back, so a failed start is not
        // retried.
        if (s.mainSerial_ != s.playSerial_) {
            if (s.mainVoice_) backend_->Stop(s.mainVoice_);
            s.mainVoice_ = backend_->Start(s.playing_, s.time_, p);
            s.mainSerial_ = s.playSerial_;
            s.mainSeek_ = s.seekSerial_;
            s.mainPaused_ = false;
        } else if (s.mainVoice_) {
            backend_->Update(s.mainVoice_, p);
            if (s.mainSeek_ != s.seekSerial_) {
                backend_->Seek(s.mainVoice_, s.time_);
                s.mainSeek_ = s.seekSerial_;
            }
        }
        // A fresh voice counts as running, so Play followed by Pause within one frame starts it
        // and then holds it here.
        if (s.mainVoice_ && paused != s.mainPaused_) {
            backend_->SetPaused(s.mainVoice_, paused);
            s.mainPaused_ = paused;
        }
    }

    for (AudioSource::OneShot& shot : s.oneShots_) {
        VoiceParams q = p;
        q.loop = false;
        // Replaces the clip's gain with the one-shot's own; the distance factor is shared because
        // both come from the same object.
        q.gain = ClampVolume(s.volume) * shot.volume * attenuation;
        if (!shot.started) {
            // Started at most once: a one-shot that found no free voice stays unheard rather
            // than starting late.
            shot.started = true;
            shot.voice = backend_->Start(shot.clip, shot.time, q);
            if (shot.voice && shot.paused) backend_->SetPaused(shot.voice, true);
        } else if (shot.voice) {
            backend_->Update(shot.voice, q);
            backend_->SetPaused(shot.voice, shot.paused);
        }
    }
}

}  // namespace Engine
