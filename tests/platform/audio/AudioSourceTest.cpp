// Playback state and clock of audio sources on the silent backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A silent clip of the given length at 1 kHz, so lengths are exact in frames.
std::shared_ptr<AudioClip> ClipOf(double seconds, const char* name = "test") {
    // The samples are value-initialised to zero, one per millisecond: 0.5 s gives 500 frames, and
    // 0.0 s gives an empty clip.
    return std::make_shared<AudioClip>(name, 1000, 1,
                                       std::vector<int16_t>(static_cast<size_t>(seconds * 1000)));
}

// Gives each test a silent audio system and one source with no clip. The world owns both, so the
// raw pointers are valid as long as it is. Tests count time in frames of 1/60 s: Frames(30) is
// half a second.
class AudioTest : public Testing::EngineTest {
protected:
    AudioTest() {
        audio = world->AddSubsystem(std::make_unique<AudioSystem>(AudioSystem::Output::Silent));
        source = Make("Speaker")->AddComponent<AudioSource>();
    }
    AudioSystem* audio;
    AudioSource* source;
};

TEST_F(AudioTest, LoopedSourcePlaysAcrossFramesUntilStopped) {
    source->clip = ClipOf(0.5);
    source->loop = true;
    source->Play();
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        ASSERT_TRUE(source->IsPlaying()) << "frame " << i;
        // A looping clock wraps back at the clip's end, so it stays below the length.
        ASSERT_LT(source->GetTime(), 0.5f);
    }
    // 200 frames = 3.333 s: the clock has wrapped six times.
    EXPECT_NEAR(source->GetTime(), std::fmod(200.0 / 60.0, 0.5), 1e-4);
    // Wrapping reuses the running voice; the passes do not each add one.
    EXPECT_EQ(audio->LiveVoices(), 1u);
    source->Stop();
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->GetTime(), 0.0f);
    EXPECT_EQ(audio->LiveVoices(), 0u);
}

TEST_F(AudioTest, NonLoopedClipStopsAtItsEnd) {
    source->clip = ClipOf(1.0);
    source->Play();
    // 59 frames reach 0.983 s, just short of the end. The 60th brings the clock to 1.0 s, and the
    // clip must end in that very frame even though 1/60 is not exact in a float.
    Frames(59);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->GetTime(), 59.0 / 60.0, 1e-4);
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->clip->Name(), "test") << "the clip stays assigned after it ends";
    EXPECT_EQ(audio->LiveVoices(), 0u);
}

TEST_F(AudioTest, SwitchingLoopOffLetsTheRunningPassEnd) {
    source->clip = ClipOf(1.0);
    source->loop = true;
    source->Play();
    Frames(90);  // 1.5 s: second pass, 0.5 s in
    ASSERT_TRUE(source->IsPlaying());
    // The loop flag counts when the clock reaches the end, not when Play was called. From 0.5 s
    // into the pass, 29 frames lead to 0.983 s and one more to the end.
    source->loop = false;
    Frames(29);
    EXPECT_TRUE(source->IsPlaying());
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, OneShotDoesNotReplaceTheClip) {
    auto music = ClipOf(10.0, "music");
    auto chime = ClipOf(0.25, "chime");
    source->clip = music;
    source->loop = true;
    source->Play();
    Frames(30);
    source->PlayOneShot(chime, 0.5f);
    // The one-shot is listed at once, before a frame has run, with the volume given to the call.
    ASSERT_EQ(source->OneShots().size(), 1u);
    EXPECT_EQ(source->OneShots()[0].volume, 0.5f);
    EXPECT_EQ(source->clip, music);
    Frames(1);
    // The music and the chime sound together, each on its own voice.
    EXPECT_EQ(audio->LiveVoices(), 2u);
    EXPECT_NEAR(source->GetTime(), 31.0 / 60.0, 1e-4) << "the clip's clock is not reset";

    // With the frame above this makes 16 frames, or 0.267 s, just past the chime's length.
    Frames(15);  // the 0.25 s chime has ended
    EXPECT_TRUE(source->OneShots().empty());
    EXPECT_TRUE(source->IsClipPlaying());
    EXPECT_EQ(audio->LiveVoices(), 1u);
    // This counts the one-shots started, so it stays at 1 after the chime has left the list of
    // sounding ones.
    EXPECT_EQ(source->OneShotCount(), 1u);

    // The history runs from oldest to newest, so the music's Play comes before the chime.
    const auto plays = audio->RecentPlays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_FALSE(plays[0].oneShot);
    EXPECT_EQ(plays[0].clip, music);
    EXPECT_TRUE(plays[1].oneShot);
    EXPECT_EQ(plays[1].clip, chime);
    EXPECT_EQ(plays[1].volume, 0.5f);
    EXPECT_EQ(plays[1].source.Get(), source);
}

