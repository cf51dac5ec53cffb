// Firing: the shot admission, the wait for the aim, the rays through the camera and from the
// muzzle, what a hit leaves, the empty magazine and the blocked barrel, spread and kick.
#include "framework/core/HumanoidCore.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "tests/framework/weapon/WeaponFixture.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Weapon::WeaponBase;

namespace {

class FiringTest : public Testing::WeaponTest {
protected:
    FiringTest() {
        // Beside the camera's line of sight, so that the camera's rays pass the man.
        core = Spawn(Vec3(-1.5f, 0, 0));
        weapon = WorldWeapon("Pistol");
        Hold(*core, *weapon);
        Frames(30);  // settle into the move state with the weapon drawn
        audio = weapon->GetObject().GetComponent<AudioSource>();
    }
    /// A target box straight ahead of the camera, across the line of fire, 8 m out.
    Object* Target(const char* tag) {
        Object* target = Box(Vec3(0, 1.5f, 8), Vec3(4, 3, 0.4f), "Default");
        target->SetTag(tag);
        return target;
    }
    /// A shot with the owner aiming, run to the end of its fire-rate wait.
    void AimedShot() {
        core->isAiming = true;
        weapon->Shoot();
        Frames(static_cast<int>(weapon->fireRate / kStep) + 2);
    }

