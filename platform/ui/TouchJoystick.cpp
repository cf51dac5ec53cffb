/*
 * Turns one finger's position into two virtual axis values and a knob offset. The pointer that
 * goes down first owns the stick until it lifts or the component is disabled; events with other
 * ids are ignored. Down and drag both go through Follow, and Release undoes what Follow set.
 */
#include "platform/ui/TouchJoystick.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/ui/UiRect.h"

namespace Engine {

SW_REFLECT(TouchJoystick) {
    type.Field("horizontalAxis", &TouchJoystick::horizontalAxis);
    type.Field("verticalAxis", &TouchJoystick::verticalAxis);
    type.Field("range", &TouchJoystick::range);
    type.Field("deadZone", &TouchJoystick::deadZone);
    type.Field("knob", &TouchJoystick::knob);
}

void TouchJoystick::OnPointerDown(const PointerEvent& event) {
    if (pointer_ >= 0) return;  // one finger steers; others are ignored
    pointer_ = event.pointerId;
    Follow(event.position);
}

void TouchJoystick::OnPointerDrag(const PointerEvent& event) {
    if (event.pointerId == pointer_) Follow(event.position);
}

void TouchJoystick::OnPointerUp(const PointerEvent& event) {
    if (event.pointerId == pointer_) Release();
}

void TouchJoystick::OnDisable() {
    Release();
}

// With range 0 and a 200x160 rectangle, reach is 80: a finger 40 right of and 30 above the centre
// gives d (0.5, -0.375) and the value (0.5, 0.375). Farther out, only the direction counts.
void TouchJoystick::Follow(const Vec2& screenPoint) {
    const UiRect* rect = GetComponent<UiRect>();
    if (!rect) return;
    const Vec2 scale = rect->ScreenScale();
    const PixelRect& r = rect->ScreenRect();
    // Range in screen pixels; the default reaches the edge of the rectangle.
    const float reach = range > 0 ? range * scale.x : std::min(r.w, r.h) * 0.5f;
    if (reach <= 0) return;
    Vec2 d = (screenPoint - rect->ScreenCenter()) / reach;
    const float len = Length(d);
    if (len > 1.0f) d /= len;
    Vec2 v(d.x, -d.y);  // screen y grows downward, the axis grows upward
    // Only the axis value is zeroed; the knob uses `d` and still follows small movements.
    if (Length(v) < deadZone) v = {0, 0};
    value_ = v;
    // The offset is in canvas units, so screen pixels are divided by the scale: half of reach 80
    // at scale 2 is 20. The lower bound prevents division by zero.
    if (UiRect* k = knob.Get()) k->offset = Vec2(d.x, d.y) * reach / std::max(scale.x, 1e-6f);
    if (InputService* in = InputService::Find(GetWorld())) {
        in->SetVirtualAxis(GetHandle(), horizontalAxis, value_.x);
        in->SetVirtualAxis(GetHandle(), verticalAxis, value_.y);
    }
}

void TouchJoystick::Release() {
    pointer_ = -1;
    value_ = {0, 0};
    if (UiRect* k = knob.Get()) k->offset = {0, 0};
    if (InputService* in = InputService::Find(GetWorld())) in->ClearVirtualAxes(GetHandle());
}

}  // namespace Engine
