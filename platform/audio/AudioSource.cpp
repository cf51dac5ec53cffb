/*
 * Keeps the playback state of one sound emitter and leaves the output device to AudioSystem. Play,
 * Pause and SetTime change the state, the clock and two serial numbers; the system advances the
 * clock at the start of a frame, and at its end compares the serials with what the device last
 * got. Voices of dropped one-shots wait in a retired list until the system stops them. Enabling
 * registers the source with the system; disabling stops it and takes it off again.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Engine {

namespace {
// One-shots beyond this many on one source replace the oldest; a footstep or shot source
// never needs more, and the bound keeps a runaway caller from growing the list.
constexpr size_t kMaxOneShots = 32;
}  // namespace

SW_REFLECT(AudioSource) {
    type.Field("clip", &AudioSource::clip);
    type.Field("volume", &AudioSource::volume);
    type.Field("pitch", &AudioSource::pitch);
    type.Field("loop", &AudioSource::loop);
    type.Field("spatialBlend", &AudioSource::spatialBlend);
    type.Field("playOnAwake", &AudioSource::playOnAwake);
    type.Field("minDistance", &AudioSource::minDistance);
    type.Field("maxDistance", &AudioSource::maxDistance);
    type.Op("Play", &AudioSource::Play);
    type.Op("Pause", &AudioSource::Pause);
    type.Op("UnPause", &AudioSource::UnPause);
    type.Op("Stop", &AudioSource::Stop);
}

AudioSystem* AudioSource::System() const {
    return GetWorld().GetSubsystem<AudioSystem>();
}

void AudioSource::Play() {
    // A switched-off source is not advanced by the system; it stays silent.
    if (!IsActiveAndEnabled()) return;
    if (!clip || clip->FrameCount() == 0) {
        StopMain();
        return;
    }
    playing_ = clip;
    time_ = 0.0;
    state_ = State::Playing;
    // Sync compares this with the serial it last started, so a Play during a running pass restarts
    // the voice although the state stays Playing.
    ++playSerial_;
    for (OneShot& s : oneShots_) s.paused = false;
    if (AudioSystem* sys = System()) sys->RecordPlay(*this, clip, 1.0f, false);
}

void AudioSource::Pause() {
    if (ClipStillCurrent() && state_ == State::Playing) state_ = State::Paused;
    for (OneShot& s : oneShots_) s.paused = true;
}

void AudioSource::UnPause() {
    if (ClipStillCurrent() && state_ == State::Paused) state_ = State::Playing;
    for (OneShot& s : oneShots_) s.paused = false;
}

void AudioSource::Stop() {
    StopMain();
    for (OneShot& s : oneShots_) RetireOneShot(s);
    oneShots_.clear();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale) {
    if (!oneShotClip || oneShotClip->FrameCount() == 0 || !IsActiveAndEnabled()) return;
    // The list is oldest first, so a 33rd one-shot pushes out the front one. Its voice is retired
    // before the erase, or the id would be lost while it still sounds.
    if (oneShots_.size() >= kMaxOneShots) {
        RetireOneShot(oneShots_.front());
        oneShots_.erase(oneShots_.begin());
    }
    if (oneShots_.capacity() == 0) oneShots_.reserve(4);
    OneShot s;
    s.clip = oneShotClip;
    s.volume = std::clamp(volumeScale, 0.0f, 1.0f);
    oneShots_.push_back(std::move(s));
    ++oneShotCount_;
    if (AudioSystem* sys = System()) sys->RecordPlay(*this, oneShotClip, volumeScale, true);
}

bool AudioSource::IsPlaying() const {
    if (IsClipPlaying()) return true;
    for (const OneShot& s : oneShots_)
        if (!s.paused) return true;
    return false;
}

bool AudioSource::IsClipPlaying() const {
    return ClipStillCurrent() && state_ == State::Playing;
}

bool AudioSource::IsPaused() const {
    return ClipStillCurrent() && state_ == State::Paused;
}

float AudioSource::GetTime() const {
    return ClipStillCurrent() ? static_cast<float>(time_) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (!ClipStillCurrent()) return;
    const double length = playing_->Length();
    // Stays 1e-6 s short of the end, outside the slack at which AudioSystem ends a pass: 5 on a 2
    // s clip gives 1.999999.
    time_ = std::clamp(static_cast<double>(seconds), 0.0, std::max(0.0, length - 1e-6));
    ++seekSerial_;
}

void AudioSource::StopMain() {
    state_ = State::Stopped;
    playing_.reset();
    time_ = 0.0;
}

// Voice 0 means none, as for a one-shot not yet handed to the device.
void AudioSource::RetireOneShot(OneShot& shot) {
    if (shot.voice) retired_.push_back(shot.voice);
    shot.voice = 0;
}

void AudioSource::OnEnable() {
    if (AudioSystem* sys = System()) sys->AddSource(*this);
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    // Stop comes first: it moves the one-shot voices to the retired list, which RemoveSource then
    // stops, since Sync no longer visits a removed source.
    Stop();
    if (AudioSystem* sys = System()) sys->RemoveSource(*this);
}

}  // namespace Engine
