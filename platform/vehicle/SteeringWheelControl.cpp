/*
 * Turns the sweep of one finger about a rectangle's centre into a clamped angle, then publishes it
 * as a virtual axis and a picture rotation. Pointer-down stores the finger and its first angle,
 * drags add the change since the last accepted one, and with no finger held the frame hook winds
 * the angle back to zero.
 */
#include "platform/vehicle/SteeringWheelControl.h"

#include <cmath>

#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

namespace Engine {

SW_REFLECT(SteeringWheelControl) {
    type.Field("axis", &SteeringWheelControl::axis);
    type.Field("maxAngle", &SteeringWheelControl::maxAngle);
    type.Field("returnSpeed", &SteeringWheelControl::returnSpeed);
    type.Field("wheelImage", &SteeringWheelControl::wheelImage);
}

// Without a rectangle the offset is zero, so the angle stays 0 and drags turn nothing.
float SteeringWheelControl::PointerAngle(const Vec2& screenPoint) const {
    const UiRect* rect = GetComponent<UiRect>();
    const Vec2 d = screenPoint - (rect ? rect->ScreenCenter() : screenPoint);
    // Screen y grows downward, so this angle grows clockwise.
    return std::atan2(d.y, d.x) * kRad2Deg;
}

void SteeringWheelControl::OnPointerDown(const PointerEvent& event) {
    if (pointer_ >= 0) return;  // one finger turns the wheel
    pointer_ = event.pointerId;
    lastPointerAngle_ = PointerAngle(event.position);
}

void SteeringWheelControl::OnPointerDrag(const PointerEvent& event) {
    if (event.pointerId != pointer_) return;
    const float a = PointerAngle(event.position);
    // A finger right on the centre has no angle to speak of; it turns nothing.
    const UiRect* rect = GetComponent<UiRect>();
    // Returning before `lastPointerAngle_` changes means the next drag outside this 4-pixel circle
    // is measured from the last accepted angle.
    if (rect && Length(event.position - rect->ScreenCenter()) < 4.0f) return;
    angle_ = Clamp(angle_ + DeltaAngle(lastPointerAngle_, a), -maxAngle, maxAngle);
    // Stored even when the wheel is at full lock, so reversing the finger unwinds it at once.
    lastPointerAngle_ = a;
    Publish();
}

void SteeringWheelControl::OnPointerUp(const PointerEvent& event) {
    if (event.pointerId == pointer_) pointer_ = -1;
}

void SteeringWheelControl::OnFrame() {
    if (pointer_ < 0 && angle_ != 0.0f) {
        // Unscaled time keeps the return independent of the game's time scale; at 540 degrees per
        // second, 180 degrees take a third of a second.
        angle_ = MoveTowards(angle_, 0.0f, returnSpeed * GetWorld().GetTime().unscaledDeltaTime);
        Publish();
    }
}

// Switching off ends a press without a pointer-up, so the finger must be forgotten here or the
// wheel would stay held and refuse new ones.
void SteeringWheelControl::OnDisable() {
    pointer_ = -1;
    angle_ = 0.0f;
    if (UiImage* img = wheelImage.Get()) img->rotation = 0.0f;
    if (InputService* in = InputService::Find(GetWorld())) in->ClearVirtualAxes(GetHandle());
}

void SteeringWheelControl::Publish() {
    if (UiImage* img = wheelImage.Get()) img->rotation = angle_;
    if (InputService* in = InputService::Find(GetWorld()))
        in->SetVirtualAxis(GetHandle(), axis, maxAngle > 0.0f ? angle_ / maxAngle : 0.0f);
}

}  // namespace Engine
