/*
 * Exposes the build settings to reflection and asks the world's navigation system for a build when
 * the component is enabled.
 */
#include "platform/navigation/NavMeshSettings.h"

#include "platform/core/World.h"
#include "platform/navigation/NavigationSystem.h"

namespace Engine {

SW_REFLECT(NavMeshSettings) {
    type.Field("agentRadius", &NavMeshSettings::agentRadius);
    type.Field("agentHeight", &NavMeshSettings::agentHeight);
    type.Field("agentClimb", &NavMeshSettings::agentClimb);
    type.Field("maxSlope", &NavMeshSettings::maxSlope);
    type.Field("cellSize", &NavMeshSettings::cellSize);
    type.Field("cellHeight", &NavMeshSettings::cellHeight);
    type.Field("walkableLayers", &NavMeshSettings::walkableLayers);
    type.Field("walkableLayerNames", &NavMeshSettings::walkableLayerNames);
    type.Field("maxAgents", &NavMeshSettings::maxAgents);
}

void NavMeshSettings::OnEnable() {
    // This only sets a flag, which the system's next Animate serves; a world without a navigation
    // system is left alone.
    if (NavigationSystem* s = NavigationSystem::Of(GetWorld())) s->RequestBuild();
}

}  // namespace Engine
