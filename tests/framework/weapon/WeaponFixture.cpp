/*
 * Builds the scene the weapon tests share: a floor, a camera under a rig, and weapons copied from
 * templates. A test takes a weapon from WorldWeapon, may hand it to a character with Hold, and
 * aims through the camera that Look places. Hold sets the links directly and calls no inventory.
 */
#include "tests/framework/weapon/WeaponFixture.h"

#include "framework/camera/CameraCore.h"
#include "framework/core/HumanoidCore.h"
#include "platform/assets/Resources.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"

using namespace Engine;
using Gaitwork::Weapon::WeaponBase;

namespace Testing {

WeaponTest::WeaponTest() {
    Floor();
    Object* rigObject = world->CreateObject("Rig");
    cameraObject = world->CreateObject("Camera", rigObject);
    cameraObject->AddComponent<Engine::Camera>();
    rig = rigObject->AddComponent<Gaitwork::Camera::CameraCore>();
    Look(Vec3(0, 1.5f, -10), Vec3(0, 1.5f, 0));
}

WeaponBase* WeaponTest::WorldWeapon(const std::string& name, const Vec3& at) {
    Object* original = Resources::LoadTemplate(*world, "Weapons/" + name);
    EXPECT_NE(original, nullptr) << name;
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and null returned.
    if (!original) return nullptr;
    return world->Instantiate(*original, at, Identity())->GetComponent<WeaponBase>();
}

void WeaponTest::Hold(Gaitwork::Player::HumanoidCore& core, WeaponBase& weapon) {
    weapon.GetTransform().SetParent(&core.aimHelper->GetTransform(), false);
    weapon.humanoidCore = &core;
    weapon.PutInInventory();
    // Hidden first, then shown once it is current, as in a real draw.
    weapon.ToggleRenderer(false);
    core.currentWeapon = &weapon;
    core.equippedWeapon = true;
    weapon.ToggleRenderer(true);
}

void WeaponTest::Look(const Vec3& from, const Vec3& at) {
    cameraObject->GetTransform().SetPosition(from);
    cameraObject->GetTransform().LookAt(at);
}

int WeaponTest::CountNamed(const std::string& name) const {
    int n = 0;
    for (const auto& o : world->Objects())
        if (o && o->Name() == name && !o->Dormant() && !o->DestroyPending()) ++n;
    return n;
}

}  // namespace Testing
