// Reload and ejection: what the transfer moves, the timeline of the magazine drop and its
// return, shells at each shot, and ejected parts inheriting the owner's velocity (or none).
#include "framework/core/HumanoidCore.h"
#include "platform/core/Object.h"
#include "platform/physics/Rigidbody.h"
#include "tests/framework/weapon/WeaponFixture.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Weapon::WeaponBase;

namespace {

class ReloadTest : public Testing::WeaponTest {
protected:
    /// The newest live copy named `name`, or null.
    Object* Newest(const std::string& name) const {
        Object* found = nullptr;
        for (const auto& o : world->Objects())
            if (o && o->Name() == name && !o->Dormant() && !o->DestroyPending()) found = o.get();
        return found;
    }
};

TEST_F(ReloadTest, TheTransferMovesWhatTheReserveHolds) {
    struct Case {
        const char* name;
        int capacity, inClip, reserve;
        bool starts;
        int clipAfter, reserveAfter;
    };
    const Case cases[] = {
        {"reserve smaller than the gap", 30, 10, 5, true, 15, 0},
        {"reserve as large as the gap", 30, 10, 20, true, 30, 0},
        {"reserve larger than the gap", 30, 10, 90, true, 30, 70},
        {"full magazine", 30, 30, 90, false, 30, 90},
        {"empty reserve", 30, 3, 0, false, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeaponBase* w = WorldWeapon("Rifle");
        w->maxInClipBullets = c.capacity;
        w->currentAmmo = c.inClip;
        w->reloadBullets = c.reserve;
        w->Reload();
        EXPECT_EQ(w->reloadProgress, c.starts);
        w->Reload();  // a second request while one runs changes nothing
        Frames(static_cast<int>(w->reloadTime / kStep) + 2);
        EXPECT_FALSE(w->reloadProgress);
        EXPECT_EQ(w->currentAmmo, c.clipAfter);
        EXPECT_EQ(w->reloadBullets, c.reserveAfter);
    }
}

TEST_F(ReloadTest, TheMagazineDropsAndReturnsOnItsOwnClockEvenAfterAShortReload) {
    WeaponBase* w = WorldWeapon("Rifle");
    w->rb->SetKinematic(true);
    w->reloadTime = 0.05f;
    w->magEjectDelay = 0.3f;
    w->currentAmmo = 0;
    Object* mounted = w->currentMag.Get();
    ASSERT_NE(mounted, nullptr);
    w->Reload();
    Frames(5);  // 0.1 s
    EXPECT_EQ(w->currentAmmo, 30) << "the bullets arrive before the drop";
    EXPECT_TRUE(mounted->ActiveSelf());
    EXPECT_EQ(CountNamed("RifleMagazine"), 0);
    Frames(11);  // 0.32 s
    EXPECT_FALSE(mounted->ActiveSelf());
    EXPECT_EQ(CountNamed("RifleMagazine"), 1);
    Frames(25);  // 0.82 s: 0.5 s after the drop
    EXPECT_TRUE(mounted->ActiveSelf());
}

TEST_F(ReloadTest, WithoutMagazineEjectionNoMagazineIsTouched) {
    WeaponBase* w = WorldWeapon("Rifle");
    w->useMagEjection = false;
    w->currentAmmo = 0;
    w->Reload();
    Object* mounted = w->currentMag.Get();
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        ASSERT_TRUE(mounted->ActiveSelf());
    }
    EXPECT_EQ(CountNamed("RifleMagazine"), 0);
    EXPECT_FALSE(w->IsInvoking("FullMagAppear"));
}

TEST_F(ReloadTest, ShellsLeaveAtReloadOnlyWhenEjectionIsOn) {
    for (const bool eject : {false, true}) {
        SCOPED_TRACE(eject ? "shell ejection on" : "shell ejection off");
        WeaponBase* w = WorldWeapon("Rifle");
        w->ejectShellType = WeaponBase::EjectShellType::EjectShellWhenReload;
        w->useShellEjection = eject;
        w->shellCount = 3;
        w->currentAmmo = 0;
        const int before = CountNamed("RifleShell");
        w->Reload();
        Frames(3);
        EXPECT_EQ(CountNamed("RifleShell"), before);  // the shell sequence still waits
        Frames(5);
        EXPECT_EQ(CountNamed("RifleShell"), before + (eject ? 3 : 0));
    }
}

TEST_F(ReloadTest, EjectedPartsTakeTheOwnersVelocityOrNoneWithoutAnOwner) {
    // In the world: no owner, no body to read; the parts start at rest.
    WeaponBase* loose = WorldWeapon("Rifle", Vec3(5, 0.3f, 0));
    loose->rb->SetKinematic(true);
    loose->currentAmmo = 0;
    loose->Reload();
    Frames(6);
    Object* dropped = Newest("RifleMagazine");
    ASSERT_NE(dropped, nullptr);
    EXPECT_LT(Length(dropped->GetComponent<Rigidbody>()->Velocity()), 0.5f);

    // Held by a character walking along x: the magazine leaves at the walking speed.
    HumanoidCore* core = Spawn(Vec3(0, 0, 0));
    WeaponBase* held = WorldWeapon("Rifle");
    Hold(*core, *held);
    core->moveAxis = Vec3(1, 0, 0);
    Frames(40);
    const float walking = core->rb->Velocity().x;
    ASSERT_GT(walking, 1.0f);
    held->currentAmmo = 0;
    held->Reload();
    Frames(6);
    Object* carried = Newest("RifleMagazine");
    ASSERT_NE(carried, dropped);
    EXPECT_NEAR(carried->GetComponent<Rigidbody>()->Velocity().x, walking, 0.3f);
}

}  // namespace
