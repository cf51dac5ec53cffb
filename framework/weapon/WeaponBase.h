// The component on every weapon object. A weapon lies in the world as a physical object, is
// held in a character's inventory (hidden, under the owner's aim pivot, without physics), or
// is drawn. This holds what the inventory works with: the name that makes two weapons the
// same kind, the ammunition, the owner, and the moves into the carried pose.
//
// A weapon object carries this, a rigid body and a box collider; its first child is the
// weapon model, whose child "Mesh" is what is shown and hidden.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Engine {
class BoxCollider;
class Object;
class Rigidbody;
}  // namespace Engine

namespace Gaitwork::Player {
class HumanoidCore;
}

namespace Gaitwork::Weapon {

class WeaponBase : public Engine::Behaviour {
    SW_COMPONENT(WeaponBase, Engine::Behaviour)
public:
    /// The owner; set when the weapon enters an inventory, empty while it lies in the world.
    Engine::Ref<Player::HumanoidCore> humanoidCore;
    /// The weapon's own body and collider, found at set-up.
    Engine::Ref<Engine::Rigidbody> rb;
    Engine::Ref<Engine::BoxCollider> bc;
    /// The weapon's name: an inventory treats two weapons of one name as the same weapon.
    std::string weapon;
    /// Magazine capacity, and the bullets in reserve outside the magazine.
    int maxInClipBullets = 0;
    int reloadBullets = 0;
    /// Bullets in the magazine; a full magazine at set-up.
    int currentAmmo = 0;
    /// Local placement while holstered. The rotation is stored as a raw, non-unit quaternion
    /// and applied normalised.
    static inline const Engine::Vec3 inventoryPos{0.0f, -0.5f, 0.2f};
    static inline const Engine::Quat inventoryRot = Engine::QuatXYZW(0.5f, -0.35f, 0.0f, 1.0f);

    /// Removes the physics (the rigid body goes, the collider is switched off) and snaps to
    /// the holstered placement.
    void PutInInventory();
    /// Shows or hides the mesh; hiding snaps to the holstered placement.
    void ToggleRenderer(bool value);

    /// The shown and hidden model part, found at set-up.
    Engine::Object* Mesh() const;

    void OnCreate() override;

private:
    Engine::Ref<Engine::Object> mesh;
};

}  // namespace Gaitwork::Weapon
