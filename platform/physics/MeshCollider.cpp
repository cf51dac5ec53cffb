#include "platform/physics/MeshCollider.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Engine {

SW_REFLECT(MeshCollider) {}

bool MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    if (indices.size() % 3 != 0) {
        Log::Error("[MeshCollider] mesh of \"", GetObject().Name(), "\" has ", indices.size(),
                   " indices, not a multiple of 3");
        return false;
    }
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= vertices.size()) {
            Log::Error("[MeshCollider] mesh of \"", GetObject().Name(), "\": index ", i, " is ",
                       indices[i], " but there are only ", vertices.size(), " vertices");
            return false;
        }
    // The old arrays outlive the rebuild: the old shape points into them until it goes.
    std::vector<Vec3> oldVertices = std::move(vertices_);
    std::vector<uint32_t> oldIndices = std::move(indices_);
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    ShapeChanged();
    return true;
}

}  // namespace Engine
