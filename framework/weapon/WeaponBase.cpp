#include "framework/weapon/WeaponBase.h"

#include "framework/core/HumanoidCore.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

using namespace Engine;

namespace Gaitwork::Weapon {

SW_REFLECT(WeaponBase) {
    type.Field("humanoidCore", &WeaponBase::humanoidCore);
    type.Field("weapon", &WeaponBase::weapon);
    type.Field("maxInClipBullets", &WeaponBase::maxInClipBullets);
    type.Field("reloadBullets", &WeaponBase::reloadBullets);
    type.Field("currentAmmo", &WeaponBase::currentAmmo);
    type.Op("PutInInventory", &WeaponBase::PutInInventory);
    type.Op("ToggleRenderer", &WeaponBase::ToggleRenderer);
}

void WeaponBase::OnCreate() {
    Object& self = GetObject();
    currentAmmo = maxInClipBullets;
    const auto& children = self.GetTransform().Children();
    mesh = children.empty() ? nullptr : children.front()->GetObject().FindChild("Mesh");
    rb = self.GetComponent<Rigidbody>();
    bc = self.GetComponent<BoxCollider>();
}

Object* WeaponBase::Mesh() const {
    return mesh.Get();
}

void WeaponBase::PutInInventory() {
    // The body goes at the end of the frame; until then it follows the weapon instead of
    // falling away from the holstered placement in the frame's remaining physics steps.
    if (Rigidbody* body = rb.Get()) {
        body->SetKinematic(true);
        GetWorld().Destroy(body);
    }
    rb = nullptr;
    if (BoxCollider* box = bc.Get()) box->SetEnabled(false);
    GetTransform().SetLocalPositionAndRotation(inventoryPos, Normalized(inventoryRot));
}

void WeaponBase::ToggleRenderer(bool value) {
    if (Object* m = mesh.Get()) m->SetActive(value);
    if (!value) GetTransform().SetLocalPositionAndRotation(inventoryPos, Normalized(inventoryRot));
}

}  // namespace Gaitwork::Weapon
