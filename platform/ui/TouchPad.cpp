/*
 * Feeds the movement of one finger into two input axes. The first pointer down owns the pad, and a
 * second finger already resting on it does not take over when the first lifts; it must go down
 * again.
 */
#include "platform/ui/TouchPad.h"

#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/ui/UiRect.h"

namespace Engine {

SW_REFLECT(TouchPad) {
    type.Field("horizontalAxis", &TouchPad::horizontalAxis);
    type.Field("verticalAxis", &TouchPad::verticalAxis);
    type.Field("sensitivity", &TouchPad::sensitivity);
}

void TouchPad::OnPointerDown(const PointerEvent& event) {
    if (pointer_ < 0) pointer_ = event.pointerId;
}

void TouchPad::OnPointerDrag(const PointerEvent& event) {
    if (event.pointerId != pointer_) return;
    InputService* in = InputService::Find(GetWorld());
    if (!in) return;
    // Movement in canvas units, so that a swipe turns as far on every screen size.
    const UiRect* rect = GetComponent<UiRect>();
    const Vec2 scale = rect ? rect->ScreenScale() : Vec2(1, 1);
    // At scale 2, a 40 pixel drag is 20 canvas units, which sensitivity 0.1 makes 2 axis units.
    const Vec2 moved(event.delta.x / std::max(scale.x, 1e-6f),
                     event.delta.y / std::max(scale.y, 1e-6f));
    in->AddAxisDelta(horizontalAxis, moved.x * sensitivity);
    // Negated so that an upward swipe is positive, since screen y grows downward.
    in->AddAxisDelta(verticalAxis, -moved.y * sensitivity);
}

void TouchPad::OnPointerUp(const PointerEvent& event) {
    if (event.pointerId == pointer_) pointer_ = -1;
}

void TouchPad::OnDisable() {
    pointer_ = -1;
}

}  // namespace Engine
