// The root of a user interface: a screen-filling rectangle whose units are those of a
// reference resolution, scaled to the real screen. Elements are the objects below it.
#pragma once

#include "platform/core/Component.h"

namespace Engine {

class UiCanvas final : public Component {
    SW_COMPONENT(UiCanvas, Component)
public:
    /// The screen size the layout is authored for, in canvas units.
    Vec2 referenceSize{1920, 1080};
    /// 0 scales with the screen width, 1 with its height, between blends the two.
    float heightWeight = 0.5f;
    /// On: the scale is the screen's shorter side over the reference's shorter side, in
    /// either orientation, so a layout keeps its size against the thumb from 4:3 to 21:9 and
    /// the longer side gives the extra room (`heightWeight` is then unused).
    bool shorterSide = false;
    /// Canvases with higher numbers draw later and take pointers first.
    int drawOrder = 0;

    /// Screen pixels per canvas unit for a screen size.
    float ScaleFor(const Vec2& screen) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
