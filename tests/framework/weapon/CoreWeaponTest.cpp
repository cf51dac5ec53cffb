// The core's weapon and aim commands: firing and its notice, the unarmed combo, aiming with
// its sound and its refusals, the aim toggle during a shot or reload, the pose step and the aim
// pivot each physics step, and the jump refused while reloading.
#include "framework/core/HumanoidCore.h"
#include "framework/core/RagdollHelper.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/physics/Rigidbody.h"
#include "tests/framework/weapon/WeaponFixture.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Weapon::WeaponBase;

namespace {

// Calls the core's weapon commands directly, without input, and checks the weapon, animator, sound
// count and body they act on. The man starts unarmed, and Arm gives him a pistol, so the weapon
// and audio pointers stay null until it is called. Many checks run no frame between setting a
// state and reading the result, which keeps the simulation from changing that state in between.
class CoreWeaponTest : public Testing::WeaponTest {
protected:
    CoreWeaponTest() {
        core = Spawn(Vec3(-1.5f, 0, 0));
        Frames(30);
    }
    void Arm() {
        weapon = WorldWeapon("Pistol");
        Hold(*core, *weapon);
        audio = weapon->GetObject().GetComponent<AudioSource>();
        Frames(1);
    }
    HumanoidCore* core = nullptr;
    WeaponBase* weapon = nullptr;
    AudioSource* audio = nullptr;
};

TEST_F(CoreWeaponTest, UseWeaponAsksTheDrawnWeaponAndAlwaysTellsTheListeners) {
    Arm();
    int notices = 0;
    core->OnWeaponShoot.Subscribe([&] { ++notices; });
    // Already aiming, the shot leaves within the call. Without the aim it would wait for it and
    // the count below would not have dropped yet.
    core->SetAim(true);
    const int loaded = weapon->currentAmmo;
    core->UseWeapon();
    EXPECT_EQ(weapon->currentAmmo, loaded - 1);
    core->UseWeapon();  // within the fire-rate wait: the weapon declines, the notice comes
    EXPECT_EQ(weapon->currentAmmo, loaded - 1);
    EXPECT_EQ(notices, 2);
    EXPECT_GE(core->recoil, weapon->recoil);
    // Refused while climbing, switching, swimming or dead: no shot and no notice.
    Frames(20);
    // The 20 frames above outlast the fire-rate wait, so the weapon itself would be ready. The
    // notice count tells the refusals apart: a weapon that declines still gives a notice, a core
    // that refuses gives none.
    for (bool HumanoidCore::*flag :
         {&HumanoidCore::isClimbing, &HumanoidCore::switchingWeapons, &HumanoidCore::isSwimming}) {
        core->*flag = true;
        core->UseWeapon();
        core->*flag = false;
    }
    core->humanoidStatus = HumanoidCore::Status::Dead;
    core->UseWeapon();
    core->humanoidStatus = HumanoidCore::Status::Active;
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(weapon->currentAmmo, loaded - 1);
}

TEST_F(CoreWeaponTest, UnarmedTheThreeCallsStepThroughTheCombo) {
    Animator& animator = AnimatorOf(*core);
    const int32_t params[] = {HumanoidCore::CanAttack, HumanoidCore::CanAttackCombo,
                              HumanoidCore::CanAttackFinish};
    for (int call = 1; call <= 4; ++call) {
        SCOPED_TRACE(call);
        core->UseWeapon();
        // The flags add up: call 1 sets the first, call 2 the first two, call 3 all three, and
        // call 4 leaves all three set. No frame runs, so the animator cannot move on and clear
        // them.
        for (int p = 0; p < 3; ++p) EXPECT_EQ(animator.GetBool(params[p]), p < call);
        EXPECT_TRUE(core->isAttacking);
    }
    // Crouched, or with melee off, nothing starts.
    for (int p = 0; p < 3; ++p) animator.SetBool(params[p], false);
    // Cleared by hand along with the flags, since the combo above left them set and the checks at
    // the end would fail whatever the refused calls did.
    core->isAttacking = false;
    core->crouch = true;
    core->UseWeapon();
    core->crouch = false;
    core->playerFeatures.canMeleeAttack = false;
    core->UseWeapon();
    EXPECT_FALSE(core->isAttacking);
    EXPECT_FALSE(animator.GetBool(HumanoidCore::CanAttack));
}

TEST_F(CoreWeaponTest, AimingPlaysTheAimSoundBothWaysAndIsRefusedOffTheGround) {
    Arm();
    const uint64_t start = audio->OneShotCount();
    core->SetAim(true);
    core->SetAim(true);  // already aiming: no sound
    EXPECT_TRUE(core->isAiming);
    EXPECT_EQ(audio->OneShotCount(), start + 1);
    core->SetAim(false);
    EXPECT_EQ(audio->OneShotCount(), start + 2);

    struct Case {
        const char* name;
        void (*set)(HumanoidCore&, bool);
    };
    // Each setter takes true to enter the refusing state and false to leave it, so the airborne
    // case inverts its flag: on means not grounded.
    const Case refusals[] = {
        {"in the air", [](HumanoidCore& c, bool on) { c.grounded = !on; }},
        {"climbing", [](HumanoidCore& c, bool on) { c.isClimbing = on; }},
        {"swimming", [](HumanoidCore& c, bool on) { c.isSwimming = on; }},
        {"ragdolled", [](HumanoidCore& c, bool on) { c.ragdollHelper->ragdolled(on); }},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        c.set(*core, true);
        core->SetAim(true);
        EXPECT_FALSE(core->isAiming);
        c.set(*core, false);
    }
    // Still the two sounds from raising and lowering the aim, so the four refused calls were
    // silent.
    EXPECT_EQ(audio->OneShotCount(), start + 2);
}

TEST_F(CoreWeaponTest, TheAimToggleCannotEndAimingDuringAShotOrReload) {
    Arm();
    core->ToggleAim();
    EXPECT_TRUE(core->isAiming);
    core->UseWeapon();
    ASSERT_TRUE(weapon->shootProgress);
    core->ToggleAim();
    EXPECT_TRUE(core->isAiming) << "a shot runs";
    Frames(20);
    // Leaves room in the magazine for the reload to start.
    weapon->currentAmmo = 2;
    core->ReloadWeapon();
    ASSERT_TRUE(weapon->reloadProgress);
    core->ToggleAim();
    EXPECT_TRUE(core->isAiming) << "a reload runs";
    // Two seconds, enough for the reload to end. The same toggle then works, which shows that the
    // running reload was what held the aim.
    Frames(100);
    core->ToggleAim();
    EXPECT_FALSE(core->isAiming);
}

TEST_F(CoreWeaponTest, EachStepThePlayersAimPivotTakesTheAimRotationWhileArmed) {
    Object& pivot = *core->aimHelper;
    // The pivot hangs below the chest: with the animation held, the chest stays where the
    // physics step saw it.
    AnimatorOf(*core).SetEnabled(false);
    const Quat aim = Euler(Vec3(10, 35, 0));
    struct Case {
        const char* name;
        bool armed;
        HumanoidCore::HumanoidType type;
        bool turned;
    };
    for (const Case& c : {Case{"unarmed player", false, HumanoidCore::HumanoidType::Player, false},
                          Case{"armed npc", true, HumanoidCore::HumanoidType::Npc, false},
                          Case{"armed player", true, HumanoidCore::HumanoidType::Player, true}}) {
        SCOPED_TRACE(c.name);
        // Arms once, at the first armed case. The unarmed case has to come first, while there is
        // no weapon yet.
        if (c.armed && !weapon) Arm();
        core->equippedWeapon = c.armed;
        core->humanoidType = c.type;
        core->aimRotationAux = aim;
        // Undoes the turn of an earlier case, so a match after the frame can only come from that
        // frame.
        pivot.GetTransform().SetLocalRotation(Identity());
        Frames(1);
        // A quaternion and its negative are the same rotation, hence the absolute value. The limit
        // allows about half a degree between the two.
        const bool turned = std::abs(glm::dot(pivot.GetTransform().Rotation(), aim)) > 0.99999f;
        EXPECT_EQ(turned, c.turned);
    }
}

TEST_F(CoreWeaponTest, NoJumpWhileTheCurrentWeaponReloads) {
    Arm();
    weapon->currentAmmo = 0;
    core->ReloadWeapon();
    ASSERT_TRUE(weapon->reloadProgress);
    const Vec3 before = core->rb->Velocity();
    core->Jump();
    // Exact equality holds because no physics step runs between the two readings, so gravity has
    // no chance to change the velocity.
    EXPECT_EQ(core->rb->Velocity(), before);
    Frames(100);
    ASSERT_FALSE(weapon->reloadProgress);
    core->Jump();
    EXPECT_GT(core->rb->Velocity().y, 1.0f);
}

}  // namespace
