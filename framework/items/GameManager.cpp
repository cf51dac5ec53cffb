/*
 * Keeps the HUD current by two routes: events raised by the character, and work done each frame.
 * OnStart subscribes to health, weapon-switch and shot events, whose handlers rewrite the matching
 * texts and images, and OnDestroy hands the tokens back. UpdateWeaponUI stores the weapon that the
 * ammunition text and the per-frame crosshair then read, so both do nothing until it has run and
 * found one. OnFrame also smooths the frame time that OnGui prints.
 */
#include "framework/items/GameManager.h"

#include <algorithm>
#include <cstdio>

#include "framework/core/HumanoidCore.h"
#include "framework/items/AlertMessage.h"
#include "framework/items/HumanoidHealth.h"
#include "framework/weapon/WeaponBase.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

using namespace Engine;

namespace Gaitwork::Core {

SW_REFLECT(GameManager) {
    type.Field("humanoidCore", &GameManager::humanoidCore);
    type.Field("humanoidHealth", &GameManager::humanoidHealth);
    type.Field("inventoryDatabase", &GameManager::inventoryDatabase);
    type.Field("healthText", &GameManager::healthText);
    type.Field("weaponInfo", &GameManager::weaponInfo);
    type.Field("weaponAmmo", &GameManager::weaponAmmo);
    type.Field("weaponIcon", &GameManager::weaponIcon);
    type.Field("centerCross", &GameManager::centerCross);
    type.Field("alertMessage", &GameManager::alertMessage);
    type.Field("showFPS", &GameManager::showFPS);
}

void GameManager::OnStart() {
    // The callbacks reach this component through a weak reference, so a HUD gone with its
    // scene before the character is never called.
    const Ref<GameManager> self = this;
    if (Player::HumanoidHealth* health = humanoidHealth.Get()) {
        healthToken = health->OnHealthChange.Subscribe([self](int life) {
            if (GameManager* m = self.Get()) m->UpdateHealthUI(life);
        });
        // The number shows the health from the start, not only from its first change.
        UpdateHealthUI(health->GetHealth());
    }
    Player::HumanoidCore* core = humanoidCore.Get();
    if (!core) return;
    switchToken = core->OnWeaponSwitch.Subscribe([self] {
        if (GameManager* m = self.Get()) m->UpdateWeaponUI();
    });
    shootToken = core->OnWeaponShoot.Subscribe([self] {
        if (GameManager* m = self.Get()) m->UpdateAmmoUI();
    });
}

void GameManager::OnDestroy() {
    // Either reference may be empty by now if the character went first; its events went with it,
    // so there is nothing to unsubscribe from.
    if (Player::HumanoidHealth* health = humanoidHealth.Get())
        health->OnHealthChange.Unsubscribe(healthToken);
    if (Player::HumanoidCore* core = humanoidCore.Get()) {
        core->OnWeaponSwitch.Unsubscribe(switchToken);
        core->OnWeaponShoot.Unsubscribe(shootToken);
    }
}

void GameManager::OnFrame() {
    // Starts from 0 and closes a tenth of the gap per frame: with steady 0.020 s frames it reads
    // 0.002, 0.0038, and so on towards 0.020. It stands before the early return so that it also
    // runs while no weapon is drawn.
    deltaTime += (GetWorld().GetTime().unscaledDeltaTime - deltaTime) * FrameTimeSmoothing;
    const Weapon::WeaponBase* weapon = currentWeapon.Get();
    const Player::HumanoidCore* core = humanoidCore.Get();
    // currentWeapon is only as fresh as the last UpdateWeaponUI, so the core is asked anew each
    // frame whether a weapon is drawn.
    if (!weapon || !core || !core->equippedWeapon) return;
    if (UiImage* cross = centerCross.Get()) {
        cross->SetEnabled(core->isAiming);
        // At rest the scale is 0.3; a recoil of 0.5 gives 0.5 * 4 + 0.3 = 2.3.
        const float scale = weapon->currentRecoil * RecoilScale + RestScale;
        cross->GetTransform().SetLocalScale(Vec3(scale, scale, 1.0f));
    }
    // The panel is switched on only here; UpdateWeaponUI fills it or hides it.
    if (Object* panel = weaponInfo.Get()) panel->SetActive(true);
}

void GameManager::UpdateHealthUI(int life) {
    if (UiText* text = healthText.Get()) text->SetText(std::to_string(life));
}

void GameManager::UpdateWeaponUI() {
    Player::HumanoidCore* core = humanoidCore.Get();
    if (!core) return;
    // Stored before the test below, so an empty reference replaces the old weapon too and
    // UpdateAmmoUI stops writing its numbers.
    currentWeapon = core->currentWeapon;
    const Weapon::WeaponBase* weapon = currentWeapon.Get();
    if (!core->equippedWeapon || !weapon) {
        if (Object* panel = weaponInfo.Get()) panel->SetActive(false);
        // OnFrame returns early without a drawn weapon and would leave the crosshair as it last
        // was, so it has to be hidden here.
        if (UiImage* cross = centerCross.Get()) cross->SetEnabled(false);
        return;
    }
    if (weapon->centerCross)
        if (UiImage* cross = centerCross.Get()) cross->sprite = weapon->centerCross;
    UiImage* icon = weaponIcon.Get();
    // Hidden first, so a weapon without an icon does not show the previous weapon's.
    if (icon) icon->SetEnabled(false);
    if (weapon->icon) {
        if (icon) {
            icon->SetEnabled(true);
            icon->sprite = weapon->icon;
        }
        UpdateAmmoUI();
    }
}

void GameManager::UpdateAmmoUI() {
    const Weapon::WeaponBase* weapon = currentWeapon.Get();
    UiText* ammo = weaponAmmo.Get();
    if (!weapon || !ammo) return;
    char text[32];
    // Two 32-bit numbers of up to 11 characters, the separator and the terminator need 26 bytes,
    // so no pair is cut off.
    std::snprintf(text, sizeof text, "%d / %d", weapon->currentAmmo, weapon->reloadBullets);
    ammo->SetText(text);
}

void GameManager::WriteReadout(float seconds, char (&out)[ReadoutCapacity]) {
    if (seconds >= MinReadoutTime)
        std::snprintf(out, sizeof out, "%.1f ms (%.0f fps)", seconds * 1000.0f, 1.0f / seconds);
    else
        std::snprintf(out, sizeof out, "%.1f ms (-- fps)", std::max(seconds, 0.0f) * 1000.0f);
}

std::string GameManager::ReadoutText(float seconds) {
    char out[ReadoutCapacity];
    WriteReadout(seconds, out);
    return out;
}

void GameManager::OnGui() {
    if (!showFPS || !Gui::Shown()) return;
    // Multiplying before dividing matters in whole numbers: 1080 * 2 / 100 gives 21, while 2 / 100
    // alone would be 0.
    const int w = Gui::ScreenWidth(), h = Gui::ScreenHeight() * ReadoutHeightPercent / 100;
    WriteReadout(deltaTime, readout);
    TextStyle style;
    style.fontSize = h;
    style.alignment = TextAlignment::TopLeft;
    style.color = Color(0.0f, 0.0f, 0.5f, 1.0f);
    Gui::Label({0, 0, static_cast<float>(w), static_cast<float>(h)}, readout, style);
}

}  // namespace Gaitwork::Core