TEST_F(AudioTest, OneShotAloneCountsAsPlaying) {
    // A weapon only clicks when its source is silent; a shot playing as a one-shot counts.
    source->PlayOneShot(ClipOf(0.1));
    EXPECT_TRUE(source->IsPlaying());
    // IsPlaying covers the clip and the one-shots, while IsClipPlaying looks at the clip alone.
    EXPECT_FALSE(source->IsClipPlaying());
    // Six frames are exactly the 0.1 s of the one-shot.
    Frames(6);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, PauseKeepsThePosition) {
    source->clip = ClipOf(2.0);
    // Started before Play to show that starting the clip leaves a sounding one-shot alone.
    source->PlayOneShot(ClipOf(1.0));
    source->Play();
    Frames(30);
    source->Pause();
    const float held = source->GetTime();
    EXPECT_NEAR(held, 0.5f, 1e-4);
    // Two seconds are longer than what remains of either sound, so both would be over if their
    // clocks still ran.
    Frames(120);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    // Exact equality is meant: a paused clock is not advanced at all.
    EXPECT_EQ(source->GetTime(), held);
    ASSERT_EQ(source->OneShots().size(), 1u) << "a paused one-shot is held, not dropped";
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());
    Frames(30);
    EXPECT_NEAR(source->GetTime(), 1.0f, 1e-4);
}

TEST_F(AudioTest, PlayRestartsAPausedOrRunningClip) {
    source->clip = ClipOf(2.0);
    source->Play();
    Frames(30);
    // Play on a running clip rewinds it to zero immediately, without waiting for a frame.
    source->Play();
    EXPECT_EQ(source->GetTime(), 0.0f);
    Frames(30);
    source->Pause();
    // Play after Pause starts from the beginning; carrying on from the held position is what
    // UnPause does.
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->GetTime(), 0.0f);
    Frames(1);
    EXPECT_EQ(audio->LiveVoices(), 1u) << "a restart reuses no stale voice";
}

TEST_F(AudioTest, HigherPitchPlaysFaster) {
    auto swim = ClipOf(1.0);
    AudioSource* slow = source;
    AudioSource* fast = Make("Fast")->AddComponent<AudioSource>();
    // Both sources share one clip object, so position and pitch have to be kept per source.
    for (AudioSource* s : {slow, fast}) s->clip = swim;
    slow->pitch = 0.9f;
    fast->pitch = 1.15f;
    slow->Play();
    fast->Play();
    Frames(30);
    // The clock counts clip time, which is real time multiplied by pitch: 0.5 s gives 0.45 s here
    // and 0.575 s at the fast pitch.
    EXPECT_NEAR(slow->GetTime(), 0.5 * 0.9, 1e-4);
    EXPECT_NEAR(fast->GetTime(), 0.5 * 1.15, 1e-4);
    // 1 s of clip lasts 1/1.15 = 0.87 s at the fast pitch and 1.11 s at the slow one.
    Frames(23);  // 0.883 s
    // After 53 frames the fast clock has covered 0.883 * 1.15 = 1.016 s and is past the end, while
    // the slow one is at 0.795 s.
    EXPECT_FALSE(fast->IsPlaying());
    EXPECT_TRUE(slow->IsPlaying());
    Frames(14);  // 1.117 s
    // After 67 frames the slow clock has covered 1.117 * 0.9 = 1.005 s.
    EXPECT_FALSE(slow->IsPlaying());
}

