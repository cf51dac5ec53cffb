// The Sandbox's sounds: the menu music as a 2D loop, the excavator's motor humming from the
// site hut in 3D, and the listener on the orbit camera, so walking the camera around the
// hut pans and fades the hum. Uses the clips the executable synthesises at start-up; where
// they were not made (a test building the scene alone) the scene stays silent.
#include <string>

#include "bots/sandbox/Sandbox.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

using namespace Engine;

void AddSandboxAudio(World& world, SandboxObjects& objects) {
    std::string error;
    auto music = AssetRegistry::Load<AudioClip>("sounds/menu_music", error);
    auto hum = AssetRegistry::Load<AudioClip>("sounds/motor_hum", error);
    if (!music || !hum) return;

    if (objects.camera) objects.camera->AddComponent<AudioListener>();

    Object* player = world.CreateObject("Music");
    auto* musicSource = player->AddComponent<AudioSource>();
    musicSource->clip = music;
    musicSource->loop = true;
    musicSource->volume = 0.6f;
    musicSource->playOnAwake = true;

    Object* motor = world.CreateObject("Motor Hum");
    motor->GetTransform().SetPosition(Vec3(-9, 1, 6));  // beside the site hut
    auto* motorSource = motor->AddComponent<AudioSource>();
    motorSource->clip = hum;
    motorSource->loop = true;
    motorSource->volume = 0.8f;
    motorSource->spatialBlend = 1.0f;
    motorSource->minDistance = 4.0f;
    motorSource->playOnAwake = true;
}
