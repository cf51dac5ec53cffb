// Weapons on a floor beside characters copied from the template, seen through an orbit camera
// rig without a target (so it stays where the test puts it): the camera the shots aim through.
// Frames last one physics step (0.02 s).
#pragma once

#include <string>

#include "framework/weapon/WeaponBase.h"
#include "tests/framework/core/CharacterFixture.h"

namespace Gaitwork::Camera {
class CameraCore;
}

namespace Testing {

class WeaponTest : public CharacterTest {
protected:
    WeaponTest();

    /// A copy of the weapon template "Weapons/NAME" lying in the world at `at`.
    Gaitwork::Weapon::WeaponBase* WorldWeapon(const std::string& name,
                                              const Engine::Vec3& at = Engine::Vec3(0, 5, 0));
    /// Gives `weapon` to `core` the way an inventory takes it (under the aim pivot, owner set,
    /// no body, hidden), then makes it the drawn current weapon.
    void Hold(Gaitwork::Player::HumanoidCore& core, Gaitwork::Weapon::WeaponBase& weapon);
    /// Puts the camera at `from` looking at `at`.
    void Look(const Engine::Vec3& from, const Engine::Vec3& at);
    /// The live copies of the template whose root is named `name`.
    int CountNamed(const std::string& name) const;

    Gaitwork::Camera::CameraCore* rig = nullptr;
    Engine::Object* cameraObject = nullptr;
};

}  // namespace Testing
