/*
 * Builds a ready-to-animate humanoid from a constant table. BuildMannequin creates the model
 * object, walks the table once to hang a bone object under its parent, dresses it with a primitive
 * mesh when rendering is compiled in, and finally puts an Animator on the model. Bones are tied
 * together by table index, so row order matters as much as the values. The bone names match the
 * HumanBone role names, which is how a skeleton is searched when no explicit map is given.
 */
#include "platform/animation/content/Mannequin.h"

#include "platform/animation/Animator.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#ifdef SW_ANIMATION_WITH_RENDER
#include "platform/render/MeshRenderer.h"
#endif

namespace Engine {
namespace {

// One table row. The parent must sit in an earlier row, because BuildMannequin looks it up among
// the objects already made. Inserting or moving a row shifts the indices that later rows refer to.
struct BoneLayout {
    const char* name;
    int parent;   // index into the table, -1 for the model object
    // Relative to the parent bone, so heights add up along a chain: Hips 0.95, upper leg -0.05,
    // lower leg -0.42 and foot -0.40 put the foot joint at 0.08, and its mesh centre at 0.04.
    Vec3 offset;  // local position, metres
    // Primitive shown on the bone (metres): shape, size, centre in the bone's space.
    int shape;  // 0 none, 1 box, 2 sphere, 3 capsule
    Vec3 size;
    Vec3 centre;
    // Indexes kColours in AddMesh without a range check, so a new value needs a new entry there.
    int colour;  // 0 torso, 1 limb, 2 skin, 3 dark
};

// Left is -X: the mannequin faces +Z with +X on its right.
const BoneLayout kBones[] = {
    {"Hips", -1, {0, 0.95f, 0}, 1, {0.30f, 0.16f, 0.18f}, {0, 0, 0}, 3},
    {"Spine", 0, {0, 0.10f, 0}, 1, {0.27f, 0.20f, 0.16f}, {0, 0.10f, 0}, 0},
    {"Chest", 1, {0, 0.20f, 0}, 1, {0.36f, 0.26f, 0.20f}, {0, 0.12f, 0}, 0},
    {"Neck", 2, {0, 0.27f, 0}, 3, {0.08f, 0.05f, 0.08f}, {0, 0.04f, 0}, 2},
    {"Head", 3, {0, 0.08f, 0}, 2, {0.22f, 0.24f, 0.22f}, {0, 0.11f, 0.01f}, 2},
    {"LeftShoulder", 2, {-0.07f, 0.22f, 0}, 2, {0.10f, 0.10f, 0.10f}, {-0.08f, 0, 0}, 0},
    {"LeftUpperArm", 5, {-0.12f, 0, 0}, 3, {0.09f, 0.14f, 0.09f}, {0, -0.14f, 0}, 1},
    {"LeftLowerArm", 6, {0, -0.28f, 0}, 3, {0.08f, 0.125f, 0.08f}, {0, -0.125f, 0}, 1},
    {"LeftHand", 7, {0, -0.25f, 0}, 1, {0.06f, 0.10f, 0.08f}, {0, -0.05f, 0}, 2},
    {"RightShoulder", 2, {0.07f, 0.22f, 0}, 2, {0.10f, 0.10f, 0.10f}, {0.08f, 0, 0}, 0},
    {"RightUpperArm", 9, {0.12f, 0, 0}, 3, {0.09f, 0.14f, 0.09f}, {0, -0.14f, 0}, 1},
    {"RightLowerArm", 10, {0, -0.28f, 0}, 3, {0.08f, 0.125f, 0.08f}, {0, -0.125f, 0}, 1},
    {"RightHand", 11, {0, -0.25f, 0}, 1, {0.06f, 0.10f, 0.08f}, {0, -0.05f, 0}, 2},
    {"LeftUpperLeg", 0, {-0.10f, -0.05f, 0}, 3, {0.13f, 0.21f, 0.13f}, {0, -0.21f, 0}, 1},
    {"LeftLowerLeg", 13, {0, -0.42f, 0}, 3, {0.11f, 0.20f, 0.11f}, {0, -0.20f, 0}, 1},
    {"LeftFoot", 14, {0, -0.40f, 0}, 1, {0.10f, 0.08f, 0.16f}, {0, -0.04f, 0.03f}, 3},
    {"LeftToes", 15, {0, -0.05f, 0.12f}, 1, {0.10f, 0.05f, 0.07f}, {0, 0, 0.02f}, 3},
    {"RightUpperLeg", 0, {0.10f, -0.05f, 0}, 3, {0.13f, 0.21f, 0.13f}, {0, -0.21f, 0}, 1},
    {"RightLowerLeg", 17, {0, -0.42f, 0}, 3, {0.11f, 0.20f, 0.11f}, {0, -0.20f, 0}, 1},
    {"RightFoot", 18, {0, -0.40f, 0}, 1, {0.10f, 0.08f, 0.16f}, {0, -0.04f, 0.03f}, 3},
    {"RightToes", 19, {0, -0.05f, 0.12f}, 1, {0.10f, 0.05f, 0.07f}, {0, 0, 0.02f}, 3},
};
constexpr int kBoneCount = static_cast<int>(sizeof(kBones) / sizeof(kBones[0]));

#ifdef SW_ANIMATION_WITH_RENDER
void AddMesh(Object& object, const BoneLayout& bone) {
    if (bone.shape == 0) return;
    static const Color kColours[] = {{0.20f, 0.42f, 0.75f, 1},
                                     {0.62f, 0.64f, 0.68f, 1},
                                     {0.93f, 0.76f, 0.62f, 1},
                                     {0.22f, 0.22f, 0.25f, 1}};
    auto* r = object.AddComponent<MeshRenderer>();
    // Any shape other than 0, 1 or 2 ends up as a capsule.
    r->shape = bone.shape == 1   ? PrimitiveShape::Box
               : bone.shape == 2 ? PrimitiveShape::Sphere
                                 : PrimitiveShape::Capsule;
    r->size = bone.size;
    r->offset = bone.centre;
    r->color = kColours[bone.colour];
}
#endif

}  // namespace

int MannequinBoneCount() {
    return kBoneCount;
}

Object* BuildMannequin(World& world, const std::string& name, Object* parent,
                       Asset<AnimatorController> controller) {
    Object* model = world.CreateObject(name, parent);
    Object* made[kBoneCount] = {};
    for (int i = 0; i < kBoneCount; ++i) {
        const BoneLayout& bone = kBones[i];
        // A parent of -1 attaches the bone to the model itself; otherwise made[bone.parent] is
        // already filled, since parents come first.
        made[i] = world.CreateObject(bone.name, bone.parent < 0 ? model : made[bone.parent]);
        made[i]->GetTransform().SetLocalPosition(bone.offset);
#ifdef SW_ANIMATION_WITH_RENDER
        AddMesh(*made[i], bone);
#endif
    }
    // A failed load is logged but does not stop the build: the model is still returned, with an
    // Animator whose controller is null.
    if (!controller) {
        std::string error;
        controller = AssetRegistry::Load<AnimatorController>(kMannequinController, error);
        if (!controller) Log::Error("[Mannequin] ", error);
    }
    auto* animator = model->AddComponent<Animator>();
    animator->controller = controller;
    return model;
}

}  // namespace Engine
