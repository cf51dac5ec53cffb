/*
 * Plays voices through a pool of OpenAL sources that grows on demand and is then reused. A VoiceId
 * names a slot and its generation; Update, SetPaused, Seek and Stop look it up through Find and
 * ignore one that no longer matches. Sample data sits in device buffers shared by all voices of a
 * clip. Create must succeed before anything else, because the AL calls act on the context it makes
 * current.
 */
#include "platform/audio/OpenALAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"

namespace Engine {

namespace {

// OpenAL Soft mixes up to 256 sources by default; the game never needs more than this many
// at once, and a fixed pool keeps voice start free of device allocations.
constexpr size_t kMaxVoices = 64;
// Voice ids carry the slot in the low bits and a generation above, so a stale id never
// reaches a reused slot.
constexpr uint32_t kSlotBits = 8;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

}  // namespace

// Owns all device objects. Slots stay in place once added, so a slot's index is part of its ids
// for good.
struct OpenALAudioBackend::Impl {
    struct Slot {
        ALuint source = 0;
        uint32_t generation = 1;
        bool used = false;
        std::shared_ptr<AudioClip> clip;  // keeps the buffer's clip alive while it plays
    };
    struct Buffer {
        // Weak, so that a cached buffer does not keep its clip in memory; key still allows an
        // address comparison after the clip is gone.
        std::weak_ptr<AudioClip> clip;
        const AudioClip* key = nullptr;
        ALuint buffer = 0;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<Slot> slots;
    std::vector<Buffer> buffers;
    size_t live = 0;
    bool reportedFull = false;
    bool reportedError = false;

