/*
 * Enters the module's four component types in the engine's type registry; it creates no objects,
 * and a new component type needs its own line here.
 */
#include "framework/weapon/WeaponModule.h"

#include "framework/weapon/ProjectileBase.h"
#include "framework/weapon/StartingWeapons.h"
#include "framework/weapon/WeaponBase.h"
#include "framework/weapon/WeaponTouchButtons.h"

using namespace Engine;

void RegisterWeaponModule() {
    using namespace Gaitwork::Weapon;
    TypeRegistry::Register<WeaponBase>();
    TypeRegistry::Register<ProjectileBase>();
    TypeRegistry::Register<StartingWeapons>();
    TypeRegistry::Register<WeaponTouchButtons>();
}
