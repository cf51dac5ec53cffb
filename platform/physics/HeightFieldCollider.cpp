/*
 * Holds a terrain grid twice: the reflected authored fields, and the underscored members that the
 * accessors return. SetGrid fills the second set, checking everything before it stores anything
 * and then having the shape rebuilt. OnCreate sends an authored grid through it, while SetHeights
 * replaces both sets.
 */
#include "platform/physics/HeightFieldCollider.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Engine {

SW_REFLECT(HeightFieldCollider) {
    type.Field("columns", &HeightFieldCollider::columns);
    type.Field("rows", &HeightFieldCollider::rows);
    type.Field("cellSize", &HeightFieldCollider::cellSize);
    type.Field("heights", &HeightFieldCollider::heights);
}

bool HeightFieldCollider::SetGrid(int columns, int rows, float cellSize,
                                  std::vector<float> heights) {
    // Counts below 2 are refused before the casts, so no negative number reaches size_t; 3 x 2
    // samples need exactly 6 heights. The negated comparison also refuses a NaN cell size.
    if (columns < 2 || rows < 2 || !(cellSize > 0.0f) || !std::isfinite(cellSize) ||
        heights.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows)) {
        Log::Error("[HeightFieldCollider] height field of \"", GetObject().Name(),
                   "\": ", heights.size(), " heights for ", columns, " x ", rows,
                   " samples with cell size ", cellSize,
                   " (need columns x rows heights, at least 2 x 2, cell size above 0)");
        return false;
    }
    for (size_t i = 0; i < heights.size(); ++i)
        if (!std::isfinite(heights[i])) {
            Log::Error("[HeightFieldCollider] height field of \"", GetObject().Name(),
                       "\": height ", i, " is not a finite number");
            return false;
        }
    columns_ = columns;
    rows_ = rows;
    cellSize_ = cellSize;
    heights_ = std::move(heights);
    ShapeChanged();
    return true;
}

void HeightFieldCollider::ClearGrid() {
    // With no grid in use there is no shape to rebuild.
    if (heights_.empty()) return;
    columns_ = rows_ = 0;
    heights_.clear();
    ShapeChanged();
}

bool HeightFieldCollider::SetHeights(int newColumns, int newRows, float newCellSize,
                                     std::vector<float> newHeights) {
    // SetGrid consumes the vector it is given, so the authored field needs its own copy, stored
    // only once the checks pass.
    std::vector<float> copy = newHeights;
    if (!SetGrid(newColumns, newRows, newCellSize, std::move(newHeights))) return false;
    columns = newColumns;
    rows = newRows;
    cellSize = newCellSize;
    heights = std::move(copy);
    return true;
}

void HeightFieldCollider::OnCreate() {
    // A grid authored in a file: the collider is left out (with the reason in the log) when
    // it does not fit together.
    if (HasAuthoredGrid()) SetGrid(columns, rows, cellSize, heights);
}

}  // namespace Engine
