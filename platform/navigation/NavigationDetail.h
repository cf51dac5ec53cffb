// The crowd behind the navigation system, shared by its source files only (never included by a
// public header).
#pragma once

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <memory>

#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavigationSystem.h"

namespace Engine {

struct NavigationSystem::Impl {
    std::unique_ptr<NavMesh> mesh;
    dtCrowd* crowd = nullptr;
    Vec3 extents{1.0f, 2.0f, 1.0f};  // search box for snapping points to the mesh
    int maxAgents = 512;             // the crowd's size, from the settings the mesh came from
    float maxAgentRadius = 2.0f;
    bool crowdFailed = false;  // reported once; no crowd until the next build

    ~Impl() { dtFreeCrowd(crowd); }
    const dtNavMeshQuery* Query() const { return crowd ? crowd->getNavMeshQuery() : nullptr; }
    const dtQueryFilter* Filter() const { return crowd ? crowd->getFilter(0) : nullptr; }
};

}  // namespace Engine
