// Registration of the audio facility with the engine: the component types for scene files
// and the loader that reads "AudioClip" assets from WAV files.
#pragma once

namespace Engine {

/// Registers AudioSource and AudioListener and the WAV loader of AudioClip. Safe to call
/// more than once.
void RegisterAudioTypes();

}  // namespace Engine
