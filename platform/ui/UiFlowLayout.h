// Places the children of its element in rows, like words in a paragraph: each child keeps the
// size its UiRect gives (its anchors and pivot are not used; its offset nudges it from its
// place, for a shake or a bounce), children follow one
// another left to right in sibling order, a child that would pass the right edge starts a new
// row, every row is centred, and the block of rows is centred in the element. When the rows
// do not fit the element's height (or one child is wider than it), the children and the gaps
// shrink together, no further than `minScale`, and wrap again. Children that are switched off
// take no room.
#pragma once

#include <span>

#include "platform/core/Component.h"
#include "platform/render/Overlay2D.h"

namespace Engine {

class UiFlowLayout final : public Behaviour {
    SW_COMPONENT(UiFlowLayout, Behaviour)
public:
    /// Gap between children in a row (x) and between rows (y), canvas units.
    Vec2 spacing{20, 20};
    /// The smallest factor the children shrink by to fit.
    float minScale = 0.5f;

    /// Screen rectangles for children of `sizes` (canvas units) in `area` at `scale` pixels
    /// per unit; `shrink` receives the factor they were shrunk by (1: none).
    /// `out` holds one rectangle per size.
    void Arrange(const PixelRect& area, float scale, std::span<const Vec2> sizes,
                 std::span<PixelRect> out, float& shrink) const;
};

}  // namespace Engine
