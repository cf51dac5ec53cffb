// The HUD manager: the frame-time readout (its text, its smoothing, frames of no length), the
// weapon panel and crosshair on the core's weapon events, and a HUD whose widgets are not set.
#include "framework/items/GameManager.h"

#include "framework/items/HumanoidHealth.h"

#include <cmath>

#include "framework/weapon/WeaponBase.h"
#include "platform/assets/Resources.h"
#include "platform/core/Object.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSprites.h"
#include "platform/ui/UiText.h"
#include "tests/framework/core/CharacterFixture.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using Gaitwork::Core::GameManager;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::HumanoidHealth;

namespace {

// The milliseconds come from the seconds times 1000 and the rate from their inverse: 0.0333 s
// gives 33.3 ms and 30.03, shown as 30. The last row is not zero but so small that its inverse,
// 1e40, exceeds the largest float, about 3.4e38, so a check for exactly zero would not be enough.
TEST(GameManagerReadout, TextOfTheSmoothedFrameTime) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {1.0f / 60.0f, "16.7 ms (60 fps)"},
        {0.1f, "100.0 ms (10 fps)"},
        {0.0333f, "33.3 ms (30 fps)"},
        // No frame measured yet, or only frames of no length: no rate, never inf or NaN.
        {0.0f, "0.0 ms (-- fps)"},
        {1e-40f, "0.0 ms (-- fps)"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameManager::ReadoutText(c.seconds), c.text) << c.seconds;
}

class GameManagerFrameTimeTest : public Testing::EngineTest {};

// Repeats the smoothing step beside the manager and compares the two after each frame, then lets
// the value decay on frames of no length.
TEST_F(GameManagerFrameTimeTest, FollowsTheFrameTimeByATenthEachFrame) {
    auto* manager = Make("HUD")->AddComponent<GameManager>();
    Frames(1, 0.02f);  // its start
    // Taken from the manager after its first frame, so the test assumes nothing about the value
    // the smoothing starts from.
    float expected = manager->DeltaTime();
    for (int i = 0; i < 40; ++i) {
        Frames(1, 0.05f);
        // Each frame closes a tenth of the remaining gap: a value of 0.02 would go to 0.023, then
        // to 0.0257.
        expected += (0.05f - expected) * 0.1f;
        // An assertion, because one wrong step would make every later comparison fail as well.
        ASSERT_FLOAT_EQ(manager->DeltaTime(), expected) << i;
    }
    // A few dozen frames close most of the gap: 40 frames leave 0.9^40, under 2 %.
    EXPECT_NEAR(manager->DeltaTime(), 0.05f, 0.05f * 0.02f);
    // Frames of no length pull it toward 0 without ever reaching a division by zero.
    Frames(2000, 0.0f);
    // 0.9^2000 is about 1e-92, far below the smallest float, so the value ends at zero or at a
    // last denormal. Both must still give a readable text.
    EXPECT_GE(manager->DeltaTime(), 0.0f);
    const std::string text = GameManager::ReadoutText(manager->DeltaTime());
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
}

class GameManagerHudTest : public Testing::CharacterTest {
protected:
    void SetUp() override {
        Floor();
        core = Spawn(Vec3(0));
        // A fatal failure in SetUp keeps the test body from running, so the tests may use core
        // unchecked.
        ASSERT_NE(core, nullptr);
    }
    // A HUD of every widget the manager drives, on a canvas.
    GameManager* Hud(bool widgets = true) {
        Object* canvas = world->CreateObject("Canvas");
        canvas->AddComponent<UiCanvas>();
        auto* manager = world->CreateObject("HUD")->AddComponent<GameManager>();
        // Set, like the widgets below, before the frame that starts the manager.
        manager->humanoidCore = core;
        if (widgets) {
            manager->healthText = world->CreateObject("Health", canvas)->AddComponent<UiText>();
            Object* panel = world->CreateObject("WeaponInfo", canvas);
            manager->weaponInfo = panel;
            manager->weaponAmmo = world->CreateObject("Ammo", panel)->AddComponent<UiText>();
            manager->weaponIcon = world->CreateObject("Icon", panel)->AddComponent<UiImage>();
            manager->centerCross = world->CreateObject("Cross", canvas)->AddComponent<UiImage>();
        }
        // The manager starts in this frame; from then on it answers the core's events, so tests
        // may raise them as soon as this returns.
        Frames(1);
        return manager;
    }

