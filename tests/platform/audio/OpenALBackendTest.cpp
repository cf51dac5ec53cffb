// The OpenAL Soft backend on the library's null output: voices start, follow the system's
// clock and are all released, without device errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/OpenALAudioBackend.h"
#include "platform/core/Object.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class OpenALTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        // The null output mixes like a sound card but sends the result nowhere.
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::string error;
        auto backend = OpenALAudioBackend::Create(error);
        SW_REQUIRE_DEVICE(backend, "OpenAL Soft null output unavailable: " << error);
        audio = world->AddSubsystem(std::make_unique<AudioSystem>(std::move(backend)));
    }
    AudioSystem* audio = nullptr;
};

std::shared_ptr<AudioClip> Tone(double seconds, int channels = 1) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * 8000) * channels);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>((i % 40) * 800 - 16000);
    return std::make_shared<AudioClip>("tone", 8000, channels, std::move(s));
}

TEST_F(OpenALTest, VoicesFollowTheClockAndAreReleased) {
    EXPECT_STREQ(audio->BackendName(), "OpenAL Soft");
    auto* a = Make("A")->AddComponent<AudioSource>();
    auto* b = Make("B")->AddComponent<AudioSource>();
    b->GetTransform().SetPosition(Vec3(3, 0, 4));
    b->spatialBlend = 1.0f;
    a->clip = Tone(0.5);
    b->clip = Tone(2.0, 2);
    b->loop = true;
    a->Play();
    b->Play();
    b->PlayOneShot(Tone(0.1), 0.5f);
    Frames(1);
    EXPECT_EQ(audio->LiveVoices(), 3u);
    b->Pause();
    b->pitch = 1.5f;
    audio->ToggleMute();
    Frames(10);
    b->UnPause();
    b->SetTime(1.0f);
    Frames(30);  // 0.68 s: the 0.5 s clip and the one-shot are over
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(audio->LiveVoices(), 1u);
    // The same clip object is reused for a new pass without a new device buffer.
    a->Play();
    Frames(1);
    EXPECT_EQ(audio->LiveVoices(), 2u);
    world->Destroy(&b->GetObject());
    a->Stop();
    Frames(1);
    EXPECT_EQ(audio->LiveVoices(), 0u);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

TEST_F(OpenALTest, ManyOneShotsNeverExhaustTheDevice) {
    auto click = Tone(0.05);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 40; ++i) sources.push_back(Make("S")->AddComponent<AudioSource>());
    for (int frame = 0; frame < 20; ++frame) {
        for (AudioSource* s : sources) s->PlayOneShot(click);
        Frames(1);
    }
    // More sounds than voices: the extra ones are dropped with one warning, never an error.
    EXPECT_LE(audio->LiveVoices(), 64u);
    EXPECT_EQ(log.Count("voices are busy"), 1u);
    EXPECT_EQ(log.ErrorCount(), 0u);
    for (AudioSource* s : sources) s->Stop();
    Frames(1);
    EXPECT_EQ(audio->LiveVoices(), 0u);
}

}  // namespace
