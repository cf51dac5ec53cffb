/*
 * Turns touches into a single virtual key press: `pointers_` counts the fingers on the button, so
 * the key goes down with the first and comes up when the last lifts or the component is disabled.
 */
#include "platform/ui/TouchButton.h"

#include "platform/core/World.h"
#include "platform/input/InputService.h"

namespace Engine {

SW_REFLECT(TouchButton) {
    type.Field("key", &TouchButton::key);
}

void TouchButton::OnPointerDown(const PointerEvent&) {
    ++pointers_;
    if (held_) return;
    InputService* in = InputService::Find(GetWorld());
    if (!in) return;
    held_ = true;
    heldKey_ = key;  // released as the key it was pressed as, even if `key` changes meanwhile
    in->PressVirtualKey(heldKey_);
}

void TouchButton::OnPointerUp(const PointerEvent&) {
    // A pointer-up may still arrive after OnDisable has zeroed the count.
    if (pointers_ > 0) --pointers_;
    if (pointers_ == 0) Release();
}

void TouchButton::OnDisable() {
    pointers_ = 0;
    Release();
}

void TouchButton::Release() {
    if (!held_) return;
    held_ = false;
    if (InputService* in = InputService::Find(GetWorld())) in->ReleaseVirtualKey(heldKey_);
}

}  // namespace Engine
