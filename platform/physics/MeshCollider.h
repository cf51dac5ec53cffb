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
    ShapeKind Kind() const override { return ShapeKind::Mesh; }
    /// Replaces the mesh: vertices in the object's space and three indices per triangle.
    /// Returns false (and logs why) when an index is out of range or the count is not a
    /// multiple of three; the old mesh stays.
    bool SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    const std::vector<Vec3>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }

private:
    std::vector<Vec3> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace Engine