TEST_F(AudioTest, UnsetClipPlaysNothingAndRaisesNothing) {
    source->Play();
    // A null clip is ignored completely: it neither raises the one-shot count nor enters the play
    // history, as checked below.
    source->PlayOneShot(nullptr, 1.0f);
    source->Pause();
    source->UnPause();
    // Without a clip there is nothing to seek in, so the time stays at zero.
    source->SetTime(1.0f);
    Frames(3);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->GetTime(), 0.0f);
    EXPECT_EQ(source->OneShotCount(), 0u);
    EXPECT_EQ(audio->LiveVoices(), 0u);
    EXPECT_TRUE(audio->RecentPlays().empty());
    EXPECT_EQ(log.ErrorCount(), 0u);
    // An empty clip is as good as none.
    source->clip = ClipOf(0.0);
    // A clip of zero frames would be over as soon as it began, so Play does not start it.
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, AssigningAnotherClipStopsTheRunningPass) {
    auto motor = ClipOf(1.0, "motor");
    auto end = ClipOf(0.5, "end");
    source->clip = motor;
    source->loop = true;
    source->Play();
    Frames(10);
    // The arm rig's release: loop off, pause, switch to the end clip, play it once.
    source->loop = false;
    source->Pause();
    source->clip = end;
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    Frames(1);
    EXPECT_EQ(audio->LiveVoices(), 1u);
    // 31 frames in all, 0.517 s, outlast the 0.5 s clip. It ends after one pass because looping
    // was switched off before the change.
    Frames(30);
    EXPECT_FALSE(source->IsPlaying());
    // Assigning without Play leaves the source silent.
    source->clip = motor;
    source->Play();
    source->clip = end;
    // Assigning the clip was enough to end the pass; no Stop was called and no frame has run yet.
    EXPECT_FALSE(source->IsPlaying());
    Frames(1);
    EXPECT_EQ(audio->LiveVoices(), 0u);
}

TEST_F(AudioTest, ClockRunsOnRealTimeWhileTheGameIsPaused) {
    source->clip = ClipOf(1.0);
    source->Play();
    // A time scale of zero halts game time, yet 30 frames still move the audio clock by half a
    // second.
    world->SetTimeScale(0.0f);
    Frames(30);
    EXPECT_NEAR(source->GetTime(), 0.5f, 1e-4);
}

TEST_F(AudioTest, PlayOnAwakeAndDisabling) {
    // A dormant object lets the fields be filled in first; playOnAwake must already be set when
    // Awaken runs.
    Object* o = world->CreateDormant("Music");
    auto* music = o->AddComponent<AudioSource>();
    music->clip = ClipOf(3.0);
    music->loop = true;
    music->playOnAwake = true;
    world->Awaken(o);
    EXPECT_TRUE(music->IsPlaying());
    Frames(2);
    EXPECT_EQ(audio->LiveVoices(), 1u);
    o->SetActive(false);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(audio->LiveVoices(), 0u) << "a disabled source frees its voices at once";
    music->Play();
    music->PlayOneShot(music->clip);
    EXPECT_FALSE(music->IsPlaying()) << "a switched-off source stays silent";
    o->SetActive(true);
    // Becoming active starts the music again without a further Play call, with playOnAwake still
    // set.
    EXPECT_TRUE(music->IsPlaying());
    Frames(1);
    world->Destroy(o);
    Frames(1);
    EXPECT_EQ(audio->LiveVoices(), 0u);
}

TEST_F(AudioTest, SpatialSoundFadesWithDistanceFromTheListener) {
    Object* ears = Make("Camera");
    ears->AddComponent<AudioListener>();
    // With the listener at z = -10, a source at z lies z + 10 units away.
    ears->GetTransform().SetPosition(Vec3(0, 0, -10));
    source->clip = ClipOf(5.0);
    source->loop = true;
    source->spatialBlend = 1.0f;
    source->minDistance = 2.0f;
    source->Play();
    struct Case {
        float z;
        float blend;
        float gain;
    };
    // Inverse-distance rolloff from minDistance; a blend mixes in the flat 2D gain.
    const Case cases[] = {{-9, 1, 1.0f}, {-8, 1, 1.0f}, {-6, 1, 0.5f},
                          {10, 1, 0.1f}, {-6, 0, 1.0f}, {-6, 0.5f, 0.75f}};
    // Gain is minDistance over distance, and at most 1. At z = -6 the distance is 4 and the gain 2
    // / 4 = 0.5; at z = 10 it is 2 / 20 = 0.1; at z = -9 the source is inside minDistance and
    // stays at 1. Blend 0.5 at z = -6 averages the flat 1.0 with 0.5 to 0.75.
    for (const Case& c : cases) {
        source->GetTransform().SetPosition(Vec3(0, 0, c.z));
        source->spatialBlend = c.blend;
        // The gain is read after a frame so that the new position and blend have been taken up.
        Frames(1);
        EXPECT_NEAR(source->EffectiveGain(), c.gain, 1e-5) << "z " << c.z << " blend " << c.blend;
    }
    audio->SetMasterVolume(0.5f);
    Frames(1);
    // The last case is still in place, so its 0.75 is halved to 0.375 by the master volume.
    EXPECT_NEAR(source->EffectiveGain(), 0.5f * 0.75f, 1e-5);
    audio->ToggleMute();
    Frames(1);
    EXPECT_EQ(source->EffectiveGain(), 0.0f);
    EXPECT_TRUE(source->IsPlaying()) << "muting silences without stopping";
}

