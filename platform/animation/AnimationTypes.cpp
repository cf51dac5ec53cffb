/*
 * Connects the animation classes to two engine registries: the component type goes to TypeRegistry
 * and the two asset types to AssetRegistry. Each loader lambda only forwards to the LoadFile of
 * its class.
 */
#include "platform/animation/AnimationTypes.h"

#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/AssetRegistry.h"

namespace Engine {

void RegisterAnimationTypes() {
    TypeRegistry::Register<Animator>();
}

void RegisterAnimationLoaders() {
    AssetRegistry::RegisterLoader(
        AnimationClip::kAssetType,
        [](const std::string& file, std::string& error) -> std::shared_ptr<void> {
            // Converting to shared_ptr<void> keeps the original deleter, so an owner can release
            // the asset without knowing its class.
            return AnimationClip::LoadFile(file, error);
        });
    AssetRegistry::RegisterLoader(
        AnimatorController::kAssetType,
        [](const std::string& file, std::string& error) -> std::shared_ptr<void> {
            return AnimatorController::LoadFile(file, error);
        });
}

}  // namespace Engine
