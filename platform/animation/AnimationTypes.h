// Installation of the animation facility: component types and asset loaders.
#pragma once

namespace Engine {

/// Registers the animation component types (Animator) with the type registry.
void RegisterAnimationTypes();
/// Registers the JSON loaders of AnimationClip and AnimatorController assets.
void RegisterAnimationLoaders();

}  // namespace Engine
