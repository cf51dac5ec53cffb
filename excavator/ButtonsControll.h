// One hold-to-move arm button. A pointer going down on the button's object presses the
// flag of `currentBtn` in ButtonsInfo; the pointer going up releases it, also the cancelled
// pointer-up the interface gives when it ends the press (a full-screen ad, a panel laid over
// the button, the window losing the focus). Being switched on
// or off (also with the panel that holds the button) releases it too, so a hidden panel
// stops the arm at once and a panel shown again starts with its flags cleared.
#pragma once

#include "excavator/ButtonType.h"
#include "platform/core/Component.h"
#include "platform/ui/PointerDownHandler.h"
#include "platform/ui/PointerUpHandler.h"

class ButtonsControll : public Engine::Behaviour,
                        public Engine::PointerDownHandler,
                        public Engine::PointerUpHandler {
    SW_COMPONENT(ButtonsControll, Engine::Behaviour)
public:
    /// The flag this button drives.
    ButtonType currentBtn = ButtonType::baseLeft;
    /// The button is held at the moment.
    bool pressing = false;

    void OnPointerDown(const Engine::PointerEvent& event) override;
    void OnPointerUp(const Engine::PointerEvent& event) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Release();
};
