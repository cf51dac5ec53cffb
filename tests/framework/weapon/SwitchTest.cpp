// The weapons a character draws from its inventory: draw and holster, the switch in two halves
// and what it blocks, the slot rules, and the damage shots and blasts deal through health.
#include "framework/core/HumanoidCore.h"
#include "framework/core/RagdollHelper.h"
#include "framework/items/HumanoidHealth.h"
#include "framework/items/HumanoidInventory.h"
#include "framework/weapon/ProjectileBase.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/framework/weapon/WeaponFixture.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::HumanoidHealth;
using Gaitwork::Player::HumanoidInventory;
using Gaitwork::Weapon::ProjectileBase;
using Gaitwork::Weapon::WeaponBase;

namespace {

// Each test starts with a character that owns a Pistol in slot 0 and a Rifle in slot 1, both
// holstered. The held vector is filled in the same order as the inventory, so one slot number
// indexes both.
class SwitchTest : public Testing::WeaponTest {
protected:
    SwitchTest() {
        core = Spawn(Vec3(-1.5f, 0, 0));
        inventory = core->GetObject().GetComponent<HumanoidInventory>();
        for (const char* name : {"Pistol", "Rifle"}) {
            WeaponBase* w = WorldWeapon(name);
            inventory->AddWeapon(w);
            held.push_back(w);
        }
        // These 0.6 s pass before the subscription, so switches counts only what the test body
        // triggers.
        Frames(30);
        core->OnWeaponSwitch.Subscribe([this] { ++switches; });
    }
    // The count is a running total, so tests compare it with an earlier reading rather than with
    // zero.
    uint64_t Sounds(int slot) const {
        return held[slot]->GetObject().GetComponent<AudioSource>()->OneShotCount();
    }
    bool Shown(int slot) const { return held[slot]->Mesh()->ActiveSelf(); }

