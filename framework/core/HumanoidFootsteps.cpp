/*
 * Turns the changing gap between two foot objects into single footstep sounds. The frame check
 * arms a flag while the gap is above the threshold, and the first frame below it spends the flag
 * on one step, so feet that stay together make no further sound. A step reads the floor object
 * from the core's stored hit, maps its surface to a clip and plays that through the core's audio
 * source. The core is looked up once at start; while it or either foot is missing, the frame check
 * does nothing.
 */
#include "framework/core/HumanoidFootsteps.h"

#include "framework/core/HumanoidCore.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicsLayers.h"

using namespace Engine;
using Gaitwork::Core::FloorType;

namespace Gaitwork::Player {

SW_REFLECT_RECORD(HumanoidFootsteps::AudioClips) {
    type.Field("defaultAudioClip", &AudioClips::defaultAudioClip);
    type.Field("dirtAudioClip", &AudioClips::dirtAudioClip);
    type.Field("woodAudioClip", &AudioClips::woodAudioClip);
    type.Field("grassAudioClip", &AudioClips::grassAudioClip);
    type.Field("stoneAudioClip", &AudioClips::stoneAudioClip);
    type.Field("metalAudioClip", &AudioClips::metalAudioClip);
    type.Field("snowAudioClip", &AudioClips::snowAudioClip);
    type.Field("waterAudioClip", &AudioClips::waterAudioClip);
}

SW_REFLECT(HumanoidFootsteps) {
    type.Field("audioClips", &HumanoidFootsteps::audioClips);
    type.Field("leftFoot", &HumanoidFootsteps::leftFoot);
    type.Field("rightFoot", &HumanoidFootsteps::rightFoot);
    type.Field("groundType", &HumanoidFootsteps::groundType);
    type.Field("distance", &HumanoidFootsteps::distance);
    type.Field("factor", &HumanoidFootsteps::factor);
}

void HumanoidFootsteps::OnStart() {
    humanoidCore = GetObject().GetComponent<HumanoidCore>();
}

void HumanoidFootsteps::OnFrame() {
    const HumanoidCore* core = humanoidCore.Get();
    const Object* left = leftFoot.Get();
    const Object* right = rightFoot.Get();
    if (!core || !left || !right) return;
    // Returning here leaves leftCanStep as it was: feet apart at take-off and together on landing
    // give a step in the first grounded frame.
    if (!core->grounded || core->isClimbing || core->isSwimming) return;

    distance = Length(left->GetTransform().Position() - right->GetTransform().Position());
    // Both tests are strict, so a gap of exactly `factor` neither arms nor steps. With 0.65, gaps
    // of 0.5, 0.7, 0.6 and 0.5 give one step, at 0.6.
    if (distance > factor) leftCanStep = true;
    if (distance < factor && leftCanStep) Step();
}

const Asset<AudioClip>& HumanoidFootsteps::ClipOf(FloorType::Types t) const {
    switch (t) {
        case FloorType::Types::Dirt:
            return audioClips.dirtAudioClip;
        case FloorType::Types::Grass:
            return audioClips.grassAudioClip;
        case FloorType::Types::Wood:
            return audioClips.woodAudioClip;
        case FloorType::Types::Stone:
            return audioClips.stoneAudioClip;
        case FloorType::Types::Metal:
            return audioClips.metalAudioClip;
        case FloorType::Types::Snow:
            return audioClips.snowAudioClip;
        case FloorType::Types::Water:
            return audioClips.waterAudioClip;
        case FloorType::Types::Default:
            break;
    }
    // Reached for Default and for a value outside the enumerators. The switch has no default
    // label, which lets a compiler point out a newly added surface that has no case.
    return audioClips.defaultAudioClip;
}

void HumanoidFootsteps::Step() {
    leftCanStep = false;
    const HumanoidCore& core = *humanoidCore;
    // The default clip and name stand unless a typed floor on one of the two layers replaces both,
    // so a step with no hit or on another layer still uses the default sound.
    const Asset<AudioClip>* clip = &audioClips.defaultAudioClip;
    groundType = "Default";

    if (core.hasDetectableHit) {
        if (Object* floor = core.detectableHit.object.Get()) {
            const int layer = floor->Layer();
            Log::Info("Hit: ", layer);
            if (layer == PhysicsLayers::NameToLayer("Water") ||
                layer == PhysicsLayers::NameToLayer("Ground")) {
                if (const FloorType* floorType = floor->GetComponent<FloorType>()) {
                    Log::Info("Floor Type Confirmed: ", FloorType::NameOf(floorType->type));
                    clip = &ClipOf(floorType->type);
                    groundType = FloorType::NameOf(floorType->type);
                } else if (untypedFloor_.Get() != floor) {
                    // Every floor the sensor can see should name its surface; said once per
                    // visit, the steps on it stay the default ones.
                    untypedFloor_ = floor;
                    Log::Info("[HumanoidFootsteps] \"", floor->Name(), "\" on layer \"",
                              PhysicsLayers::LayerToName(layer),
                              "\" has no FloorType; its steps play the default sound");
                }
            }
        }
    }
    Log::Info("Played Footstep ", groundType);
    // A surface whose clip is not assigned stays silent; it does not fall back to the default
    // clip.
    if (AudioSource* source = core.audioSource.Get())
        if (*clip) source->PlayOneShot(*clip);
}

}  // namespace Gaitwork::Player