    HumanoidCore* core = nullptr;
};

TEST_F(GameManagerHudTest, HolsteringHidesThePanelAndTheCrosshairAtOnce) {
    GameManager* manager = Hud();
    core->equippedWeapon = false;
    core->OnWeaponSwitch.Raise();
    // No frame runs between the event and these checks, so the event's handler itself must do the
    // hiding.
    EXPECT_FALSE(manager->weaponInfo->ActiveSelf());
    EXPECT_FALSE(manager->centerCross->Enabled());
}

// Covers both branches of the switch event. The second pass reports a drawn weapon although this
// test assigns no currentWeapon.
TEST_F(GameManagerHudTest, AHudWithoutWidgetsIgnoresTheEventsItCannotShow) {
    GameManager* manager = Hud(false);
    for (bool drawn : {false, true}) {
        core->equippedWeapon = drawn;
        core->OnWeaponSwitch.Raise();
        core->OnWeaponShoot.Raise();
        // Gives work that the switch event leaves to a later frame, such as showing the panel, the
        // time to run without widgets.
        Frames(2);
    }
    // The updates are also called directly, as they are public and can be reached without an
    // event.
    manager->UpdateHealthUI(42);
    manager->UpdateAmmoUI();
    EXPECT_EQ(log.ErrorCount(), 0u);
}

TEST_F(GameManagerHudTest, AHudGoneBeforeTheCharacterIsNotCalled) {
    GameManager* manager = Hud();
    world->Destroy(&manager->GetObject());
    // Destruction is only pending until a frame has run; the subscriptions must be gone after it.
    Frames(1);
    core->OnWeaponSwitch.Raise();
    core->OnWeaponShoot.Raise();
    // Zero also shows that nothing but the HUD had subscribed to these events.
    EXPECT_EQ(core->OnWeaponSwitch.SubscriberCount(), 0u);
    EXPECT_EQ(core->OnWeaponShoot.SubscriberCount(), 0u);
}

TEST_F(GameManagerHudTest, TheHealthTextFollowsOnlyThePlayersHealth) {
    HumanoidCore* other = Spawn(Vec3(3, 0, 0));
    auto* health = core->GetComponent<HumanoidHealth>();
    auto* otherHealth = other->GetComponent<HumanoidHealth>();
    // Built here and not through Hud(), because humanoidHealth has to be set before the manager's
    // first frame.
    Object* canvas = world->CreateObject("Canvas");
    canvas->AddComponent<UiCanvas>();
    auto* text = world->CreateObject("Health", canvas)->AddComponent<UiText>();
    for (bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "with humanoidHealth" : "without");
        // SetHealth announces no change, so a text of 80 after the frame can only come from the
        // manager reading the health at its start.
        health->SetHealth(80);
        text->SetText("100");
        auto* manager = world->CreateObject("HUD")->AddComponent<GameManager>();
        manager->humanoidCore = core;
        manager->healthText = text;
        if (watched) manager->humanoidHealth = health;
        Frames(1);
        // Watched, the number shows the health from the start, then each change of it.
        EXPECT_EQ(text->text, watched ? "80" : "100");
        // Damage to the other character must leave the text alone; the player's 10 then takes it
        // from 80 to 70.
        otherHealth->Damage(30);
        EXPECT_EQ(text->text, watched ? "80" : "100");
        health->Damage(10);
        EXPECT_EQ(text->text, watched ? "70" : "100");
        // The manager of this pass must be gone before the next one, or two of them would share
        // the same text.
        world->Destroy(&manager->GetObject());
        Frames(1);
    }
}

// The shipped pistol, drawn: given HUD sprites and 12 loaded, 48 in reserve.
Gaitwork::Weapon::WeaponBase* DrawPistol(World& world, HumanoidCore& core) {
    Object* original = Resources::LoadTemplate(world, "Weapons/Pistol");
    if (!original) return nullptr;
    auto* weapon = world.Instantiate(*original, Vec3(0, 1, 0), Identity())
                       ->GetComponent<Gaitwork::Weapon::WeaponBase>();
    // Icon and crosshair get different sprites, so a mix-up between the two widgets would show.
    weapon->icon = UiSprites::Draw("hud-health");
    weapon->centerCross = UiSprites::Draw("crosshair");
    weapon->currentAmmo = 12;
    weapon->reloadBullets = 48;
    // Only the core's fields are set here; the HUD learns of the weapon when the test raises
    // OnWeaponSwitch.
    core.currentWeapon = weapon;
    core.equippedWeapon = true;
    return weapon;
}

