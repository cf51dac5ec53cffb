// Audio components in scene files: clips by asset path, whether made in code or read from
// WAV, and a source that plays on awake once the scene is built.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/assets/SceneFile.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/WavFile.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Object.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

TEST(AudioScene, SourcesInASceneFileFindMadeAndLoadedClips) {
    Testing::TempDir dir;
    const std::string oldRoot = AssetRegistry::Root();
    // The root is shared by the whole process, so the old one is kept and put back at the end.
    AssetRegistry::SetRoot(dir.Path());
    RegisterAudioTypes();
    std::string error;
    auto horn = std::make_shared<AudioClip>("horn", 8000, 1, std::vector<int16_t>(8000));
    // No file exists for this path; the clip can be found solely because it is put into the
    // registry here.
    AssetRegistry::Put(AudioClip::kAssetType, "sounds/horn", horn);
    std::filesystem::create_directories(dir.Path() + "/sounds");
    // 800 samples at 8000 Hz make 0.1 s, the length checked after loading.
    ASSERT_TRUE(WavFile::Write(AudioClip("step", 8000, 1, std::vector<int16_t>(800)),
                               dir.Path() + "/sounds/step.wav", error));

    const char* text = R"({"objects": [
        {"name": "Truck", "components": [
            {"type": "AudioSource", "fields": {"clip": "sounds/horn", "volume": 0.5,
                                               "loop": true, "playOnAwake": true,
                                               "spatialBlend": 1}}]},
        {"name": "Man", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/step.wav"}}]},
        {"name": "Camera", "components": [{"type": "AudioListener"}]}
    ]})";
    std::vector<std::string> errors;
    auto scene = SceneFile::Parse(text, "audio.json", {}, errors);
    // The error list may be empty, and calling front() on an empty vector is undefined, hence the
    // test before it.
    ASSERT_TRUE(scene) << (errors.empty() ? "" : errors.front());

    World world(1);
    // The audio system has to be in the world before Build, because Truck is expected to be
    // playing as soon as Build returns, before any step.
    AudioSystem* audio =
        world.AddSubsystem(std::make_unique<AudioSystem>(AudioSystem::Output::Silent));
    scene->Build(world, false);
    auto* truck = world.Find("Truck")->GetComponent<AudioSource>();
    auto* man = world.Find("Man")->GetComponent<AudioSource>();
    ASSERT_TRUE(truck && man);
    // Compares pointers: the source shares the registered clip and does not hold a copy.
    EXPECT_EQ(truck->clip, horn);
    EXPECT_FLOAT_EQ(truck->volume, 0.5f);
    EXPECT_TRUE(truck->IsPlaying()) << "plays on awake";
    ASSERT_TRUE(man->clip);
    EXPECT_DOUBLE_EQ(man->clip->Length(), 0.1);
    EXPECT_FALSE(man->IsPlaying());
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(audio->ActiveListener(), world.Find("Camera")->GetComponent<AudioListener>());
    // One voice belongs to Truck. Man has a clip but does not ask to play on awake, so it adds
    // none.
    EXPECT_EQ(audio->LiveVoices(), 1u);

    // Written back, a made clip keeps the path it was put under.
    const std::string written = SceneFile::Write({world.Find("Truck")});
    // A made clip has no file to point to, so its registry path is the text that lets a written
    // scene find it again.
    EXPECT_NE(written.find("sounds/horn"), std::string::npos) << written;
    // Registry entries outlive this test's world and folder, so they are dropped before the old
    // root returns.
    AssetRegistry::Clear();
    AssetRegistry::SetRoot(oldRoot);
}

}  // namespace
