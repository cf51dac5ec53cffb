// A static height field for terrain: a grid of heights over the object's XZ plane, centred
// on the object, rows along Z. Like the mesh collider it never moves with a rigid body.
//
// Each grid square is split into two triangles along its diagonal from (column + 1, row) to
// (column, row + 1); contacts, casts and ClosestPoint all use that surface.
#pragma once

#include <vector>

#include "platform/physics/Collider.h"

namespace Engine {

class HeightFieldCollider : public Collider {
    SW_COMPONENT(HeightFieldCollider, Collider)
public:
    /// The grid as authored in a scene or template file (and kept by copies): `columns` ×
    /// `rows` heights in metres, row-major with rows along Z, samples `cellSize` metres apart.
    /// Read when the collider comes to life; later writes take effect through SetHeights.
    int columns = 0;
    int rows = 0;
    float cellSize = 1.0f;
    std::vector<float> heights;

    ShapeKind Kind() const override { return ShapeKind::HeightField; }
    /// Replaces the grid (the authored fields too): `columns` × `rows` heights in metres
    /// (row-major, rows along Z), samples `cellSize` metres apart. Returns false (and logs why)
    /// on a size mismatch, fewer than 2 × 2 samples or a cell size not above 0; the old grid
    /// stays.
    bool SetHeights(int columns, int rows, float cellSize, std::vector<float> heights);
    /// The grid in use.
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    float CellSize() const { return cellSize_; }
    const std::vector<float>& Heights() const { return heights_; }

    void OnCreate() override;

protected:
    /// Replaces the grid in use without touching the authored fields (for components that
    /// build the grid from a definition of their own). Same checks as SetHeights.
    bool SetGrid(int columns, int rows, float cellSize, std::vector<float> heights);
    /// Empties the grid in use: the collider then has no shape and touches nothing.
    void ClearGrid();
    /// True when the authored fields hold a grid.
    bool HasAuthoredGrid() const { return columns != 0 || rows != 0 || !heights.empty(); }

private:
    int columns_ = 0, rows_ = 0;
    float cellSize_ = 1.0f;
    std::vector<float> heights_;
};

}  // namespace Engine
