// Desktop and game-controller controls of the arm panel: keys, the pad's shoulders and its
// two sticks press the same flags of ButtonsInfo as the on-screen arm buttons, for as long as
// they are held. Each flag is pressed when its first binding goes down and released when the
// last one lets go, just as a button's pointer-down and pointer-up would; a binding that is
// held when the component is switched off lets go of its flag. The help key shows and hides
// the controls help, whose text lists what drives what.
//
// The component belongs on the arm panel, so that hiding the panel also stops the keys.
#pragma once

#include <array>
#include <string>

#include "excavator/ButtonType.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/input/GamepadButton.h"
#include "platform/input/KeyCode.h"
#include "platform/ui/UiText.h"

class ArmKeyControls : public Engine::Behaviour {
    SW_COMPONENT(ArmKeyControls, Engine::Behaviour)
public:
    /// The controls help panel, shown and hidden by `helpKey`; may be unset.
    Engine::Ref<Engine::Object> helpPanel;
    /// The hint that names the help key, shown once a keyboard has been used (a player on a
    /// touch screen alone never sees it); may be unset.
    Engine::Ref<Engine::Object> helpHint;
    /// The text that receives the list of controls at start; may be unset.
    Engine::Ref<Engine::UiText> helpText;
    /// Shows and hides the help panel.
    Engine::KeyCode helpKey = Engine::KeyCode::H;
    /// Stick deflection (after the pad's dead zone, 0..1) at which a stick direction counts
    /// as held.
    float stickThreshold = 0.5f;

    /// One way of holding a flag: up to two keys and one stick direction.
    struct Binding {
        ButtonType button;
        Engine::KeyCode keys[2];
        Engine::GamepadAxis axis;
        float direction;   // -1 or +1: the side of the axis that holds the flag
        const char* pad;   // how the pad holds it, for the help text
        const char* does;  // what the joint does, for the help text
    };
    /// The bindings, one per button type in the order of ButtonType.
    static const std::array<Binding, kButtonTypeCount>& Bindings();
    /// The help text: one line per binding, then the help key.
    static std::string HelpText(Engine::KeyCode helpKey);

    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;

private:
    std::array<bool, kButtonTypeCount> held_{};
};
