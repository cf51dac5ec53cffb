// A built navigation mesh and the queries on it: nearest point, path planning. Its bytes
// (`Data`) are what a baked mesh file keeps; `FromData` reads them back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/navigation/NavMeshInput.h"
#include "platform/navigation/NavMeshPath.h"

namespace Engine {

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    /// Builds a mesh from the input; null with the reason in `error` when nothing walkable
    /// comes out of it or the input is bad.
    static std::unique_ptr<NavMesh> Build(const NavMeshInput& input, std::string& error);
    /// Reads a mesh from bytes written by `Data`, after checking that every count, index and
    /// number in them is sound for Detour; null with the reason in `error`.
    static std::unique_ptr<NavMesh> FromData(std::vector<uint8_t> data, std::string& error);

    /// The mesh's bytes (a baked file holds them).
    const std::vector<uint8_t>& Data() const;
    int PolygonCount() const;

    /// The point of the mesh nearest to `p` within `extents` (half sizes of a search box);
    /// false when no polygon lies in the box.
    bool NearestPoint(const Vec3& p, const Vec3& extents, Vec3& out) const;
    /// Plans a path from `from` to `to`. Both points snap to the mesh within `extents`; a
    /// start off the mesh gives an invalid path, an unreachable end a partial path to the
    /// closest reachable point.
    void FindPath(const Vec3& from, const Vec3& to, const Vec3& extents, NavMeshPath& out) const;
    /// Every edge of every polygon (the outline drawn by the debug overlay).
    void ForEachEdge(const std::function<void(const Vec3&, const Vec3&, bool link)>& fn) const;

    /// The native mesh for the crowd (an opaque pointer, for the navigation system).
    void* Native() const;

private:
    struct Impl;
    explicit NavMesh(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
