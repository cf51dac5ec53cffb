// An on-screen stick: a finger that goes down on its rectangle steers two axes of the input
// service by how far it is from the centre, up to `range`; letting go returns them to zero.
// The knob element (optional) is drawn with its centre under the finger, kept inside the
// ring, and goes back to the ring's centre on release, however its anchors and pivot are set.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/ui/PointerDownHandler.h"
#include "platform/ui/PointerDragHandler.h"
#include "platform/ui/PointerUpHandler.h"

namespace Engine {

class UiRect;

class TouchJoystick final : public Behaviour,
                            public PointerDownHandler,
                            public PointerDragHandler,
                            public PointerUpHandler {
    SW_COMPONENT(TouchJoystick, Behaviour)
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    /// Distance of full deflection in canvas units; 0 uses half the smaller side.
    float range = 0.0f;
    /// Deflection (0..1) below which the stick reads zero.
    float deadZone = 0.05f;
    /// The knob, an element whose offset the stick sets (optional).
    Ref<UiRect> knob;

    /// The current value, x right and y up, inside the unit circle.
    Vec2 Value() const { return value_; }
    bool IsHeld() const { return pointer_ >= 0; }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerDrag(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnDisable() override;

private:
    void Follow(const Vec2& screenPoint);
    void Release();
    void MeasureKnob();
    // Puts the knob's centre this many screen pixels from the ring's centre.
    void PlaceKnob(const Vec2& pixels);
    int pointer_ = -1;
    Vec2 value_{0, 0};
    bool knobMeasured_ = false;
    Vec2 knobCentred_{0, 0};  // the offset that centres it on the ring
    Vec2 knobUnit_{1, 1};     // screen pixels per unit of its offset
};

}  // namespace Engine
