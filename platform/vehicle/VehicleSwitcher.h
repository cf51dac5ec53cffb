// Hands the player from one vehicle to the next with a key (Tab by default), for yards and
// tests where every machine stands ready: the next controllable vehicle in scene order takes
// control. A second key (M) steps through the mobile controller modes. The game's own
// hand-overs switch vehicle objects instead, and the game sets the mode.
#pragma once

#include "platform/core/Component.h"
#include "platform/input/KeyCode.h"

namespace Engine {

class VehicleSwitcher : public Behaviour {
    SW_COMPONENT(VehicleSwitcher, Behaviour)
public:
    KeyCode key = KeyCode::Tab;
    KeyCode modeKey = KeyCode::M;

    /// Gives control to the vehicle after the active one (the first when none is active).
    void Next();
    /// Sets the mode after the current one (after the last, the first).
    void NextMode();
    void OnFrame() override;
};

}  // namespace Engine
