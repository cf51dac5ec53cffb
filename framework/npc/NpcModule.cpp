/*
 * Hands the six component types of the computer-controlled characters to the engine's type
 * registry, among them DestroyAfterTime, which lives in the Core::Helpers namespace. It keeps no
 * state of its own.
 */
#include "framework/npc/NpcModule.h"

#include "framework/npc/AlertOnDamage.h"
#include "framework/npc/DestroyAfterTime.h"
#include "framework/npc/GiveWay.h"
#include "framework/npc/NpcBehaviour.h"
#include "framework/npc/Waypoint.h"
#include "framework/npc/WaypointGroup.h"

void RegisterNpcModule() {
    Engine::TypeRegistry::Register<Gaitwork::Npc::Waypoint>();
    Engine::TypeRegistry::Register<Gaitwork::Npc::WaypointGroup>();
    Engine::TypeRegistry::Register<Gaitwork::Npc::NpcBehaviour>();
    Engine::TypeRegistry::Register<Gaitwork::Npc::GiveWay>();
    Engine::TypeRegistry::Register<Gaitwork::Npc::AlertOnDamage>();
    Engine::TypeRegistry::Register<Gaitwork::Core::Helpers::DestroyAfterTime>();
}
