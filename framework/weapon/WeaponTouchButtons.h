// The weapon buttons of a character's on-screen touch panel, shown only while the character
// can use them: fire, reload (and, for a panel whose aim serves only weapons, aim) while a
// weapon is drawn, draw/holster while the inventory
// holds a weapon, next weapon while it holds two or more, and the unarmed attack while no
// weapon is drawn and melee is on. Each button is a TouchButton acting as the key the player
// controller reads (fire and melee the shoot key, aim the aim key, reload, draw and the slot
// keys), so a tap reaches the character exactly as the keyboard, mouse or pad does; the next
// button is retargeted every frame to the slot key of the slot after the current one.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/input/KeyCode.h"

namespace Engine {
class Object;
class UiText;
}  // namespace Engine

namespace Gaitwork::Player {
class HumanoidCore;
}

namespace Gaitwork::Weapon {

class WeaponTouchButtons : public Engine::Behaviour {
    SW_COMPONENT(WeaponTouchButtons, Engine::Behaviour)
public:
    /// The character the buttons serve; empty: the first player-type character at start.
    Engine::Ref<Player::HumanoidCore> humanoidCore;
    Engine::Ref<Engine::Object> fireButton;
    Engine::Ref<Engine::Object> aimButton;
    Engine::Ref<Engine::Object> reloadButton;
    Engine::Ref<Engine::Object> equipButton;
    Engine::Ref<Engine::Object> nextButton;
    Engine::Ref<Engine::Object> meleeButton;
    /// The caption of the draw/holster button, "Draw" or "Holster".
    Engine::Ref<Engine::UiText> equipLabel;
    /// The slot keys, slot 0 first (as the player controller's keyCodes).
    std::vector<Engine::KeyCode> slotKeys{
        Engine::KeyCode::Digit1, Engine::KeyCode::Digit2, Engine::KeyCode::Digit3,
        Engine::KeyCode::Digit4, Engine::KeyCode::Digit5, Engine::KeyCode::Digit6,
        Engine::KeyCode::Digit7, Engine::KeyCode::Digit8, Engine::KeyCode::Digit9};

    void OnStart() override;
    void OnFrame() override;

private:
    void Show(const Engine::Ref<Engine::Object>& button, bool on);
};

}  // namespace Gaitwork::Weapon
