#include "framework/weapon/WeaponModule.h"

#include "framework/weapon/WeaponBase.h"

void RegisterWeaponModule() {
    Engine::TypeRegistry::Register<Gaitwork::Weapon::WeaponBase>();
}
