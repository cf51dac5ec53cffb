// One footstep sound per stride of a walking character, chosen by the floor under it. Sits on
// the character's root beside the core: a stride is the two foot bones coming closer than
// `factor` after having been farther apart, and the floor is what the core's detectable sensor
// hit (a FloorType on a "Ground" or "Water" object names its surface).
#pragma once

#include <string>

#include "framework/core/FloorType.h"
#include "platform/core/Component.h"

namespace Engine {
class AudioClip;
class Object;
}  // namespace Engine

namespace Gaitwork::Player {

class HumanoidCore;

class HumanoidFootsteps : public Engine::Behaviour {
    SW_COMPONENT(HumanoidFootsteps, Engine::Behaviour)
public:
    /// One clip per surface.
    struct AudioClips {
        SW_RECORD(AudioClips)
        Engine::Asset<Engine::AudioClip> defaultAudioClip;
        Engine::Asset<Engine::AudioClip> dirtAudioClip;
        Engine::Asset<Engine::AudioClip> woodAudioClip;
        Engine::Asset<Engine::AudioClip> grassAudioClip;
        Engine::Asset<Engine::AudioClip> stoneAudioClip;
        Engine::Asset<Engine::AudioClip> metalAudioClip;
        Engine::Asset<Engine::AudioClip> snowAudioClip;
        Engine::Asset<Engine::AudioClip> waterAudioClip;
    };

    static constexpr const char* Version = "1.0.0";

    Engine::Ref<HumanoidCore> humanoidCore;
    AudioClips audioClips;
    Engine::Ref<Engine::Object> leftFoot;
    Engine::Ref<Engine::Object> rightFoot;
    /// Surface name of the last step.
    std::string groundType = "Default";
    /// Distance between the feet in the last frame checked, metres.
    float distance = 0.0f;
    /// Stride threshold, metres: feet apart above it, together below it.
    float factor = 0.65f;

    /// The feet have been apart since the last step.
    bool LeftCanStep() const { return leftCanStep; }

    void OnStart() override;
    void OnFrame() override;

private:
    void Step();
    const Engine::Asset<Engine::AudioClip>& ClipOf(Core::FloorType::Types t) const;

    bool leftCanStep = false;
    // The last floor found without a FloorType, so its warning is written once per visit.
    Engine::Ref<Engine::Object> untypedFloor_;
};

}  // namespace Gaitwork::Player
