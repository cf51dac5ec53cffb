// The game's sounds, synthesised by our own recipes: the excavator's motor loop and end
// clunk, the horn, footsteps per floor kind, water, weapon and pickup sounds, an explosion,
// the menu music loop and the vehicles' diesel engine. Each is put into the asset registry under
// its path ("sounds/horn"), so scene files refer to them like loaded clips. The registry holds
// deferred clips: a sound is synthesised the first time its samples are needed (a device plays it),
// so a headless run or a scene that never plays it does not pay for it; the samples are the same
// either way.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace Sounds {

/// One sound of the game.
struct Recipe {
    /// Asset path, "sounds/<name>".
    const char* path;
    /// True for sounds made to loop seamlessly.
    bool loop;
    /// The channel count and the number of frames the recipe makes, known without making it.
    int channels;
    size_t frames;
    /// Interleaved samples at kRate; the channel count is set by the recipe (1 or 2).
    std::vector<float> (*make)(int& channels);
};

/// Every recipe of the game, in a fixed order.
const std::vector<Recipe>& Recipes();

/// A clip synthesised from one recipe (always the same samples).
std::shared_ptr<Engine::AudioClip> Synthesise(const Recipe& recipe);

/// A clip of the recipe's format and length that synthesises its samples on first use.
std::shared_ptr<Engine::AudioClip> Deferred(const Recipe& recipe);

/// Puts a deferred clip of every recipe into the asset registry. Returns how many.
size_t PutGameSounds();

/// Writes every sound as DIR/<name>.wav (16-bit PCM). False with `error` set on the first
/// file that cannot be written.
bool ExportGameSounds(const std::string& dir, std::string& error);

}  // namespace Sounds
