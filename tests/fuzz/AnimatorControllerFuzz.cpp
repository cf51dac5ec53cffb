// libFuzzer target for the animator controller reader: any bytes are parsed as a controller
// whose motions may name the game's clips; a controller that is accepted is played by an
// Animator on a small rig for a few frames while every parameter is set and every trigger
// pulled.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace {

using namespace Engine;

struct Fixture {
    // The game's clips, loaded once and held, so that every input finds them cached.
    std::vector<std::shared_ptr<AnimationClip>> clips;

    Fixture() {
        Log::SetStderr(false);
        RegisterAnimationTypes();
        RegisterAnimationLoaders();
        namespace fs = std::filesystem;
        const fs::path root = AssetRegistry::Root();
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(root / "animations", ec)) {
            const std::string name = e.path().filename().string();
            if (!e.is_regular_file() || !name.ends_with(".json") ||
                name.ends_with(".controller.json"))
                continue;
            std::string error;
            const std::string path = fs::relative(e.path(), root).generic_string();
            if (auto clip = AssetRegistry::Load<AnimationClip>(path, error)) clips.push_back(clip);
        }
        if (clips.empty()) __builtin_trap();  // the seeds would find no motion
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto controller = AnimatorController::Parse(text, "fuzz.controller.json", error);
    if (!controller) {
        if (error.find("fuzz.controller.json") == std::string::npos) __builtin_trap();
        return 0;
    }
    World world(1);
    world.AddSubsystem(std::make_unique<AnimationSystem>());
    Object* rig = world.CreateObject("Rig");
    for (const char* bone : {"Hips", "Hook", "Cable", "Arm"}) world.CreateObject(bone, rig);
    auto* animator = rig->AddComponent<Animator>();
    animator->controller = controller;
    for (int frame = 0; frame < 6; ++frame) {
        for (const AnimatorController::Parameter& p : controller->parameters) {
            switch (p.type) {
                case ParameterType::Float:
                    animator->SetFloat(p.hash, frame * 0.4f - 1.0f);
                    break;
                case ParameterType::Int:
                    animator->SetInteger(p.hash, frame - 2);
                    break;
                case ParameterType::Bool:
                    animator->SetBool(p.hash, frame % 2 == 0);
                    break;
                case ParameterType::Trigger:
                    animator->SetTrigger(p.hash);
                    break;
            }
        }
        world.Step(0.2f);
    }
    for (int layer = 0; layer < animator->LayerCount(); ++layer)
        animator->GetCurrentAnimatorStateInfo(layer);
    return 0;
}