    HumanoidCore* core = nullptr;
    WeaponBase* weapon = nullptr;
    AudioSource* audio = nullptr;
};

TEST_F(FiringTest, NotAimingTheShotWaitsAQuarterSecondForTheAim) {
    for (const bool aimInTime : {true, false}) {
        SCOPED_TRACE(aimInTime ? "aims after 0.2 s" : "never aims");
        core->isAiming = false;
        const int before = weapon->currentAmmo;
        weapon->Shoot();
        EXPECT_TRUE(weapon->shootProgress);
        EXPECT_EQ(weapon->currentAmmo, before);
        Frames(10);
        if (aimInTime) core->isAiming = true;
        Frames(5);
        EXPECT_EQ(weapon->currentAmmo, aimInTime ? before - 1 : before);
        Frames(20);
        EXPECT_FALSE(weapon->shootProgress);
    }
}

TEST_F(FiringTest, OneRayWithoutSpreadGoesAlongTheCameraForward) {
    Object* target = Target("Untagged");
    Look(Vec3(0.3f, 1.7f, -4), Vec3(-0.4f, 1.2f, 8.0f));
    weapon->currentRecoil = 0.0f;
    weapon->recoil = 0.0f;
    core->isAiming = true;
    weapon->Shoot();
    ASSERT_EQ(CountNamed("BulletHole"), 1);
    const Transform& view = cameraObject->GetTransform();
    // The hole lies 2 cm off the target's face (z = 7.8) where the camera's forward meets it.
    const Vec3 f = view.Forward();
    const float along = (7.8f - view.Position().z) / f.z;
    const Vec3 expected = view.Position() + f * along + Vec3(0, 0, -0.02f);
    for (const auto& o : world->Objects())
        if (o->Name() == "BulletHole" && !o->Dormant()) {
            const Vec3 p = o->GetTransform().Position();
            EXPECT_NEAR(p.x, expected.x, 1e-3f);
            EXPECT_NEAR(p.y, expected.y, 1e-3f);
            EXPECT_NEAR(p.z, expected.z, 1e-3f);
            EXPECT_EQ(o->GetTransform().Parent(), &target->GetTransform());
            const Vec3 s = o->GetTransform().LocalScale();
            EXPECT_GE(s.x, 0.1f);
            EXPECT_LE(s.x, 0.2f);
            EXPECT_FLOAT_EQ(s.y, 1.0f);
        }
    EXPECT_TRUE(log.Contains("We have a Transform: Box"));
}

TEST_F(FiringTest, TagsDecideWhoGetsAHole) {
    struct Case {
        const char* tag;
        int holes;
    };
    for (const Case& c : {Case{"", 0}, Case{"Player", 0}, Case{"Weapon", 0}, Case{"Npc", 0},
                          Case{"Untagged", 1}, Case{"Crate", 1}}) {
        SCOPED_TRACE(c.tag);
        Object* target = Target(c.tag);
        weapon->currentAmmo = 5;
        AimedShot();
        int holes = 0;
        for (Transform* child : target->GetTransform().Children())
            if (child->GetObject().Name() == "BulletHole") ++holes;
        EXPECT_EQ(holes, c.holes) << "holes are children of the object hit";
        world->Destroy(target);
        Frames(1);
    }
}

TEST_F(FiringTest, TheMuzzleRayTakesTheObstacleBetweenBarrelAndAim) {
    Object* target = Target("Untagged");
    // A post right in front of the muzzle, below the camera's line of sight.
    const Vec3 muzzle = weapon->barrel->GetTransform().Position();
    Object* post = Box(muzzle + Vec3(0, 0, 1.5f), Vec3(2, 0.3f, 0.2f), "Ground");
    post->SetTag("Untagged");
    Look(Vec3(0, muzzle.y + 0.6f, -3), Vec3(0, muzzle.y + 0.6f, 8));
    AimedShot();
    EXPECT_EQ(post->GetTransform().ChildCount(), 1u);
    EXPECT_EQ(target->GetTransform().ChildCount(), 0u);
}

TEST_F(FiringTest, TheLastBulletFiresThenTheEmptySoundAsksForAReload) {
    weapon->currentAmmo = 1;
    weapon->reloadBullets = 5;
    const uint64_t sounds = audio->OneShotCount();
    AimedShot();
    EXPECT_EQ(weapon->currentAmmo, 0);
    EXPECT_EQ(audio->OneShotCount(), sounds + 1);  // the shot
    Frames(60);                                    // the shot's sound has ended
    weapon->Shoot();
    EXPECT_EQ(audio->OneShotCount(), sounds + 3);  // the empty click, then the reload sound
    EXPECT_TRUE(weapon->reloadProgress);
    EXPECT_EQ(weapon->currentAmmo, 0);

    // With the source still sounding, the click is left out.
    Frames(200);
    weapon->currentAmmo = 0;
    weapon->reloadBullets = 0;
    audio->PlayOneShot(weapon->shotAudio);
    ASSERT_TRUE(audio->IsPlaying());
    const uint64_t sounding = audio->OneShotCount();
    weapon->Shoot();
    EXPECT_EQ(audio->OneShotCount(), sounding);
    EXPECT_FALSE(weapon->reloadProgress) << "no reserve left";
}

TEST_F(FiringTest, AnObstructedBarrelBlocksEverything) {
    weapon->isColliding = true;
    weapon->currentAmmo = 0;
    weapon->reloadBullets = 10;
    const uint64_t sounds = audio->OneShotCount();
    weapon->Shoot();
    EXPECT_EQ(audio->OneShotCount(), sounds);
    EXPECT_FALSE(weapon->reloadProgress);
    EXPECT_FALSE(weapon->shootProgress);
}

TEST_F(FiringTest, EachShotGrowsTheSpreadAndKicksTheAim) {
    weapon->recoil = 0.05f;
    weapon->currentRecoil = 0.0f;
    core->isAiming = true;
    weapon->Shoot();
    EXPECT_FLOAT_EQ(weapon->currentRecoil, 0.02f);
    EXPECT_GE(core->recoil, 0.05f);
    EXPECT_LE(core->recoil, 0.1f);
    Frames(20);
    // Grows while below the ceiling, so it may end up to 0.02 above it.
    weapon->currentRecoil = 0.049f;
    weapon->Shoot();
    EXPECT_FLOAT_EQ(weapon->currentRecoil, 0.069f);
    Frames(20);
    weapon->currentRecoil = 0.05f;
    weapon->Shoot();
    EXPECT_FLOAT_EQ(weapon->currentRecoil, 0.05f) << "at the ceiling a shot adds nothing";
}

}  // namespace
