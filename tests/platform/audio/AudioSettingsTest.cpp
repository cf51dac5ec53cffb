// The mute switch on the M key and the persisted mute and volume settings.
#include <gtest/gtest.h>

#include "platform/audio/AudioSystem.h"
#include "platform/input/InputService.h"
#include "platform/store/Store.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class AudioSettingsTest : public Testing::EngineTest {
protected:
    Store* AddStore(const std::string& file) {
        // An empty name selects a store in memory, without a file. The world owns the store, so
        // the returned pointer is valid only while that world lives.
        return world->AddSubsystem(file.empty() ? Store::OpenInMemory() : Store::Open(file));
    }
    AudioSystem* AddAudio() {
        return world->AddSubsystem(std::make_unique<AudioSystem>(AudioSystem::Output::Silent));
    }
};

TEST_F(AudioSettingsTest, MKeyTogglesMuteAndTheStoreKeepsIt) {
    Testing::TempDir dir;
    const std::string file = Store::FileIn(dir.Path());
    {
        // These pointers belong to the first world. The block ends their scope before that world
        // is replaced.
        Store* store = AddStore(file);
        AudioSystem* audio = AddAudio();
        auto* input = world->AddSubsystem(std::make_unique<InputService>());
        Frames(1);
        EXPECT_FALSE(audio->IsMuted());
        // The key is pressed and never released, so the later frames see it held.
        input->InjectKey(KeyCode::M, true);
        Frames(1);
        EXPECT_TRUE(audio->IsMuted());
        EXPECT_EQ(audio->OutputGain(), 0.0f);
        Frames(3);  // held: no further toggles
        EXPECT_TRUE(audio->IsMuted());
        EXPECT_EQ(store->GetInt(AudioSystem::kMutedKey), 1);
        audio->SetMasterVolume(0.35f);
        Frames(1);
        // Volume is stored as a whole percentage: 0.35 becomes 35, and the second run divides it
        // back.
        EXPECT_EQ(store->GetInt(AudioSystem::kVolumeKey), 35);
    }
    // A new run reads both back at its first frame.
    world = std::make_unique<World>(1);
    // Assigning the new world destroyed the old one along with its store, so the values can come
    // only from the file.
    AddStore(file);
    AudioSystem* audio = AddAudio();
    Frames(1);
    EXPECT_TRUE(audio->IsMuted());
    EXPECT_FLOAT_EQ(audio->MasterVolume(), 0.35f);
}

TEST_F(AudioSettingsTest, BadStoredValuesAreClampedWithAWarning) {
    Store* store = AddStore("");
    // Both values are stored before the audio system exists, so its first frame finds them. 250 is
    // clamped to 100, a volume of 1.0, while 7 counts as not muted instead of as true.
    store->SetInt(AudioSystem::kVolumeKey, 250);
    store->SetInt(AudioSystem::kMutedKey, 7);
    AudioSystem* audio = AddAudio();
    Frames(1);
    EXPECT_FLOAT_EQ(audio->MasterVolume(), 1.0f);
    EXPECT_FALSE(audio->IsMuted());
    EXPECT_TRUE(log.Contains("Engine.Audio.Volume = 250 is outside 0..100"));
    EXPECT_TRUE(log.Contains("Engine.Audio.Muted = 7 is neither 0 nor 1"));
}

TEST_F(AudioSettingsTest, WithoutAStoreSettingsStayInMemory) {
    AudioSystem* audio = AddAudio();
    audio->ToggleMute();
    // A volume below zero is clamped to 0, also when it is set from code.
    audio->SetMasterVolume(-3.0f);
    Frames(2);
    EXPECT_TRUE(audio->IsMuted());
    EXPECT_EQ(audio->MasterVolume(), 0.0f);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

}  // namespace
