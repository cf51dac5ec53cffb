/*
 * Registers the listener with the world's AudioSystem while it is enabled, and does nothing in a
 * world without that subsystem.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"

namespace Engine {

SW_REFLECT(AudioListener) {}

void AudioListener::OnEnable() {
    if (AudioSystem* sys = GetWorld().GetSubsystem<AudioSystem>()) sys->AddListener(*this);
}

void AudioListener::OnDisable() {
    if (AudioSystem* sys = GetWorld().GetSubsystem<AudioSystem>()) sys->RemoveListener(*this);
}

}  // namespace Engine