TEST_F(AudioTest, WithoutAListenerTheDrawingCameraHears) {
    Object* low = Make("Low");
    low->AddComponent<Camera>()->depth = 0;
    Object* high = Make("High");
    high->AddComponent<Camera>()->depth = 5;
    high->GetTransform().SetPosition(Vec3(100, 0, 0));
    source->clip = ClipOf(5.0);
    source->spatialBlend = 1.0f;
    source->minDistance = 1.0f;
    source->GetTransform().SetPosition(Vec3(96, 0, 0));
    source->Play();
    Frames(1);
    // The camera with the greater depth hears: it is 4 units from the source, giving 1 / 4. The
    // one at the origin would give 1 / 96.
    EXPECT_NEAR(source->EffectiveGain(), 0.25f, 1e-5);
    Object* ears = Make("Ears");
    ears->AddComponent<AudioListener>();
    Frames(1);
    // The new listener sits at the origin, 96 units away, and takes over from both cameras.
    EXPECT_NEAR(source->EffectiveGain(), 1.0f / 96.0f, 1e-5) << "a listener comes first";
}

// A deferred clip plays on the silent backend by its length alone; its samples are made once,
// when first asked for, and a maker that gets the count wrong is held to the length.
TEST_F(AudioTest, DeferredClipsMakeTheirSamplesOnFirstUse) {
    int made = 0;
    // Returns a maker of n samples that counts its calls. The inner lambda copies n, since that
    // parameter is gone once the outer call returns, but refers to the counter so the test can
    // read it.
    auto make = [&made](size_t n) {
        return [&made, n] {
            ++made;
            return std::vector<int16_t>(n, 7);
        };
    };
    // The length is given in frames, while the maker supplies samples: 500 frames of two channels
    // need 1000.
    auto clip = AudioClip::Deferred("later", 1000, 2, 500, make(1000));
    EXPECT_DOUBLE_EQ(clip->Length(), 0.5);
    EXPECT_EQ(clip->Channels(), 2);
    source->clip = clip;
    source->Play();
    Frames(29);
    EXPECT_TRUE(source->IsPlaying());
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());
    // The clip has played to its end on the declared length alone, so the maker has not run.
    EXPECT_FALSE(clip->HasSamples());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(clip->Samples(), std::vector<int16_t>(1000, 7));
    EXPECT_EQ(clip->Samples().size(), 1000u);
    // Samples was called twice above but ran the maker once, so the result is kept.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(log.ErrorCount(), 0u);

    const struct {
        size_t made;
        const char* why;
    } wrong[] = {{300, "too few: padded with silence"}, {1500, "too many: cut"}};
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.why);
        // Cleared for each row, so the error found below belongs to this clip and not to the
        // previous one.
        log.Clear();
        auto bad = AudioClip::Deferred("wrong", 1000, 2, 500, make(w.made));
        ASSERT_EQ(bad->Samples().size(), 1000u);
        // Looks at the last sample kept from the maker: index 299 when it made 300, index 999 when
        // it made 1500. The samples that fit are left as they were made.
        EXPECT_EQ(bad->Samples()[std::min<size_t>(w.made, 1000) - 1], 7);
        // The final sample is 0 where silence was added, and 7 where the surplus was cut off.
        EXPECT_EQ(bad->Samples().back(), w.made < 1000 ? 0 : 7);
        EXPECT_TRUE(log.ContainsError("\"wrong\""));
        EXPECT_EQ(bad->FrameCount(), 500u);
    }
}

TEST_F(AudioTest, RecentPlaysKeepTheLatest) {
    auto click = ClipOf(0.01);
    // No frame runs in between, so none of the clicks can end. The volume serves as a serial
    // number for each play.
    for (size_t i = 0; i < AudioSystem::kHistory + 10; ++i)
        source->PlayOneShot(click, static_cast<float>(i) / 1000.0f);
    const auto plays = audio->RecentPlays();
    ASSERT_EQ(plays.size(), AudioSystem::kHistory);
    // Ten plays more than the history holds push out numbers 0 to 9, so the oldest one left is
    // number 10.
    EXPECT_FLOAT_EQ(plays.front().volume, 10.0f / 1000.0f);
    EXPECT_FLOAT_EQ(plays.back().volume, (AudioSystem::kHistory + 9) / 1000.0f);
    EXPECT_LE(source->OneShots().size(), 32u) << "sounding one-shots are bounded";
}

}  // namespace
