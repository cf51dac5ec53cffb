// The navigation facility: when a scene with `NavMeshSettings` loads, it builds a navigation
// mesh from the scene's static colliders (or reads the baked one kept next to the scene, when
// its input hash still matches), and it moves every `NavMeshAgent` along the mesh as one
// crowd whose members steer around each other. Agents move after the frame steps (in the
// animation hook), so a behaviour's destination set in its frame step is followed in the same
// frame. With the F3 overlay on it draws the mesh's outline and every agent's path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Subsystem.h"
#include "platform/navigation/NavMeshInput.h"

namespace Engine {

class NavMesh;
class NavMeshAgent;
class NavMeshSettings;

class NavigationSystem : public Subsystem {
public:
    /// `bakeFolder`: where baked meshes are read and written as SCENE.navmesh (empty: every
    /// mesh is built and none is kept).
    explicit NavigationSystem(std::string bakeFolder = "");
    ~NavigationSystem() override;

    static NavigationSystem* Of(World& world);

    /// Builds (or reads the baked) mesh for the world's current objects now, from `settings`
    /// (default: the first active `NavMeshSettings`); false with the reason in the log when
    /// there is none or nothing walkable.
    bool BuildNow(World& world, const NavMeshSettings* settings = nullptr);
    /// Bakes the mesh of every `NavMeshSettings` of the scene, also of those switched off
    /// (switched on for their build, then off again, as a scene that places several levels
    /// switched off has them); returns how many failed.
    int BakeAll(World& world);
    /// Asks for a build at the next update (a `NavMeshSettings` was switched on).
    void RequestBuild() { buildRequested_ = true; }
    /// True from a request until the next update has made the mesh it asked for.
    bool BuildRequested() const { return buildRequested_; }
    /// Gathers the static geometry and links the settings ask for.
    static void Gather(World& world, const NavMeshSettings& settings, NavMeshInput& out);
    /// The key of the input the settings would build from: the settings, every collider's
    /// shape and placement, every link. A baked mesh is used only when it was baked with the
    /// same key.
    static uint64_t InputKey(World& world, const NavMeshSettings& settings);
    /// True while the crowd exists (it starts with the first agent of a mesh).
    bool CrowdStarted() const;
    /// The mesh in use, or null.
    const NavMesh* Mesh() const;
    /// True when the mesh in use was read from a baked file.
    bool FromBake() const { return fromBake_; }
    /// The file a mesh of the current scene is baked to: SCENE.OBJECT.navmesh, OBJECT being
    /// the settings' object (empty without a bake folder).
    std::string BakeFile(const World& world, const NavMeshSettings& settings) const;
    /// The file of the mesh in use (empty when none, or without a bake folder).
    const std::string& CurrentBakeFile() const { return currentFile_; }

    void Animate(World& world) override;
    void SceneUnloading(World& world) override;
    void SceneLoaded(World& world) override;

    // For NavMeshAgent.
    void Add(NavMeshAgent* agent);
    void Remove(NavMeshAgent* agent);
    struct Impl;
    Impl* Internal() const { return impl_.get(); }

private:
    void Drop();
    bool StartCrowd(World& world);
    void DrawDebug(World& world);
    std::string bakeFolder_;
    std::unique_ptr<Impl> impl_;
    std::vector<NavMeshAgent*> agents_;
    bool fromBake_ = false;
    bool buildRequested_ = false;
    std::string currentFile_;
};

}  // namespace Engine
