/*
 * Polls the character each frame and derives from its inventory and stance which buttons are
 * active, the draw button's caption and the next button's key. OnStart settles which character
 * that is, and OnFrame keeps no state of its own between frames. Without a character all six
 * buttons are hidden.
 */
#include "framework/weapon/WeaponTouchButtons.h"

#include "framework/core/HumanoidCore.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/UiText.h"

using namespace Engine;

namespace Gaitwork::Weapon {

SW_REFLECT(WeaponTouchButtons) {
    type.Field("humanoidCore", &WeaponTouchButtons::humanoidCore);
    type.Field("fireButton", &WeaponTouchButtons::fireButton);
    type.Field("aimButton", &WeaponTouchButtons::aimButton);
    type.Field("reloadButton", &WeaponTouchButtons::reloadButton);
    type.Field("equipButton", &WeaponTouchButtons::equipButton);
    type.Field("nextButton", &WeaponTouchButtons::nextButton);
    type.Field("meleeButton", &WeaponTouchButtons::meleeButton);
    type.Field("equipLabel", &WeaponTouchButtons::equipLabel);
    type.Field("slotKeys", &WeaponTouchButtons::slotKeys);
}

void WeaponTouchButtons::OnStart() {
    // A reference that is already set wins over the search.
    if (humanoidCore) return;
    for (Player::HumanoidCore* core : GetWorld().FindObjectsOfType<Player::HumanoidCore>())
        if (core->humanoidType == Player::HumanoidCore::HumanoidType::Player) {
            humanoidCore = core;
            break;
        }
}

void WeaponTouchButtons::Show(const Ref<Object>& button, bool on) {
    // SetActive is called only on a change, and an unassigned button is skipped, so a panel may
    // leave buttons out.
    if (Object* b = button.Get(); b && b->ActiveSelf() != on) b->SetActive(on);
}

void WeaponTouchButtons::OnFrame() {
    const Player::HumanoidCore* core = humanoidCore.Get();
    const int weapons = core ? core->WeaponCount() : 0;
    const bool drawn = core && core->equippedWeapon && weapons > 0;
    Show(fireButton, drawn);
    Show(aimButton, drawn);
    Show(reloadButton, drawn);
    Show(equipButton, weapons > 0);
    Show(nextButton, weapons > 1);
    Show(meleeButton, core && !drawn && core->playerFeatures.canMeleeAttack && !core->crouch);
    if (UiText* caption = equipLabel.Get()) {
        const char* wanted = drawn ? "Holster" : "Draw";
        if (caption->text != wanted) caption->SetText(wanted);
    }
    // More than one weapon implies a non-null core, which the slot computation dereferences.
    if (weapons > 1)
        if (Object* next = nextButton.Get())
            if (TouchButton* button = next->GetComponent<TouchButton>()) {
                // Wraps after the last weapon: with 3 weapons and currentWeaponID 2, (2 + 1) % 3
                // gives slot 0. A slot beyond slotKeys leaves the key unchanged.
                const size_t slot = static_cast<size_t>((core->currentWeaponID + 1) % weapons);
                if (slot < slotKeys.size()) button->key = slotKeys[slot];
            }
}

}  // namespace Gaitwork::Weapon
