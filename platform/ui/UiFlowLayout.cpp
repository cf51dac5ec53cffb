#include "platform/ui/UiFlowLayout.h"

#include <algorithm>

namespace Engine {

SW_REFLECT(UiFlowLayout) {
    type.Field("spacing", &UiFlowLayout::spacing);
    type.Field("minScale", &UiFlowLayout::minScale);
}

namespace {

struct Row {
    size_t end = 0;
    float width = 0, height = 0;
};

// The row that starts with child `begin`: children up to the first that would pass the width
// (always at least one).
Row RowFrom(size_t begin, float width, float unit, float gap, std::span<const Vec2> sizes) {
    Row row{begin, 0, 0};
    for (size_t i = begin; i < sizes.size(); ++i) {
        const float w = sizes[i].x * unit;
        const float at = i == begin ? 0 : row.width + gap;
        if (i > begin && at + w > width) break;
        row.width = at + w;
        row.height = std::max(row.height, sizes[i].y * unit);
        row.end = i + 1;
    }
    return row;
}

// Rows of children at `unit` pixels per canvas unit; false when they do not fit the area.
bool Flow(const PixelRect& area, float unit, const Vec2& spacing, std::span<const Vec2> sizes,
          std::span<PixelRect> out) {
    const float gapX = spacing.x * unit, gapY = spacing.y * unit;
    bool fits = true;
    float total = 0;
    int rows = 0;
    for (size_t i = 0; i < sizes.size();) {
        const Row row = RowFrom(i, area.w, unit, gapX, sizes);
        fits = fits && row.width <= area.w;
        total += row.height;
        ++rows;
        i = row.end;
    }
    if (rows > 1) total += gapY * static_cast<float>(rows - 1);
    fits = fits && total <= area.h;
    // Every row centred, the block centred; children sit centred in their row's height.
    float y = area.y + (area.h - total) * 0.5f;
    for (size_t i = 0; i < sizes.size();) {
        const Row row = RowFrom(i, area.w, unit, gapX, sizes);
        float x = area.x + (area.w - row.width) * 0.5f;
        for (; i < row.end; ++i) {
            const float w = sizes[i].x * unit, h = sizes[i].y * unit;
            out[i] = {x, y + (row.height - h) * 0.5f, w, h};
            x += w + gapX;
        }
        y += row.height + gapY;
    }
    return fits;
}

}  // namespace

void UiFlowLayout::Arrange(const PixelRect& area, float scale, std::span<const Vec2> sizes,
                           std::span<PixelRect> out, float& shrink) const {
    const float floor = std::clamp(minScale, 0.05f, 1.0f);
    shrink = 1.0f;
    // Shrinking changes where rows break, so each step wraps again; 5% steps keep the
    // children as large as they can be.
    while (!Flow(area, scale * shrink, spacing, sizes, out) && shrink > floor)
        shrink = std::max(floor, shrink * 0.95f);
}

}  // namespace Engine
