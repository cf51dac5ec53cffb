/*
 * Builds what the character tests stand on and move: boxes with colliders, and characters copied
 * from a template into the fixture's world.
 */
#include "tests/framework/core/CharacterFixture.h"

#include "platform/animation/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsLayers.h"

using namespace Engine;

namespace Testing {

Object* CharacterTest::Box(const Vec3& centre, const Vec3& size, const char* layer) {
    Object* o = world->CreateObject("Box");
    o->GetTransform().SetPosition(centre);
    o->SetLayer(PhysicsLayers::NameToLayer(layer));
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
}

Object* CharacterTest::Floor() {
    // A centre at -0.5 and a height of 1 put the top at y = 0.
    return Box(Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
}

Gaitwork::Player::HumanoidCore* CharacterTest::Spawn(const Vec3& at, bool start) {
    Object* original = Resources::LoadTemplate(*world, "Characters/Humanoid");
    EXPECT_NE(original, nullptr);
    // EXPECT_NE records the failure but does not stop the function, so this return keeps the null
    // from being dereferenced below.
    if (!original) return nullptr;
    Object* copy = world->Instantiate(*original, at, Identity());
    auto* core = copy->GetComponent<Gaitwork::Player::HumanoidCore>();
    // Passing false for start lets a test change the character before its first frame.
    if (start) Frames(1);
    return core;
}

Animator& CharacterTest::AnimatorOf(Gaitwork::Player::HumanoidCore& core) {
    return *core.playerAnimator;
}

Transform& CharacterTest::ModelOf(Gaitwork::Player::HumanoidCore& core) {
    return core.playerAnimator->GetTransform();
}

}  // namespace Testing
