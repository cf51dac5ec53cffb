// The rectangle of a user-interface element inside its parent's rectangle, in canvas units
// with y growing downward. Anchors are fractions of the parent (0,0 top-left, 1,1 bottom-
// right); with equal anchors `size` is the element's size, with spread anchors it is added to
// the anchored span. The pivot (a fraction of the element) is placed at the anchor point plus
// `offset`. The object's local scale (x, y) scales the element about its pivot.
//
// With `safeArea` on, the parent's rectangle is first cut to the screen's safe area (the part
// no notch, rounded corner or system bar covers, UiSystem::SafeInsets), so controls anchored
// to an edge stay where a thumb can reach them. `minAspect` and `maxAspect` (screen width over
// height, 0 for no limit) lay the element out only on screens of those shapes: outside them
// it and everything below it are neither drawn nor take pointers, as if switched off, without
// touching any switch.
#pragma once

#include "platform/core/Component.h"
#include "platform/render/Overlay2D.h"

namespace Engine {

class UiRect final : public Component {
    SW_COMPONENT(UiRect, Component)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    /// Pivot position from the anchor point, canvas units.
    Vec2 offset{0, 0};
    /// Size (equal anchors) or growth of the anchored span, canvas units.
    Vec2 size{100, 100};
    /// Anchors inside the parent's rectangle cut to the screen's safe area.
    bool safeArea = false;
    /// Laid out only on screens at least this wide for their height (0: any).
    float minAspect = 0.0f;
    /// Laid out only on screens at most this wide for their height (0: any).
    float maxAspect = 0.0f;

    /// Sets every field at once.
    void Set(const Vec2& anchorMinValue, const Vec2& anchorMaxValue, const Vec2& pivotValue,
             const Vec2& offsetValue, const Vec2& sizeValue);
    /// Fills the parent with a margin in canvas units on every side.
    void Stretch(float margin = 0.0f);

    /// Screen rectangle in pixels, from a layout made now if the interface may have changed
    /// since the UI system's last one.
    const PixelRect& ScreenRect() const {
        Fresh();
        return screen_;
    }
    /// Screen pixels per canvas unit, including parents' scale (laid out like ScreenRect).
    Vec2 ScreenScale() const {
        Fresh();
        return scale_;
    }
    bool Contains(const Vec2& screenPoint) const;
    /// Whether the element is laid out on a screen of this size (its aspect limits).
    bool ShownOn(const Vec2& screen) const;
    /// Screen point of the rectangle's centre.
    Vec2 ScreenCenter() const {
        Fresh();
        return {screen_.x + screen_.w * 0.5f, screen_.y + screen_.h * 0.5f};
    }

    void OnDisable() override;

private:
    friend class UiSystem;
    // Has the world's UI system lay out first if its layout may be stale: layouts are made
    // only when something reads them.
    void Fresh() const;
    PixelRect screen_;
    Vec2 scale_{1, 1};
};

}  // namespace Engine
