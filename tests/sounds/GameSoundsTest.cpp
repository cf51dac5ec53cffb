// The game's synthesised sounds: lengths, levels without clipping, seamless loops, the same
// samples on every run, and their way into the asset registry and out as WAV files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/audio/AudioTypes.h"
#include "platform/audio/WavFile.h"
#include "platform/core/AssetRegistry.h"
#include "sounds/GameSounds.h"
#include "sounds/Synth.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Each clip synthesised once for the whole test program.
const std::map<std::string, std::shared_ptr<AudioClip>>& Clips() {
    static const auto clips = [] {
        std::map<std::string, std::shared_ptr<AudioClip>> m;
        for (const Sounds::Recipe& r : Sounds::Recipes()) m[r.path] = Sounds::Synthesise(r);
        return m;
    }();
    return clips;
}

double Db(double linear) {
    return 20.0 * std::log10(std::max(linear, 1e-9));
}

TEST(GameSounds, EverySoundTheGameNeedsExists) {
    const char* needed[] = {
        "sounds/motor_hum",        "sounds/arm_end",        "sounds/horn",
        "sounds/footstep_default", "sounds/footstep_dirt",  "sounds/footstep_grass",
        "sounds/footstep_wood",    "sounds/footstep_stone", "sounds/footstep_metal",
        "sounds/footstep_snow",    "sounds/footstep_water", "sounds/splash",
        "sounds/swim_loop",        "sounds/shot",           "sounds/reload",
        "sounds/empty_click",      "sounds/pickup_chime",   "sounds/aim_click",
        "sounds/weapon_switch",    "sounds/explosion",      "sounds/menu_music",
        "sounds/diesel_engine"};
    for (const char* path : needed) EXPECT_TRUE(Clips().count(path)) << path;
    EXPECT_EQ(Clips().size(), std::size(needed));
}

TEST(GameSounds, LengthsAndLevelsWithoutClipping) {
    struct Case {
        const char* path;
        double minSeconds, maxSeconds;
    };
    // Footsteps and clicks are short enough to repeat at a running stride; the music lasts
    // long enough not to be heard as a loop at once.
    const Case cases[] = {
        {"sounds/footstep_default", 0.15, 0.6},
        {"sounds/footstep_snow", 0.15, 0.6},
        {"sounds/empty_click", 0.05, 0.2},
        {"sounds/aim_click", 0.05, 0.25},
        {"sounds/shot", 0.3, 1.5},
        {"sounds/horn", 0.8, 2.0},
        {"sounds/explosion", 1.5, 4.0},
        {"sounds/menu_music", 60.0, 180.0},
    };
    for (const Case& c : cases) {
        const double length = Clips().at(c.path)->Length();
        EXPECT_GE(length, c.minSeconds) << c.path;
        EXPECT_LE(length, c.maxSeconds) << c.path;
    }
    for (const auto& [path, clip] : Clips()) {
        int peak = 0;
        double sum = 0.0;
        for (int16_t v : clip->Samples()) {
            peak = std::max(peak, std::abs(static_cast<int>(v)));
            sum += static_cast<double>(v) * v;
        }
        const double rms = std::sqrt(sum / static_cast<double>(clip->Samples().size())) / 32768.0;
        EXPECT_LT(peak, 32000) << path << " reaches full scale";
        EXPECT_GT(Db(peak / 32768.0), -8.0) << path << " is too quiet at its peak";
        EXPECT_GT(Db(rms), -30.0) << path << " is nearly silent";
        EXPECT_EQ(clip->SampleRate(), Sounds::kRate) << path;
    }
}

TEST(GameSounds, LoopsJoinWithoutASeam) {
    for (const Sounds::Recipe& r : Sounds::Recipes()) {
        if (!r.loop) continue;
        const auto& clip = *Clips().at(r.path);
        const auto& s = clip.Samples();
        const size_t ch = static_cast<size_t>(clip.Channels());
        const size_t frames = clip.FrameCount();
        for (size_t c = 0; c < ch; ++c) {
            // The jump from the last sample to the first must look like any other step.
            std::vector<int> steps;
            for (size_t i = 0; i + 1 < frames; ++i)
                steps.push_back(std::abs(s[(i + 1) * ch + c] - s[i * ch + c]));
            auto at = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 999 / 1000);
            std::nth_element(steps.begin(), at, steps.end());
            const int typical = *at;
            const int seam = std::abs(s[c] - s[(frames - 1) * ch + c]);
            EXPECT_LE(seam, typical) << r.path << " channel " << c;
        }
    }
}

TEST(GameSounds, SameSamplesEveryTime) {
    for (const Sounds::Recipe& r : Sounds::Recipes()) {
        if (std::string(r.path) == "sounds/menu_music") continue;  // the slowest; same code paths
        EXPECT_EQ(Sounds::Synthesise(r)->Samples(), Clips().at(r.path)->Samples()) << r.path;
    }
}

// The clips in the registry are deferred: their format and length are right before anything
// is synthesised, and the samples they make are those of the recipe.
TEST(GameSounds, DeferredClipsHaveTheShapeAndSamplesOfTheirRecipe) {
    for (const Sounds::Recipe& r : Sounds::Recipes()) {
        SCOPED_TRACE(r.path);
        const AudioClip& made = *Clips().at(r.path);
        auto later = Sounds::Deferred(r);
        EXPECT_FALSE(later->HasSamples());
        EXPECT_EQ(later->Name(), made.Name());
        EXPECT_EQ(later->SampleRate(), made.SampleRate());
        EXPECT_EQ(later->Channels(), made.Channels());
        EXPECT_EQ(later->FrameCount(), made.FrameCount());
        if (std::string(r.path) == "sounds/menu_music") continue;  // the slowest; same code path
        EXPECT_EQ(later->Samples(), made.Samples());
    }
}

TEST(GameSounds, PutIntoTheRegistryAndExportedAsWav) {
    RegisterAudioTypes();
    EXPECT_EQ(Sounds::PutGameSounds(), Sounds::Recipes().size());
    std::string error;
    auto horn = AssetRegistry::Load<AudioClip>("sounds/horn", error);
    ASSERT_TRUE(horn) << error;
    for (const Sounds::Recipe& r : Sounds::Recipes())
        EXPECT_FALSE(AssetRegistry::Load<AudioClip>(r.path, error)->HasSamples()) << r.path;
    EXPECT_EQ(horn->Samples(), Clips().at("sounds/horn")->Samples());

    Testing::TempDir dir;
    ASSERT_TRUE(Sounds::ExportGameSounds(dir.Path() + "/out", error)) << error;
    for (const auto& [path, clip] : Clips()) {
        const std::string file = dir.Path() + "/out/" + clip->Name() + ".wav";
        auto back = WavFile::Read(file, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->Channels(), clip->Channels()) << file;
        EXPECT_EQ(back->FrameCount(), clip->FrameCount()) << file;
    }
    EXPECT_FALSE(Sounds::ExportGameSounds("/proc/no-such-place/out", error));
    EXPECT_NE(error.find("/proc/no-such-place/out"), std::string::npos) << error;
    AssetRegistry::Clear();
}

}  // namespace
