// The player's heads-up display and the scene-wide references other components reach through
// the singleton: the item database pickups read and the alert queue they write to. The HUD
// shows the player's health, a weapon panel (icon and ammunition) while a weapon is drawn, a
// crosshair while aiming with it that widens with the weapon's recoil, and on request a
// frame-time readout at the top of the screen.
#pragma once

#include <string>

#include "framework/core/HumanoidEvent.h"
#include "framework/items/InventoryDatabase.h"
#include "framework/items/Singleton.h"
#include "platform/core/Reflection.h"

namespace Engine {
class UiImage;
class UiText;
}  // namespace Engine

namespace Gaitwork {
class AlertMessage;
}

namespace Gaitwork::Player {
class HumanoidCore;
class HumanoidHealth;
}  // namespace Gaitwork::Player

namespace Gaitwork::Weapon {
class WeaponBase;
}

namespace Gaitwork::Core {

class GameManager : public Helpers::Singleton<GameManager> {
    SW_COMPONENT(GameManager, Engine::Behaviour)
public:
    Engine::Ref<Player::HumanoidCore> humanoidCore;  // the player's core, source of weapon events
    /// The player's health, whose changes the health number shows. Optional: without it the
    /// number keeps what the scene wrote.
    Engine::Ref<Player::HumanoidHealth> humanoidHealth;
    /// The item database pickups find their records in.
    Engine::Asset<Scriptables::InventoryDatabase> inventoryDatabase;
    Engine::Ref<Engine::UiText> healthText;
    Engine::Ref<Engine::Object> weaponInfo;  // the weapon panel, shown while a weapon is drawn
    Engine::Ref<Engine::UiText> weaponAmmo;
    Engine::Ref<Engine::UiImage> weaponIcon;
    Engine::Ref<Engine::UiImage> centerCross;
    Engine::Ref<AlertMessage> alertMessage;
    bool showFPS = false;  // draws the frame-time readout

    // ---- fixed tuning ----
    /// Share of the gap to the last frame's time the smoothed frame time closes each frame.
    static constexpr float FrameTimeSmoothing = 0.1f;
    /// Height of the frame-time readout, in hundredths of the screen height.
    static constexpr int ReadoutHeightPercent = 2;
    /// The crosshair's scale is RecoilScale x the weapon's recoil + RestScale.
    static constexpr float RecoilScale = 4.0f;
    static constexpr float RestScale = 0.3f;
    /// Shortest smoothed frame time the readout turns into a rate, s.
    static constexpr float MinReadoutTime = 1e-6f;
    static constexpr size_t ReadoutCapacity = 48;

    /// Shows `life` as the health number.
    void UpdateHealthUI(int life);
    /// Shows the core's current weapon on the panel, or hides panel and crosshair when none
    /// is drawn.
    void UpdateWeaponUI();
    /// Shows the current weapon's loaded and reserve ammunition ("12 / 48").
    void UpdateAmmoUI();

    /// The smoothed frame time, s.
    float DeltaTime() const { return deltaTime; }
    /// The readout's text for a smoothed frame time `seconds` ("16.7 ms (60 fps)"), written
    /// into `out`. Below MinReadoutTime (no frame measured yet, or only frames of no length) the
    /// rate reads "--" instead of a division by zero.
    static void WriteReadout(float seconds, char (&out)[ReadoutCapacity]);
    static std::string ReadoutText(float seconds);

    void OnStart() override;
    void OnFrame() override;
    void OnGui() override;
    void OnDestroy() override;

private:
    float deltaTime = 0.0f;  // smoothed unscaled frame time, s
    char readout[ReadoutCapacity] = {};
    Engine::Ref<Weapon::WeaponBase> currentWeapon;  // the weapon on the panel
    Player::HumanoidEvent::Token switchToken = 0;
    Player::HumanoidEvent::Token shootToken = 0;
    Player::HumanoidEvent::Token healthToken = 0;
};

}  // namespace Gaitwork::Core
