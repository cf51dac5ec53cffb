/*
 * Makes the two components creatable by type and hands the asset registry a loader that forwards
 * to WavFile::Read, whose clip is returned as a shared void pointer.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavFile.h"
#include "platform/core/AssetRegistry.h"

namespace Engine {

void RegisterAudioTypes() {
    TypeRegistry::Register<AudioSource>();
    TypeRegistry::Register<AudioListener>();
    AssetRegistry::RegisterLoader(
        AudioClip::kAssetType,
        [](const std::string& file, std::string& error) -> std::shared_ptr<void> {
            return WavFile::Read(file, error);
        });
}

}  // namespace Engine