    HumanoidCore* core = nullptr;
    HumanoidInventory* inventory = nullptr;
    std::vector<WeaponBase*> held;
    int switches = 0;
};

TEST_F(SwitchTest, ToggleDrawsAndHolstersTheCurrentSlot) {
    ASSERT_EQ(core->WeaponCount(), 2);
    core->ToggleWeapon();
    EXPECT_TRUE(core->equippedWeapon);
    EXPECT_EQ(core->currentWeapon.Get(), held[0]);
    EXPECT_EQ(core->rightHandInWeapon.Get(), held[0]->rightHand.Get());
    EXPECT_TRUE(Shown(0));
    core->ToggleWeapon();
    EXPECT_FALSE(core->equippedWeapon);
    EXPECT_FALSE(Shown(0));
    // No frame has run since the toggle, so the holstered position has to be set at once; an eased
    // move would fail this exact comparison.
    EXPECT_EQ(held[0]->GetTransform().LocalPosition(), WeaponBase::inventoryPos);
    EXPECT_EQ(switches, 2);
    // Refused while climbing or swimming, and with an empty inventory.
    core->isSwimming = true;
    // The swimming flag is set by hand and no frame runs until it is cleared, so the toggle alone
    // sees it.
    core->ToggleWeapon();
    core->isSwimming = false;
    EXPECT_FALSE(core->equippedWeapon);
    HumanoidCore* bare = Spawn(Vec3(3, 0, 0));
    bare->ToggleWeapon();
    EXPECT_FALSE(bare->equippedWeapon);
}

TEST_F(SwitchTest, TheCurrentSlotKeyDrawsWhileUnarmedAndDoesNothingArmed) {
    core->SwitchWeapon(0);
    EXPECT_TRUE(core->equippedWeapon);
    // Drawing the current slot is a plain draw, not a two-half switch, so nothing is blocked
    // afterwards. The second call raises no event, which leaves the count at 1.
    EXPECT_FALSE(core->switchingWeapons);
    core->SwitchWeapon(0);
    EXPECT_TRUE(core->equippedWeapon);
    EXPECT_FALSE(core->switchingWeapons);
    EXPECT_EQ(switches, 1);
}

TEST_F(SwitchTest, AnotherSlotUnarmedDrawsAtOnceThenExchangesAtHalfTime) {
    const uint64_t pistolSounds = Sounds(0), rifleSounds = Sounds(1);
    core->SwitchWeapon(1);  // T = 0.5 s: exchange at 0.25 s, done at 0.75 s
    EXPECT_TRUE(core->equippedWeapon);
    EXPECT_TRUE(core->switchingWeapons);
    EXPECT_FALSE(core->halfSwitchingWeapons);
    EXPECT_TRUE(Shown(0)) << "the current slot's weapon is drawn at once";
    EXPECT_EQ(Sounds(0), pistolSounds + 1);
    // The first half heads for the holster, even aiming.
    core->SetAim(true);
    // 11 frames are 0.22 s, just short of the exchange at 0.25 s. The weapon eases toward the
    // holster, hence the wide 0.2 tolerance.
    Frames(11);
    EXPECT_LT(Distance(held[0]->GetTransform().LocalPosition(), WeaponBase::inventoryPos), 0.2f);
    // During the whole switch fire, reload, toggle and further switches are refused.
    const int ammo = held[0]->currentAmmo;
    // The pistol is still the current weapon here, so an accepted shot would show in its
    // ammunition and an accepted toggle would clear equippedWeapon.
    core->UseWeapon();
    core->ReloadWeapon();
    core->ToggleWeapon();
    EXPECT_EQ(held[0]->currentAmmo, ammo);
    EXPECT_TRUE(core->equippedWeapon);
    Frames(2);  // 0.26 s
    EXPECT_TRUE(core->halfSwitchingWeapons);
    EXPECT_EQ(core->currentWeaponID, 1);
    EXPECT_EQ(core->currentWeapon.Get(), held[1]);
    EXPECT_FALSE(Shown(0));
    EXPECT_TRUE(Shown(1));
    EXPECT_EQ(Sounds(1), rifleSounds + 1);
    EXPECT_EQ(core->leftHandInWeapon.Get(), held[1]->leftHand.Get());
    core->SwitchWeapon(0);  // no second switch while one runs
    // The refused request must not be queued either: 33 frames after the start, slot 1 is still
    // current.
    Frames(20);             // 0.66 s
    EXPECT_TRUE(core->switchingWeapons);
    EXPECT_EQ(core->currentWeaponID, 1);
    Frames(6);  // 0.78 s
    EXPECT_FALSE(core->switchingWeapons);
    // The toggle and the second switch refused above add nothing to this count.
    EXPECT_EQ(switches, 2);  // the draw and the exchange
}

TEST_F(SwitchTest, SlotsOutsideTheInventoryAndAReloadingWeaponRefuseTheSwitch) {
    // With two weapons the valid slots are 0 and 1: -1 lies below them, 2 is the first past the
    // end and 8 is well beyond. A refused slot must not draw the current weapon either.
    for (const int slot : {-1, 2, 8}) {
        SCOPED_TRACE(slot);
        core->SwitchWeapon(slot);
        EXPECT_FALSE(core->equippedWeapon);
        EXPECT_FALSE(core->switchingWeapons);
    }
    core->SwitchWeapon(0);
    // A full magazine would refuse to reload, so a gap is made first; the assertion below confirms
    // that the reload really blocks the switch.
    held[0]->currentAmmo = 1;
    core->ReloadWeapon();
    ASSERT_TRUE(held[0]->reloadProgress);
    core->SwitchWeapon(1);
    EXPECT_FALSE(core->switchingWeapons);
    EXPECT_EQ(core->currentWeaponID, 0);
}

TEST_F(SwitchTest, TheRagdollHolstersADrawnWeapon) {
    core->ToggleWeapon();
    ASSERT_TRUE(core->equippedWeapon);
    core->ToggleRagdoll();
    // No frame runs after ToggleRagdoll, so going limp and holstering both happen within that
    // call.
    EXPECT_TRUE(core->ragdollHelper->ragdolled());
    EXPECT_FALSE(core->equippedWeapon);
    EXPECT_FALSE(Shown(0));
}

// Shots damage a character tagged "Npc" through the health on its root.
TEST_F(SwitchTest, AnNpcHitDamagesTheCharacterAtItsRootAndAPlayerHitNothing) {
    struct Case {
        const char* tag;
        int healthAfter;
    };
    // One hit costs an Npc 25 of its 100 health, while the same hit on a Player leaves all 100.
    for (const Case& c : {Case{"Npc", 75}, Case{"Player", 100}}) {
        SCOPED_TRACE(c.tag);
        HumanoidCore* target = Spawn(Vec3(0, 0, 6));
        target->GetObject().SetTag(c.tag);
        // The shot reports the transform named Model, while the health sits on the root, so both
        // objects carry the tag.
        ModelOf(*target).GetObject().SetTag(c.tag);
        Frames(20);
        Look(Vec3(0, 1.2f, -3), ModelOf(*target).Position() + Vec3(0, 1.2f, 0));
        core->SwitchWeapon(0);
        core->SetAim(true);
        Frames(1);
        // Spread would turn the ray away from the camera's line; zero makes the shot repeatable.
        held[0]->currentRecoil = 0.0f;
        held[0]->Shoot();
        auto* health = target->GetObject().GetComponent<HumanoidHealth>();
        EXPECT_EQ(health->health, c.healthAfter);
        EXPECT_TRUE(log.Contains("We have a Transform: Model"));
        EXPECT_EQ(CountNamed("BulletHole"), 0);
        world->Destroy(&target->GetObject());
        // Holstering lets the next round's SwitchWeapon(0) start unarmed again, as in the first
        // round.
        core->ToggleWeapon();
        Frames(40);
    }
}

// A blast 4.7 m from a character's root costs it 70 / 4 = 17 per collider it catches; without
// health it still goes limp and is pushed.
TEST_F(SwitchTest, ABlastCostsEachCaughtColliderItsShareAndKnocksCharactersOver) {
    HumanoidCore* hurt = Spawn(Vec3(6, 0, 0));
    HumanoidCore* healthless = Spawn(Vec3(0, 0, 2));
    world->Destroy(healthless->GetObject().GetComponent<HumanoidHealth>());
    Frames(20);
    const Vec3 root = hurt->GetTransform().Position();
    // The root stays where the character was placed; the blast 4.7 m from it, on the floor.
    const Vec3 blast = root + Vec3(-4.7f, 0.05f, 0);
    int caught = 0;
    {
        // The query uses the projectile's own capacity and radius, so the count expected here is
        // subject to the same limits as the blast.
        Collider* buffer[ProjectileBase::BlastCapacity];
        const int n =
            Physics::OverlapSphere(*world, blast, 6.0f, buffer, ProjectileBase::BlastCapacity);
        // Only colliders on the Humanoid layer whose body belongs to this character count; the
        // floor and the second character are skipped.
        for (int i = 0; i < n; ++i)
            if (buffer[i]->AttachedRigidbody() &&
                buffer[i]->GetObject().Layer() == PhysicsLayers::NameToLayer("Humanoid") &&
                &buffer[i]->AttachedRigidbody()->GetTransform().Root() == &hurt->GetTransform())
                ++caught;
    }
    // With nothing caught, the expected health would be 100 and the check below would prove
    // nothing.
    ASSERT_GT(caught, 0);
    Object* rocket = world->CreateObject("Blast");
    // The centre starts 0.3 m above the blast point and falls at 10 m/s. With a radius of 0.05 it
    // touches the floor with its centre about at that point.
    rocket->GetTransform().SetPosition(blast + Vec3(0, 0.3f, 0));
    rocket->AddComponent<Rigidbody>()->SetVelocity(Vec3(0, -10, 0));
    rocket->AddComponent<SphereCollider>()->radius = 0.05f;
    auto* p = rocket->AddComponent<ProjectileBase>();
    p->explosionRadius = 6.0f;
    p->force = 0.0f;
    // The reference turns false once the projectile is destroyed, which ends the wait; 30 frames
    // (0.6 s) is the limit.
    const Ref<Object> flying = rocket;
    for (int i = 0; i < 30 && flying; ++i) Frames(1);
    ASSERT_FALSE(flying);
    // Five colliders leave 100 - 85 = 15; six would cost 102, so the health stops at 0.
    EXPECT_EQ(hurt->GetObject().GetComponent<HumanoidHealth>()->health,
              std::max(0, 100 - 17 * caught));
    EXPECT_TRUE(hurt->ragdollHelper->ragdolled());
    EXPECT_TRUE(healthless->ragdollHelper->ragdolled());
}

}  // namespace
