// An on-screen button that acts as a key of the input service: held while a finger that went
// down on it stays down.
#pragma once

#include "platform/core/Component.h"
#include "platform/input/KeyCode.h"
#include "platform/ui/PointerDownHandler.h"
#include "platform/ui/PointerUpHandler.h"

namespace Engine {

class TouchButton final : public Behaviour, public PointerDownHandler, public PointerUpHandler {
    SW_COMPONENT(TouchButton, Behaviour)
public:
    KeyCode key = KeyCode::Space;

    bool IsHeld() const { return held_; }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnDisable() override;

private:
    void Release();
    int pointers_ = 0;
    bool held_ = false;
    KeyCode heldKey_ = KeyCode::None;
};

}  // namespace Engine
