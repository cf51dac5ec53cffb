// The weapon controls: the slot keys 1 to 9, the pad's buttons, and the weapon buttons of the
// touch panel shown only while they can be used, the next button aimed at the following slot.
#include "framework/items/HumanoidInventory.h"
#include "framework/weapon/WeaponBase.h"
#include "framework/weapon/WeaponTouchButtons.h"
#include "platform/assets/Resources.h"
#include "platform/input/GamepadButton.h"
#include "platform/ui/TouchButton.h"
#include "tests/framework/player/PlayerFixture.h"

using namespace Engine;
using Gaitwork::Player::HumanoidInventory;
using Gaitwork::Weapon::WeaponBase;
using Gaitwork::Weapon::WeaponTouchButtons;

namespace {

// Drives weapon handling through injected keys and pad buttons and reads the outcome from the
// core, while the touch panel is judged by which of its buttons are active. Each test starts with
// an unarmed man standing on the floor and calls Arm when it needs guns. Injected input takes
// effect when a frame runs, so frames must follow an injection before its result is checked.
class ControlsTest : public Testing::PlayerControllerTest {
protected:
    // A failed assertion returns from Settle alone, but GoogleTest then skips the test body, so no
    // test goes on with a man who is not standing.
    ControlsTest() { Settle(); }
    /// Gives the man `n` more weapons of distinct names (copies of the pistol).
    void Arm(int n) {
        Object* original = Resources::LoadTemplate(*world, "Weapons/Pistol");
        auto* inventory = core->GetObject().GetComponent<HumanoidInventory>();
        for (int i = 0; i < n; ++i) {
            auto* w = world->Instantiate(*original, Vec3(0, 5, 0), Identity())
                          ->GetComponent<WeaponBase>();
            w->weapon = "Gun" + std::to_string(given++);
            inventory->AddWeapon(w);
        }
        Frames(1);
    }
    // Carries on across calls so that names stay distinct within a test: Arm(1) and then Arm(2)
    // give Gun0, Gun1 and Gun2.
    int given = 0;
};

TEST_F(ControlsTest, EachSlotKeyReachesItsSlot) {
    Arm(9);
    const KeyCode keys[] = {KeyCode::Digit1, KeyCode::Digit2, KeyCode::Digit3,
                            KeyCode::Digit4, KeyCode::Digit5, KeyCode::Digit6,
                            KeyCode::Digit7, KeyCode::Digit8, KeyCode::Digit9};
    Tap(KeyCode::Digit1);
    EXPECT_TRUE(core->equippedWeapon) << "the current slot's key draws it";
    // Slot 0 is current here, so counting down from 8 makes each tap a real change of slot, ending
    // back at 0.
    for (int slot = 8; slot >= 0; --slot) {
        SCOPED_TRACE(slot);
        Tap(keys[slot]);
        Frames(40);  // a whole switch
        EXPECT_EQ(core->currentWeaponID, slot);
        EXPECT_FALSE(core->switchingWeapons);
    }
}

TEST_F(ControlsTest, ThePadDrawsSwitchesAimsFiresAndReloads) {
    Arm(2);
    input->InjectGamepadConnected(0, true);
    // The second frame lets the release be seen, so the next press of the same button counts as a
    // new one.
    auto press = [&](GamepadButton b) {
        input->InjectGamepadButton(0, b, true);
        Frames(1);
        input->InjectGamepadButton(0, b, false);
        Frames(1);
    };
    press(GamepadButton::North);
    EXPECT_TRUE(core->equippedWeapon);
    press(GamepadButton::DpadRight);
    Frames(40);
    EXPECT_EQ(core->currentWeaponID, 1);
    // Taken after the switch has finished, so the ammunition compared below belongs to the gun in
    // slot 1, not the one drawn first.
    WeaponBase* gun = core->currentWeapon.Get();
    ASSERT_NE(gun, nullptr);
    const int loaded = gun->currentAmmo;
    input->InjectGamepadButton(0, GamepadButton::RightTrigger, true);  // fire raises the aim
    Frames(2);
    EXPECT_TRUE(core->isAiming);
    EXPECT_LT(gun->currentAmmo, loaded);
    input->InjectGamepadButton(0, GamepadButton::RightTrigger, false);
    Frames(1);
    EXPECT_FALSE(core->isAiming);
    press(GamepadButton::West);
    EXPECT_TRUE(gun->reloadProgress);
}

TEST_F(ControlsTest, TouchButtonsShowWhileTheyCanBeUsed) {
    Object* panel = world->CreateObject("Panel");
    auto* buttons = panel->AddComponent<WeaponTouchButtons>();
    auto button = [&](const char* name) {
        Object* b = world->CreateObject(name, panel);
        b->AddComponent<TouchButton>();
        return b;
    };
    buttons->fireButton = button("Fire");
    buttons->aimButton = button("Aim");
    buttons->reloadButton = button("Reload");
    buttons->equipButton = button("Equip");
    buttons->nextButton = button("Next");
    buttons->meleeButton = button("Melee");
    Frames(1);
    EXPECT_EQ(buttons->humanoidCore.Get(), core) << "the player's character is found";
    // Filled by position in the rows below. All six are bools, so reordering them would change the
    // meaning of each row without a compile error.
    struct Shown {
        bool fire, aim, reload, equip, next, melee;
    };
    auto expect = [&](const Shown& s) {
        EXPECT_EQ(buttons->fireButton->ActiveSelf(), s.fire);
        EXPECT_EQ(buttons->aimButton->ActiveSelf(), s.aim);
        EXPECT_EQ(buttons->reloadButton->ActiveSelf(), s.reload);
        EXPECT_EQ(buttons->equipButton->ActiveSelf(), s.equip);
        EXPECT_EQ(buttons->nextButton->ActiveSelf(), s.next);
        EXPECT_EQ(buttons->meleeButton->ActiveSelf(), s.melee);
    };
    {
        SCOPED_TRACE("no weapons, melee on");
        expect({false, false, false, false, false, true});
    }
    Arm(1);
    {
        SCOPED_TRACE("one weapon holstered");
        expect({false, false, false, true, false, true});
    }
    // Makes three weapons in all, slots 0 to 2, with slot 0 still current.
    Arm(2);
    Tap(KeyCode::Tab);
    Frames(1);
    {
        SCOPED_TRACE("drawn, two more in the inventory");
        expect({true, true, true, true, true, false});
    }
    // One pointer serves both checks because the button's key is rewritten in place: with slot 0
    // drawn it is Digit2, and with slot 2 drawn it wraps to Digit1.
    const TouchButton* next = buttons->nextButton->GetComponent<TouchButton>();
    EXPECT_EQ(next->key, KeyCode::Digit2);
    Tap(KeyCode::Digit3);
    Frames(40);
    EXPECT_EQ(next->key, KeyCode::Digit1) << "after the last slot the next is the first";
    Tap(KeyCode::Tab);
    // Holstering alone would bring the melee button back, as in the one-weapon case, so its
    // absence below is due to this switch.
    core->playerFeatures.canMeleeAttack = false;
    Frames(1);
    {
        SCOPED_TRACE("holstered, melee off");
        expect({false, false, false, true, true, false});
    }
}

}  // namespace
