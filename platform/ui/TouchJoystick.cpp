#include "platform/ui/TouchJoystick.h"

#include <algorithm>
#include <cmath>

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
    MeasureKnob();
    Follow(event.position);
}

// The knob's offset is in the canvas units of its parent and counts from wherever its anchors
// and pivot put it, which need not be the ring's centre (a knob anchored at the ring's corner
// is centred by its offset). Measured from the layout at the press: the offset at which the
// knob's centre lies on the ring's centre, and the pixels per unit of that offset.
void TouchJoystick::MeasureKnob() {
    UiRect* k = knob.Get();
    const UiRect* rect = GetComponent<UiRect>();
    if (!k || !rect || !k->GetObject().ActiveInHierarchy()) return;
    const Vec3 ls = k->GetObject().GetTransform().LocalScale();
    const Vec2 s = k->ScreenScale();
    knobUnit_ = {std::fabs(ls.x) > 1e-6f ? s.x / std::fabs(ls.x) : s.x,
                 std::fabs(ls.y) > 1e-6f ? s.y / std::fabs(ls.y) : s.y};
    if (knobUnit_.x <= 1e-6f || knobUnit_.y <= 1e-6f) return;
    const Vec2 off = k->ScreenCenter() - rect->ScreenCenter();
    knobCentred_ = k->offset - Vec2(off.x / knobUnit_.x, off.y / knobUnit_.y);
    knobMeasured_ = true;
}

void TouchJoystick::PlaceKnob(const Vec2& pixels) {
    UiRect* k = knob.Get();
    if (!k || !knobMeasured_) return;
    k->offset = knobCentred_ + Vec2(pixels.x / knobUnit_.x, pixels.y / knobUnit_.y);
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
    if (Length(v) < deadZone) v = {0, 0};
    value_ = v;
    PlaceKnob(d * reach);  // under the finger, kept inside the ring
    if (InputService* in = InputService::Find(GetWorld())) {
        in->SetVirtualAxis(GetHandle(), horizontalAxis, value_.x);
        in->SetVirtualAxis(GetHandle(), verticalAxis, value_.y);
    }
}

void TouchJoystick::Release() {
    pointer_ = -1;
    value_ = {0, 0};
    PlaceKnob({0, 0});
    if (InputService* in = InputService::Find(GetWorld())) in->ClearVirtualAxes(GetHandle());
}

}  // namespace Engine