    // The order matters: OpenAL refuses to delete a buffer attached to a source, and both need the
    // context, which in turn needs the device. The null checks let Create drop a half-built Impl.
    ~Impl() {
        for (Slot& s : slots) {
            if (s.source) {
                alSourceStop(s.source);
                alSourcei(s.source, AL_BUFFER, 0);
                alDeleteSources(1, &s.source);
            }
        }
        for (Buffer& b : buffers) alDeleteBuffers(1, &b.buffer);
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    Slot* Find(VoiceId id) {
        // The low bits hold the slot index plus one, which keeps 0 free for "no voice". Id 1283 is
        // 5 × 256 + 3: slot index 2, generation 5.
        const uint32_t index = (id & kSlotMask);
        if (index == 0 || index > slots.size()) return nullptr;
        Slot& s = slots[index - 1];
        if (!s.used || s.generation != (id >> kSlotBits)) return nullptr;
        return &s;
    }

    void CheckError(const char* what) {
        // Reading the error also clears it, so this happens even after the one report that is
        // logged.
        const ALenum e = alGetError();
        if (e != AL_NO_ERROR && !reportedError) {
            reportedError = true;
            Log::Error("[Audio] OpenAL error ", e, " in ", what);
        }
    }

    // The device buffer of a clip, made on first use. A buffer whose clip has gone is
    // replaced when another clip arrives at the same address.
    ALuint BufferFor(const std::shared_ptr<AudioClip>& clip) {
        for (Buffer& b : buffers) {
            if (b.key != clip.get()) continue;
            if (!b.clip.expired() && b.clip.lock() == clip) return b.buffer;
            // Same address, new clip: refill the old buffer (no voice uses a dead clip,
            // because every voice holds its clip).
            b.clip = clip;
            Fill(b.buffer, *clip);
            return b.buffer;
        }
        // Sweeping before each new buffer keeps the cache from growing with clips that have been
        // unloaded.
        PurgeDead();
        Buffer b;
        b.clip = clip;
        b.key = clip.get();
        alGenBuffers(1, &b.buffer);
        Fill(b.buffer, *clip);
        buffers.push_back(b);
        CheckError("creating a buffer");
        return b.buffer;
    }

    static void Fill(ALuint buffer, const AudioClip& clip) {
        const auto& s = clip.Samples();
        // OpenAL positions mono buffers only; a stereo clip plays without direction.
        alBufferData(buffer, clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s.data(),
                     static_cast<ALsizei>(s.size() * sizeof(int16_t)), clip.SampleRate());
    }

    void PurgeDead() {
        std::erase_if(buffers, [](Buffer& b) {
            if (!b.clip.expired()) return false;
            // No source can still be attached here, as a slot in use holds its clip and Stop
            // detaches the buffer.
            alDeleteBuffers(1, &b.buffer);
            return true;
        });
    }

    static void Apply(ALuint src, const VoiceParams& p) {
        alSourcef(src, AL_GAIN, std::clamp(p.gain, 0.0f, 1.0f));
        // OpenAL rejects a pitch of zero, hence the lower bound.
        alSourcef(src, AL_PITCH, std::clamp(p.pitch, 0.01f, 4.0f));
        alSourcei(src, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        // Sources sit around a fixed listener at the origin; the engine's forward (+Z) is
        // the device's -Z. Distance attenuation is already in the gain.
        if (p.positional)
            alSource3f(src, AL_POSITION, p.direction.x, p.direction.y, -p.direction.z);
        else
            alSource3f(src, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
};

// On failure the error is set and impl's destructor releases whatever was opened so far.
std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::Create(std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(nullptr);
    if (!impl->device) {
        error = "no audio output device could be opened";
        return nullptr;
    }
    impl->context = alcCreateContext(impl->device, nullptr);
    if (!impl->context || !alcMakeContextCurrent(impl->context)) {
        error = "the audio device refused a context";
        return nullptr;
    }
    alGetError();
    // Rolloff is computed by the caller, so OpenAL's own would attenuate a second time.
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.0f);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    // The first three numbers are the facing direction, the last three the up direction. Facing -Z
    // matches the sign flip in Apply.
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    // Room for the full pool, so adding a slot never moves the others.
    impl->slots.reserve(kMaxVoices);
    return std::unique_ptr<OpenALAudioBackend>(new OpenALAudioBackend(std::move(impl)));
}

OpenALAudioBackend::OpenALAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because deleting Impl needs its full type, which the header lacks.
OpenALAudioBackend::~OpenALAudioBackend() = default;

std::string OpenALAudioBackend::DeviceName() const {
    const ALCchar* name = alcGetString(impl_->device, ALC_DEVICE_SPECIFIER);
    return name ? name : "";
}

// Takes the first free slot, or adds one while the pool has room. Returns 0 without a voice for a
// null or empty clip or a full pool.
VoiceId OpenALAudioBackend::Start(const std::shared_ptr<AudioClip>& clip, double offset,
                                  const VoiceParams& params) {
    if (!clip || clip->FrameCount() == 0) return 0;
    Impl& m = *impl_;
    size_t index = m.slots.size();
    for (size_t i = 0; i < m.slots.size(); ++i)
        if (!m.slots[i].used) {
            index = i;
            break;
        }
    if (index == m.slots.size()) {
        if (m.slots.size() >= kMaxVoices) {
            if (!m.reportedFull) {
                m.reportedFull = true;
                Log::Warning("[Audio] all ", kMaxVoices, " voices are busy; a sound is dropped");
            }
            return 0;
        }
        Impl::Slot s;
        alGenSources(1, &s.source);
        if (alGetError() != AL_NO_ERROR) return 0;
        alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(s.source, AL_ROLLOFF_FACTOR, 0.0f);
        m.slots.push_back(s);
    }
    Impl::Slot& s = m.slots[index];
    s.used = true;
    s.clip = clip;
    // A new generation makes ids from the slot's earlier use fail in Find. It has 24 bits in the
    // id; at 2^24 the shifted value becomes 0 and counting restarts at 1.
    ++s.generation;
    if ((s.generation << kSlotBits) == 0) s.generation = 1;
    alSourcei(s.source, AL_BUFFER, static_cast<ALint>(m.BufferFor(clip)));
    Impl::Apply(s.source, params);
    // Set before playing, so the voice begins at the offset instead of jumping there.
    alSourcef(s.source, AL_SEC_OFFSET, static_cast<ALfloat>(std::max(0.0, offset)));
    alSourcePlay(s.source);
    m.CheckError("starting a voice");
    ++m.live;
    return static_cast<VoiceId>(index + 1) | (s.generation << kSlotBits);
}

void OpenALAudioBackend::Update(VoiceId voice, const VoiceParams& params) {
    if (Impl::Slot* s = impl_->Find(voice)) Impl::Apply(s->source, params);
}

void OpenALAudioBackend::SetPaused(VoiceId voice, bool paused) {
    Impl::Slot* s = impl_->Find(voice);
    if (!s) return;
    // The device state is checked because alSourcePlay would restart a playing source, and would
    // also revive one that has reached its end.
    ALint state = 0;
    alGetSourcei(s->source, AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING) alSourcePause(s->source);
    if (!paused && state == AL_PAUSED) alSourcePlay(s->source);
}

void OpenALAudioBackend::Seek(VoiceId voice, double offset) {
    if (Impl::Slot* s = impl_->Find(voice))
        alSourcef(s->source, AL_SEC_OFFSET, static_cast<ALfloat>(std::max(0.0, offset)));
}

// Detaching the buffer lets it be refilled or deleted once the clip is gone. The source itself is
// kept for the next Start. A repeated Stop finds no slot, so live is not lowered twice.
void OpenALAudioBackend::Stop(VoiceId voice) {
    Impl::Slot* s = impl_->Find(voice);
    if (!s) return;
    alSourceStop(s->source);
    alSourcei(s->source, AL_BUFFER, 0);
    s->used = false;
    s->clip.reset();
    --impl_->live;
}

void OpenALAudioBackend::SetMasterGain(float gain) {
    // The listener's gain scales all voices, so they need no update when the master volume
    // changes.
    alListenerf(AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
}

void OpenALAudioBackend::EndFrame() {
    impl_->CheckError("a frame's voice updates");
}

// Counts voices until Stop is called, including those the device has already played to the end.
size_t OpenALAudioBackend::LiveVoices() const {
    return impl_->live;
}

}  // namespace Engine
