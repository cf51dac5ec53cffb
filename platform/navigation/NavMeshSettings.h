// The navigation settings of a scene: one of these on any object of a scene (the level's root,
// say) makes the navigation system build a navigation mesh from the scene's static colliders
// when the scene loads. The agent sizes decide where a character fits: the mesh keeps
// `agentRadius` away from walls, needs `agentHeight` of head room, steps up `agentClimb` and
// walks slopes up to `maxSlope`.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace Engine {

class NavMeshSettings : public Component {
    SW_COMPONENT(NavMeshSettings, Component)
public:
    /// Radius of the characters the mesh is built for, metres.
    float agentRadius = 0.5f;
    /// Head room they need, metres.
    float agentHeight = 2.0f;
    /// Highest step they walk up, metres.
    float agentClimb = 0.4f;
    /// Steepest walkable slope, degrees.
    float maxSlope = 45.0f;
    /// Horizontal size of the voxels the mesh is built from, metres (smaller: finer and slower).
    float cellSize = 0.3f;
    /// Vertical size of the voxels, metres.
    float cellHeight = 0.2f;
    /// Bit mask of the object layers whose static colliders count as ground and walls
    /// (-1: every layer).
    int walkableLayers = -1;
    /// The same by layer names (as in the project's layer list); when given, it replaces
    /// `walkableLayers`. An unknown name is an error in the log and counts no layer.
    std::vector<std::string> walkableLayerNames;
    /// Most agents moving at once in the scene.
    int maxAgents = 512;

    void OnEnable() override;
};

}  // namespace Engine