TEST_F(GameManagerHudTest, DrawingAWeaponFillsThePanelAtOnceAndShowsItByTheNextFrame) {
    GameManager* manager = Hud();
    auto* weapon = DrawPistol(*world, *core);
    ASSERT_NE(weapon, nullptr);
    // Hidden first, so that finding the panel active later proves the switch showed it.
    manager->weaponInfo->SetActive(false);
    core->OnWeaponSwitch.Raise();
    EXPECT_TRUE(manager->weaponIcon->Enabled());
    EXPECT_EQ(manager->weaponIcon->sprite, weapon->icon);
    EXPECT_EQ(manager->centerCross->sprite, weapon->centerCross);
    EXPECT_EQ(manager->weaponAmmo->text, "12 / 48");
    // The contents are filled while the panel is still hidden, so it never appears with the
    // previous weapon's data.
    EXPECT_FALSE(manager->weaponInfo->ActiveSelf());
    Frames(1);
    EXPECT_TRUE(manager->weaponInfo->ActiveSelf());
    // A shot or a reload refreshes the ammunition.
    weapon->currentAmmo = 11;
    core->OnWeaponShoot.Raise();
    EXPECT_EQ(manager->weaponAmmo->text, "11 / 48");
    // Holstering hides panel and crosshair at once.
    core->isAiming = true;
    // A frame spent aiming turns the crosshair on, which gives the holstering below something to
    // hide.
    Frames(1);
    core->equippedWeapon = false;
    core->OnWeaponSwitch.Raise();
    EXPECT_FALSE(manager->weaponInfo->ActiveSelf());
    EXPECT_FALSE(manager->centerCross->Enabled());
}

TEST_F(GameManagerHudTest, TheCrosshairShowsWhileAimingAndWidensWithRecoil) {
    GameManager* manager = Hud();
    auto* weapon = DrawPistol(*world, *core);
    ASSERT_NE(weapon, nullptr);
    core->OnWeaponSwitch.Raise();
    const struct {
        bool aiming;
        float recoil;
    } cases[] = {{false, 0.0f}, {true, 0.0f}, {true, 0.1f}, {false, 0.1f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "aiming " << c.aiming << " recoil " << c.recoil);
        core->isAiming = c.aiming;
        weapon->currentRecoil = c.recoil;
        // Called directly because a whole world frame would also run the core and the weapon,
        // which could change the aim or the recoil first.
        manager->OnFrame();  // the HUD's frame step reads them as they are
        EXPECT_EQ(manager->centerCross->Enabled(), c.aiming);
        const Vec3 scale = manager->centerCross->GetTransform().LocalScale();
        // No recoil gives a scale of 0.3, a recoil of 0.1 gives 0.7. The last case shows that the
        // scale follows the recoil even while the crosshair is off.
        EXPECT_FLOAT_EQ(scale.x, c.recoil * 4 + 0.3f);
        EXPECT_FLOAT_EQ(scale.y, c.recoil * 4 + 0.3f);
        EXPECT_FLOAT_EQ(scale.z, 1.0f);
    }
}

TEST_F(GameManagerHudTest, AWeaponWithoutAnIconLeavesTheIconOffAndTheAmmunitionAsItWas) {
    GameManager* manager = Hud();
    auto* weapon = DrawPistol(*world, *core);
    ASSERT_NE(weapon, nullptr);
    weapon->icon = nullptr;
    // A text that the pistol's 12 and 48 cannot produce, so any refresh by the switch event would
    // be noticed.
    manager->weaponAmmo->SetText("7 / 7");
    core->OnWeaponSwitch.Raise();
    EXPECT_FALSE(manager->weaponIcon->Enabled());
    EXPECT_EQ(manager->weaponAmmo->text, "7 / 7");
    // The shot event does not depend on the icon and writes the real counts.
    core->OnWeaponShoot.Raise();
    EXPECT_EQ(manager->weaponAmmo->text, "12 / 48");
}

}  // namespace
