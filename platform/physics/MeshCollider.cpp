/*
 * Checks a triangle mesh and keeps it for a static collider's shape. The authored fields, read in
 * OnCreate, and a mesh given later to SetMesh both pass through UseMesh, which runs its checks
 * before it touches vertices_ and indices_ and then calls ShapeChanged.
 */
#include "platform/physics/MeshCollider.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Engine {

SW_REFLECT(MeshCollider) {
    type.Field("vertices", &MeshCollider::vertices);
    type.Field("indices", &MeshCollider::indices);
}

// A refused mesh leaves the one in use as it was. With 3 vertices, the indices 0, 1, 3 fail at the
// last, since 3 is not below 3. An empty mesh passes.
bool MeshCollider::UseMesh(std::vector<Vec3> newVertices, std::vector<uint32_t> newIndices) {
    if (newIndices.size() % 3 != 0) {
        Log::Error("[MeshCollider] mesh of \"", GetObject().Name(), "\" has ", newIndices.size(),
                   " indices, not a multiple of 3");
        return false;
    }
    for (size_t i = 0; i < newIndices.size(); ++i)
        if (newIndices[i] >= newVertices.size()) {
            Log::Error("[MeshCollider] mesh of \"", GetObject().Name(), "\": index ", i, " is ",
                       newIndices[i], " but there are only ", newVertices.size(), " vertices");
            return false;
        }
    for (size_t i = 0; i < newVertices.size(); ++i) {
        const Vec3& v = newVertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            Log::Error("[MeshCollider] mesh of \"", GetObject().Name(), "\": vertex ", i,
                       " is not a finite point");
            return false;
        }
    }
    // The old arrays outlive the rebuild: the old shape points into them until it goes.
    std::vector<Vec3> oldVertices = std::move(vertices_);
    std::vector<uint32_t> oldIndices = std::move(indices_);
    vertices_ = std::move(newVertices);
    indices_ = std::move(newIndices);
    // Comes after both new arrays are in place, so that a rebuild reads vertices and indices that
    // belong together.
    ShapeChanged();
    return true;
}

bool MeshCollider::SetMesh(std::vector<Vec3> newVertices, std::vector<uint32_t> newIndices) {
    // Copied first because UseMesh takes the arguments by move; the authored fields change only
    // once it accepts.
    std::vector<Vec3> authoredVertices = newVertices;
    std::vector<int> authoredIndices(newIndices.begin(), newIndices.end());
    if (!UseMesh(std::move(newVertices), std::move(newIndices))) return false;
    vertices = std::move(authoredVertices);
    indices = std::move(authoredIndices);
    return true;
}

void MeshCollider::OnCreate() {
    if (vertices.empty() && indices.empty()) return;
    std::vector<uint32_t> converted;
    converted.reserve(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        // Tested before the cast, which would turn -1 into 4294967295 and put that in the log.
        if (indices[i] < 0) {
            Log::Error("[MeshCollider] mesh of \"", GetObject().Name(), "\": index ", i, " is ",
                       indices[i], ", below 0");
            return;
        }
        converted.push_back(static_cast<uint32_t>(indices[i]));
    }
    // The vertices go in as a copy, so the authored field stays filled.
    UseMesh(vertices, std::move(converted));
}

}  // namespace Engine
