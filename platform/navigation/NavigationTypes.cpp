/*
 * Adds the four navigation component types to the type registry in a single call, which has to
 * come before the registry is asked for them.
 */
#include "platform/navigation/NavigationTypes.h"

#include "platform/core/Reflection.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshPatrol.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/navigation/OffMeshLink.h"

namespace Engine {

void RegisterNavigationTypes() {
    TypeRegistry::Register<NavMeshSettings>();
    TypeRegistry::Register<OffMeshLink>();
    TypeRegistry::Register<NavMeshAgent>();
    TypeRegistry::Register<NavMeshPatrol>();
}

}  // namespace Engine
