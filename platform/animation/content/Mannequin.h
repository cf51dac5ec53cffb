// The humanoid mannequin: a skeleton of bone objects named after the humanoid bone roles,
// standing with its feet on the model object's origin and facing +Z, with primitive meshes
// on the bones when the renderer is part of the build.
#pragma once

#include <string>

#include "platform/animation/AnimatorController.h"

namespace Engine {

class Object;
class World;

/// Asset path of the mannequin's controller.
inline constexpr const char* kMannequinController = "animations/Humanoid.controller.json";

/// Builds a mannequin under `parent`: the model object `name` carrying an Animator (with
/// `controller`, or the mannequin controller loaded by path when null) and the bones below it.
/// Returns the model object.
Object* BuildMannequin(World& world, const std::string& name, Object* parent = nullptr,
                       Asset<AnimatorController> controller = nullptr);

/// Number of bone objects BuildMannequin creates below the model object.
int MannequinBoneCount();

}  // namespace Engine
