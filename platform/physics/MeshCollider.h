// A static triangle mesh collider for terrain and scenery, in the object's space. It never
// moves with a rigid body; on a body's object it is left out with an error in the log.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"

namespace Engine {

class MeshCollider : public Collider {
    SW_COMPONENT(MeshCollider, Collider)
public:
    /// The mesh as authored in a scene or template file (and kept by copies): vertices in
    /// the object's space and three vertex indices per triangle. Read when the collider
    /// comes to life; later writes take effect through SetMesh.
    std::vector<Vec3> vertices;
    std::vector<int> indices;

    ShapeKind Kind() const override { return ShapeKind::Mesh; }
    /// Replaces the mesh (the authored fields too): vertices in the object's space and three
    /// indices per triangle. Returns false (and logs why) when an index is out of range or
    /// the count is not a multiple of three; the old mesh stays.
    bool SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    /// The mesh in use.
    const std::vector<Vec3>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }

    void OnCreate() override;

private:
    bool UseMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    std::vector<Vec3> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace Engine
