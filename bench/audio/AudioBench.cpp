// Costs of the audio facility: one frame of the playback clock and device sync for a scene
// full of sources, a burst of one-shots, and synthesising the game's sounds at start-up.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "sounds/GameSounds.h"

using namespace Engine;

namespace {

std::shared_ptr<AudioClip> Clip(double seconds) {
    return std::make_shared<AudioClip>("bench", 8000, 1,
                                       std::vector<int16_t>(static_cast<size_t>(seconds * 8000)));
}

// A frame with N looping 3D sources around a listener (clock, attenuation, device update).
void BM_FrameWithLoopingSources(benchmark::State& state) {
    World world(1);
    world.AddSubsystem(std::make_unique<AudioSystem>(AudioSystem::Output::Silent));
    world.CreateObject("Ears")->AddComponent<AudioListener>();
    auto loop = Clip(2.0);
    for (int i = 0; i < state.range(0); ++i) {
        Object* o = world.CreateObject("Source");
        o->GetTransform().SetPosition(
            Vec3(static_cast<float>(i % 20), 0, static_cast<float>(i / 20)));
        auto* s = o->AddComponent<AudioSource>();
        s->clip = loop;
        s->loop = true;
        s->spatialBlend = 1.0f;
        s->Play();
    }
    for (auto _ : state) world.Step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithLoopingSources)->Arg(32)->Arg(256);

// Footsteps, shots and clicks: 64 sources each starting a short one-shot every frame.
void BM_OneShotBurst(benchmark::State& state) {
    World world(1);
    world.AddSubsystem(std::make_unique<AudioSystem>(AudioSystem::Output::Silent));
    auto click = Clip(0.1);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 64; ++i)
        sources.push_back(world.CreateObject("S")->AddComponent<AudioSource>());
    for (auto _ : state) {
        for (AudioSource* s : sources) s->PlayOneShot(click, 0.8f);
        world.Step(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_OneShotBurst);

// Every sound recipe of the game, as at start-up.
void BM_SynthesiseGameSounds(benchmark::State& state) {
    for (auto _ : state)
        for (const Sounds::Recipe& r : Sounds::Recipes())
            benchmark::DoNotOptimize(Sounds::Synthesise(r));
}
BENCHMARK(BM_SynthesiseGameSounds)->Unit(benchmark::kMillisecond)->Iterations(3);

// What start-up pays now: every sound put into the registry as a deferred clip, its samples
// made only when a device first plays it.
void BM_PutGameSounds(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Sounds::PutGameSounds());
}
BENCHMARK(BM_PutGameSounds)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
