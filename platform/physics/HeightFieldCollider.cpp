#include "platform/physics/HeightFieldCollider.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Engine {

SW_REFLECT(HeightFieldCollider) {}

bool HeightFieldCollider::SetHeights(int columns, int rows, float cellSize,
                                     std::vector<float> heights) {
    if (columns < 2 || rows < 2 || !(cellSize > 0.0f) ||
        heights.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows)) {
        Log::Error("[HeightFieldCollider] height field of \"", GetObject().Name(),
                   "\": ", heights.size(), " heights for ", columns, " x ", rows,
                   " samples with cell size ", cellSize,
                   " (need at least 2 x 2, cell size above 0)");
        return false;
    }
    columns_ = columns;
    rows_ = rows;
    cellSize_ = cellSize;
    heights_ = std::move(heights);
    ShapeChanged();
    return true;
}

}  // namespace Engine
