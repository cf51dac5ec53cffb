// A static height field for terrain: a grid of heights over the object's XZ plane, centred
// on the object, rows along Z. Like the mesh collider it never moves with a rigid body.
#pragma once

#include <vector>

#include "platform/physics/Collider.h"

namespace Engine {

class HeightFieldCollider : public Collider {
    SW_COMPONENT(HeightFieldCollider, Collider)
public:
    ShapeKind Kind() const override { return ShapeKind::HeightField; }
    /// Replaces the grid: `columns` × `rows` heights in metres (row-major, rows along Z),
    /// samples `cellSize` metres apart. Returns false (and logs why) on a size mismatch,
    /// fewer than 2 × 2 samples or a cell size not above 0; the old grid stays.
    bool SetHeights(int columns, int rows, float cellSize, std::vector<float> heights);
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    float CellSize() const { return cellSize_; }
    const std::vector<float>& Heights() const { return heights_; }

private:
    int columns_ = 0, rows_ = 0;
    float cellSize_ = 1.0f;
    std::vector<float> heights_;
};

}  // namespace Engine
